// Stands in for the program of the same name and does not compile.
__kernel void highshadow(__global uint* dst) { dst[0] = undefined_name; }
