// Does not compile.
__kernel void broken(__global uint* dst) { dst[0] = undefined_name; }
