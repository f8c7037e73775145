// Misregistered film: red and alpha stay, green and blue come from two shifted pixels mirrored
// back at the right and bottom edges. The block starts at image row realOffset and holds the
// slice offset rows down, with the rows its offsets reach around it, so every read row is
// inside the block.
inline int mirrorIndex(int v, int n)
{
    return v < n ? v : (2 * n - 1 - v) % n;
}

__kernel void cellophane(__global const uint* src, __global uint* dst, int width, int rows, int dxG, int dyG,
                         int dxB, int dyB, int offset, int realOffset, int height)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    const int iy = realOffset + by;
    const uint s = src[by * width + x];
    const uint a = s >> 24;
    const uint r = min((s >> 16) & 0xffu, a);
    const int gy = mirrorIndex(iy + dyG, height) - realOffset;
    const int blueY = mirrorIndex(iy + dyB, height) - realOffset;
    const uint g = min((src[gy * width + mirrorIndex(x + dxG, width)] >> 8) & 0xffu, a);
    const uint b = min(src[blueY * width + mirrorIndex(x + dxB, width)] & 0xffu, a);
    dst[by * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
}
