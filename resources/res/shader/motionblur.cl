// Alpha-weighted mean along a straight path, as the CPU computes it: the same float steps from
// the pixel, the border rule from floor and ceil of the path offset. Rows are addressed inside
// the uploaded block; a path leaves the block only where the block's edge is the image's.
#pragma OPENCL FP_CONTRACT OFF

int pathIndex(int p, int floorT, int ceilT, int n)
{
    const long low = (long)p + floorT;
    long c;
    if (low < 0) {
        c = -(long)p - ceilT < n ? -(long)p - ceilT : 2 * (long)n - 1 + low;
    } else if (low >= n) {
        c = 2 * (long)n - 1 - p - ceilT;
    } else {
        return (int)low;
    }
    return (int)clamp(c, 0L, (long)n - 1);
}

int floorInt(float t)
{
    return (int)clamp(floor(t), -1.0e9f, 1.0e9f);
}

int ceilInt(float t)
{
    return (int)clamp(ceil(t), -1.0e9f, 1.0e9f);
}

__kernel void motionblur(__global const uint* src, __global uint* dst, int width, int rows, int offset, int blockRows,
                         int n, float dx, float dy)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int row = offset + y;
    const float first = max(1.0f, (float)n * 0.125f);
    float sb = 0.0f, sg = 0.0f, sr = 0.0f, sigma = 0.0f, kappa = 0.0f;
    float tx = 0.0f, ty = 0.0f;
    for (int k = 0; k < n; ++k) {
        const int u = pathIndex(x, floorInt(tx), ceilInt(tx), width);
        const int v = pathIndex(row, floorInt(ty), ceilInt(ty), blockRows);
        const uint p = src[(size_t)v * (size_t)width + (size_t)u];
        float w = (float)(p >> 24);
        if (k == 0)
            w = w * first;
        const float pb = w * (float)(p & 0xffu);
        const float pg = w * (float)((p >> 8) & 0xffu);
        const float pr = w * (float)((p >> 16) & 0xffu);
        sb = sb + pb;
        sg = sg + pg;
        sr = sr + pr;
        sigma = sigma + w;
        kappa = kappa + (k == 0 ? first : 1.0f);
        tx = tx + dx;
        ty = ty + dy;
    }
    uint out = 0;
    if (sigma != 0.0f) {
        const int a = (int)(sigma / kappa + 0.5f);
        const int r = min((int)(sr / sigma + 0.5f), a);
        const int g = min((int)(sg / sigma + 0.5f), a);
        const int b = min((int)(sb / sigma + 0.5f), a);
        out = ((uint)a << 24) | ((uint)r << 16) | ((uint)g << 8) | (uint)b;
    }
    dst[(size_t)row * (size_t)width + (size_t)x] = out;
}
