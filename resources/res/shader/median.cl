// Grey median of the red bytes over a 3 x 3 window clipped to the image. The block holds
// offset rows above the piece and totalRows rows in all; its ends are the image's ends or
// margin rows, so clipping to the block clips to the image.
__kernel void median3(__global const uint* src, __global uint* dst, int width, int rows, int offset, int totalRows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    const int y0 = max(0, by - 1), y1 = min(by + 1, totalRows - 1);
    const int x0 = max(0, x - 1), x1 = min(x + 1, width - 1);
    int v[9];
    int n = 0;
    for (int yy = y0; yy <= y1; ++yy) {
        for (int xx = x0; xx <= x1; ++xx) {
            const int g = (int)((src[yy * width + xx] >> 16) & 0xff);
            int i = n++;
            while (i > 0 && v[i - 1] > g) {
                v[i] = v[i - 1];
                --i;
            }
            v[i] = g;
        }
    }
    // The lower median, the rank the CPU selection returns.
    const int m = v[(n - 1) / 2];
    const uint a = src[by * width + x] >> 24;
    const uint c = min((uint)m, a);
    dst[by * width + x] = (a << 24) | (c << 16) | (c << 8) | c;
}
