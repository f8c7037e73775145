// Sobel edge strength per colour channel, dark edges on white. The block holds offset rows
// above the piece and totalRows rows in all; its ends are the image's ends or margin rows, so
// clamping to the block repeats the image's edge rows. The magnitude is taken in double
// precision as on the CPU; a device without doubles fails to build this, and the CPU reruns.
#pragma OPENCL EXTENSION cl_khr_fp64 : enable

int weightedValue(uint p, int shift)
{
    const int v = (int)((p >> shift) & 0xff);
    const int a = (int)(p >> 24);
    return a < 255 ? v * a / 255 : v;
}

int edgeValue(int gv, int gh, float f)
{
    const double magnitude = sqrt((double)gv * gv + (double)gh * gh);
    const double v = f != 0.0f ? (double)f * magnitude : magnitude;
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : (int)v;
}

__kernel void sobel(__global const uint* src, __global uint* dst, int width, int rows, float f, int offset,
                    int totalRows)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    const int r0 = max(0, by - 1) * width, r1 = by * width, r2 = min(by + 1, totalRows - 1) * width;
    const int xl = max(0, x - 1), xr = min(x + 1, width - 1);
    uint out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int tl = weightedValue(src[r0 + xl], shift), tm = weightedValue(src[r0 + x], shift),
                  tr = weightedValue(src[r0 + xr], shift);
        const int ml = weightedValue(src[r1 + xl], shift), mr = weightedValue(src[r1 + xr], shift);
        const int bl = weightedValue(src[r2 + xl], shift), bm = weightedValue(src[r2 + x], shift),
                  br = weightedValue(src[r2 + xr], shift);
        const int gv = (bl + 2 * bm + br) - (tl + 2 * tm + tr);
        const int gh = (tl + 2 * ml + bl) - (tr + 2 * mr + br);
        out |= (uint)(255 - edgeValue(gv, gh, f)) << shift;
    }
    dst[by * width + x] = out;
}
