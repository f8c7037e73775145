// One pass of the edge-preserving blur along the lines of its input, in the CPU's order of
// operations; the result of line y is written as column y of the piece (read back transposed).
#pragma OPENCL FP_CONTRACT OFF

__kernel void blurxy(__global const uint* src, __global uint* dst, __global const float* weights, int len, int rows,
                     int reach, int threshold)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= len || y >= rows)
        return;
    __global const uint* line = src + (size_t)y * (size_t)len;
    const uint o = line[x];
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float weight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int j = -reach; j <= reach; ++j) {
        const float w = weights[reach + j];
        if (w == 0.0f)
            continue;
        const uint e = line[clamp(x + j, 0, len - 1)];
        for (int c = 0; c < 4; ++c) {
            const int d = (int)((o >> (8 * c)) & 0xffu) - (int)((e >> (8 * c)) & 0xffu);
            if (d >= -threshold && d <= threshold) {
                const float p = w * (float)((e >> (8 * c)) & 0xffu);
                sum[c] = sum[c] + p;
                weight[c] = weight[c] + w;
            }
        }
    }
    int v[4];
    for (int c = 0; c < 4; ++c) {
        const float result = weight[c] != 0.0f ? sum[c] / weight[c] : (float)((o >> (8 * c)) & 0xffu);
        v[c] = (int)(result + 0.5f);
    }
    const int a = min(255, v[3]);
    dst[(size_t)x * (size_t)rows + (size_t)y] = ((uint)a << 24) | ((uint)clamp(v[2], 0, a) << 16) |
                                                ((uint)clamp(v[1], 0, a) << 8) | (uint)clamp(v[0], 0, a);
}
