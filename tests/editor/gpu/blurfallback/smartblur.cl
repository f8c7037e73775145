// Does not compile: every run of this program falls back to the CPU.
__kernel void smartblur(__global uint* p) { p[0] = undefined_name; }
