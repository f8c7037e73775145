// Erosion by a fractional window: each channel keeps its smallest value.
#define RANK_PICK min
#define RANK_START 255u
#define RANK_KERNEL erodef
#define RANK_GRAY_KERNEL erodegray
#include "rankwindowf.cl"
