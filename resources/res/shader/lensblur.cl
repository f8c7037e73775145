// Disc mean. "prepare" gives every pixel of the piece the change of the window's sums when the
// window moves from that pixel to the next one; "lensblur" walks each row from its first window.
// Rows are addressed inside the uploaded block, whose edges are the image's wherever the disc
// reaches them.

__kernel void prepare(__global const uint* src, __global int4* change, __global int* countChange,
                      __global const int* widths, int width, int rows, int r, int offset, int blockRows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int row = offset + y;
    const int top = -min(r, row), bottom = min(r, blockRows - 1 - row);
    int4 d = (int4)(0, 0, 0, 0);
    int n = 0;
    for (int dy = top; dy <= bottom; ++dy) {
        const int h = widths[abs(dy)];
        __global const uint* line = src + (size_t)(row + dy) * (size_t)width;
        if (x - h >= 0) {
            const uint p = line[x - h];
            d -= (int4)((int)(p & 0xffu), (int)((p >> 8) & 0xffu), (int)((p >> 16) & 0xffu), (int)(p >> 24));
            --n;
        }
        if ((long)x + 1 + h < width) {
            const uint p = line[x + 1 + h];
            d += (int4)((int)(p & 0xffu), (int)((p >> 8) & 0xffu), (int)((p >> 16) & 0xffu), (int)(p >> 24));
            ++n;
        }
    }
    change[(size_t)y * (size_t)width + (size_t)x] = d;
    countChange[(size_t)y * (size_t)width + (size_t)x] = n;
}

__kernel void lensblur(__global const uint* src, __global uint* dst, __global const int4* change,
                       __global const int* countChange, __global const int* widths, int width, int rows, int r, int e,
                       int offset, int blockRows)
{
    const int y = get_global_id(0);
    if (y >= rows)
        return;
    const int row = offset + y;
    const int top = -min(r, row), bottom = min(r, blockRows - 1 - row);
    long b = 0, g = 0, red = 0, a = 0, n = 0;
    for (int dy = top; dy <= bottom; ++dy) {
        __global const uint* line = src + (size_t)(row + dy) * (size_t)width;
        const int reach = min(widths[abs(dy)], width - 1);
        for (int k = 0; k <= reach; ++k) {
            const uint p = line[k];
            b += p & 0xffu;
            g += (p >> 8) & 0xffu;
            red += (p >> 16) & 0xffu;
            a += p >> 24;
            ++n;
        }
    }
    __global uint* out = dst + (size_t)row * (size_t)width;
    __global const int4* step = change + (size_t)y * (size_t)width;
    __global const int* stepCount = countChange + (size_t)y * (size_t)width;
    for (int x = 0; x < width; ++x) {
        const long alpha = a / n;
        out[x] = ((uint)alpha << 24) | ((uint)min(red / n, alpha) << 16) | ((uint)min(g / n, alpha) << 8) |
                 (uint)min(b / n, alpha);
        const int4 d = step[x];
        b += d.x;
        g += d.y;
        red += d.z;
        a += d.w;
        n += stepCount[x];
    }
}
