// Stands in for the program of the same name and does not compile.
__kernel void histogramyuv(__global uint* dst) { dst[0] = undefined_name; }
__kernel void consolidateHist(__global uint* dst) { dst[0] = undefined_name; }
