// Grey relief from the 3 x 3 emboss matrix, as the CPU computes it: the same float steps, no
// fused multiply-add. Rows are addressed inside the uploaded block, which holds one margin row
// above and below the rows it writes except at the picture's edges, so folding inside the block
// is folding in the picture.
#pragma OPENCL FP_CONTRACT OFF

// -1 reads 1, n reads n - 1; a one-pixel side reads its only pixel.
int fold(int i, int n)
{
    if (i < 0)
        i = -i;
    return i < n ? i : n - 1;
}

int toByte(float v)
{
    return v > 0.0f ? (v < 255.0f ? (int)v : 255) : 0;
}

int channel(uint ul, uint ml, uint um, uint mr, uint dm, uint dr, int shift, float a, float b)
{
    const float sum = (float)((ul >> shift) & 0xffu) + (float)((ml >> shift) & 0xffu) +
                      (float)((um >> shift) & 0xffu) - (float)((mr >> shift) & 0xffu) -
                      (float)((dm >> shift) & 0xffu) - (float)((dr >> shift) & 0xffu);
    const float scaled = sum * a;
    return toByte(scaled + b);
}

__kernel void emboss(__global const uint* src, __global uint* dst, int width, int rows, float a, float b,
                     int offset, int total)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int row = offset + y;
    const size_t up = (size_t)fold(row - 1, total) * (size_t)width;
    const size_t mid = (size_t)row * (size_t)width;
    const size_t down = (size_t)fold(row + 1, total) * (size_t)width;
    const int l = fold(x - 1, width), r = fold(x + 1, width);
    const uint ul = src[up + l], ml = src[mid + l], um = src[up + x];
    const uint mr = src[mid + r], dm = src[down + x], dr = src[down + r];
    const int cb = channel(ul, ml, um, mr, dm, dr, 0, a, b);
    const int cg = channel(ul, ml, um, mr, dm, dr, 8, a, b);
    const int cr = channel(ul, ml, um, mr, dm, dr, 16, a, b);
    const float gf = (float)cg * 0.715f;
    const float rf = (float)cr * 0.213f;
    const float bf = (float)cb * 0.072f;
    const int g = (int)((gf + rf) + bf);
    const uint alpha = src[mid + x] >> 24;
    const uint v = min((uint)g, alpha);
    dst[mid + x] = (alpha << 24) | (v << 16) | (v << 8) | v;
}
