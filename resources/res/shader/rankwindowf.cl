// The fractional window of the dilation and erosion programs, which define before including
// this file RANK_PICK (max or min: the rank each channel keeps), RANK_START (the value every
// pixel passes: 0u or 255u) and the names of their kernels, RANK_KERNEL and RANK_GRAY_KERNEL.
// With d the odd size at or above kernelSize and t = (d - size) / 2, each channel mixes the
// rank over the d x d window (outer) with that over the (d - 2) x (d - 2) window (inner),
// int(outer * (1 - t) + inner * t) in float, as the CPU does. Sizes at or below 1 copy the
// pixel. Margins of h rows above and h + 1 below keep the window inside the block.
#pragma OPENCL FP_CONTRACT OFF

inline uint4 window_gather(__global const uint* src, int width, int x, int by, int totalRows, int h, uint4* inner)
{
    uint4 o = (uint4)(RANK_START);
    uint4 in = (uint4)(RANK_START);
    const int y0 = max(0, by - h), y1 = min(totalRows - 1, by + h);
    const int x0 = max(0, x - h), x1 = min(width - 1, x + h);
    for (int yy = y0; yy <= y1; ++yy) {
        __global const uint* line = src + yy * width;
        const bool rowInner = abs(yy - by) < h;
        for (int xx = x0; xx <= x1; ++xx) {
            const uint p = line[xx];
            const uint4 c = (uint4)((p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu, 0u);
            o = RANK_PICK(o, c);
            if (rowInner && abs(xx - x) < h)
                in = RANK_PICK(in, c);
        }
    }
    *inner = in;
    return o;
}

inline uint window_mix(uint o, uint i, float t)
{
    return (uint)(int)((float)o * (1.0f - t) + (float)i * t);
}

// The pixel at (x, by) written with the mixed ranks of its window, each channel's or (grey) the
// red one's in all three; a size at or below 1 copies the pixel.
inline uint window_pixel(__global const uint* src, int width, int x, int by, int totalRows, float size, int grey)
{
    const uint p = src[by * width + x];
    if (!(size > 1.0f))
        return p;
    const int c = (int)ceil(size);
    const int d = (c % 2) ? c : c + 1;
    const int h = d / 2;
    const float t = ((float)d - size) * 0.5f;
    uint4 in;
    const uint4 o = window_gather(src, width, x, by, totalRows, h, &in);
    const uint a = p >> 24;
    const uint r = min(window_mix(o.x, in.x, t), a);
    if (grey)
        return (a << 24) | (r << 16) | (r << 8) | r;
    const uint g = min(window_mix(o.y, in.y, t), a);
    const uint b = min(window_mix(o.z, in.z, t), a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

__kernel void RANK_KERNEL(__global const uint* src, __global uint* dst, int width, int rows, float size, int offset,
                          int totalRows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < width && y < rows)
        dst[(y + offset) * width + x] = window_pixel(src, width, x, y + offset, totalRows, size, 0);
}

// The grey form: only the red byte of each window pixel counts.
__kernel void RANK_GRAY_KERNEL(__global const uint* src, __global uint* dst, int width, int rows, float size,
                               int offset, int totalRows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < width && y < rows)
        dst[(y + offset) * width + x] = window_pixel(src, width, x, y + offset, totalRows, size, 1);
}
