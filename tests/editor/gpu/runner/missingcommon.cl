#include "nosuchfile.cl"
__kernel void missing(__global uint* dst) { dst[0] = 1u; }
