// Dilation by an integer window: each channel keeps its largest value.
#define RANK_PICK max
#define RANK_START 0u
#define RANK_KERNEL dilate
#include "rankwindow.cl"
