// Dilation by a fractional window: each channel keeps its largest value.
#define RANK_PICK max
#define RANK_START 0u
#define RANK_KERNEL dilatef
#define RANK_GRAY_KERNEL dilategray
#include "rankwindowf.cl"
