// Erosion by an integer window: each channel keeps its smallest value.
#define RANK_PICK min
#define RANK_START 255u
#define RANK_KERNEL erode
#include "rankwindow.cl"
