// Stands in for the program of the same name and does not compile.
__kernel void blend(__global uint* dst) { dst[0] = undefined_name; }
__kernel void blendbloom(__global uint* dst) { dst[0] = undefined_name; }
