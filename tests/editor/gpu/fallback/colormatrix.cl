// Stands in for the program of the same name and does not compile.
__kernel void colormatrix(__global uint* dst) { dst[0] = undefined_name; }
