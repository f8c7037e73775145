#include "../runner/geometry.cl"
__kernel void outside(__global uint* dst) { dst[0] = 1u; }
