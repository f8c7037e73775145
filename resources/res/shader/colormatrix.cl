// The colour matrix per pixel, in the CPU's evaluation order for each class: no fused
// multiply-add, so the device gives the same bytes.
#pragma OPENCL FP_CONTRACT OFF

int channel(float v)
{
    return v > 0.0f ? (v < 255.0f ? (int)v : 255) : 0;
}

uint pack(int a, int r, int g, int b)
{
    return ((uint)a << 24) | ((uint)min(r, a) << 16) | ((uint)min(g, a) << 8) | (uint)min(b, a);
}

// m holds four rows (red, green, blue, alpha) of five floats: r, g, b, a coefficients and offset.
// form: 0 scale, 1 scale and offset, 2 grey, 3 full.
__kernel void colormatrix(__global const uint* src, __global uint* dst, __global const float* m, int width, int rows,
                          int form)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int i = y * width + x;
    const uint p = src[i];
    const float A = (float)(p >> 24), R = (float)((p >> 16) & 0xff), G = (float)((p >> 8) & 0xff),
                B = (float)(p & 0xff);
    uint out;
    if (form == 0) {
        out = pack(channel(m[18] * A), channel(m[0] * R), channel(m[6] * G), channel(m[12] * B));
    } else if (form == 1) {
        out = pack(channel(m[18] * A + m[19]), channel(m[0] * R + m[4]), channel(m[6] * G + m[9]),
                   channel(m[12] * B + m[14]));
    } else if (form == 2) {
        const int v = channel(G * m[1] + R * m[0] + B * m[2] + m[4]);
        out = pack((int)(p >> 24), v, v, v);
    } else {
        out = pack(channel(m[15] * R + m[16] * G + m[17] * B + m[18] * A + m[19]),
                   channel(m[0] * R + m[1] * G + m[2] * B + m[3] * A + m[4]),
                   channel(m[5] * R + m[6] * G + m[7] * B + m[8] * A + m[9]),
                   channel(m[10] * R + m[11] * G + m[12] * B + m[13] * A + m[14]));
    }
    dst[i] = out;
}
