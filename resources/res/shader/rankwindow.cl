// The integer window of the dilation and erosion programs, which define before including this
// file RANK_PICK (max or min: the rank each channel keeps), RANK_START (the value every pixel
// passes: 0u or 255u) and the name of their kernel, RANK_KERNEL. The window holds the offsets
// -h..size-h-1 around each pixel, pixels outside the image skipped. The block holds offset
// margin rows above its own rows and totalRows rows in all; its ends are the image's ends or
// margin rows, so clipping to the block clips to the image.
__kernel void RANK_KERNEL(__global const uint* src, __global uint* dst, int width, int rows, int size, int offset,
                          int totalRows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    const uint a = src[by * width + x] >> 24;
    uint r = RANK_START, g = RANK_START, b = RANK_START;
    if (size > 0) {
        const int h = size / 2;
        const int after = size - h - 1;
        const int y0 = max(0, by - h), y1 = min(totalRows - 1, by + min(after, totalRows));
        const int x0 = max(0, x - h), x1 = min(width - 1, x + min(after, width));
        for (int yy = y0; yy <= y1; ++yy) {
            __global const uint* line = src + yy * width;
            for (int xx = x0; xx <= x1; ++xx) {
                const uint p = line[xx];
                r = RANK_PICK(r, (p >> 16) & 0xffu);
                g = RANK_PICK(g, (p >> 8) & 0xffu);
                b = RANK_PICK(b, p & 0xffu);
            }
        }
    }
    dst[by * width + x] = (a << 24) | (min(r, a) << 16) | (min(g, a) << 8) | min(b, a);
}
