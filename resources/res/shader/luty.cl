// A luma table on studio-range YCbCr, in integers as the CPU computes it. The result is
// written back into the source buffer.
__kernel void luty(__global uint* image, int width, int rows, __global const uchar* table)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int i = y * width + x;
    const uint p = image[i];
    const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
    const int yy = clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, 0, 255);
    const int cb = clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128, 0, 255);
    const int cr = clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128, 0, 255);
    const int ly = table[yy];
    const int a = (int)(p >> 24);
    const int ro = clamp((298 * ly + 409 * cr - 56992) >> 8, 0, 255);
    const int go = clamp((298 * ly - 100 * cb - 208 * cr + 34784) >> 8, 0, 255);
    const int bo = clamp((298 * ly + 516 * cb - 70688) >> 8, 0, 255);
    image[i] = ((uint)a << 24) | ((uint)min(ro, a) << 16) | ((uint)min(go, a) << 8) | (uint)min(bo, a);
}
