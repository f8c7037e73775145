// Y, Cb and Cr counts of 8-bit studio-range YCbCr, in the CPU's integer formulas.

// One item per source row of the piece: it owns that row's 768 partial counts (Y, Cb, Cr),
// so no two items write the same count. A row holds at most 65535 pixels, which a 16-bit
// count can hold.
__kernel void histogramyuv(__global const uint* image, __global ushort* partial, int width, int rows,
                           int rowOffset)
{
    const int y = get_global_id(0);
    if (y >= rows)
        return;
    __global ushort* counts = partial + (size_t)(rowOffset + y) * 768;
    for (int i = 0; i < 768; ++i)
        counts[i] = 0;
    __global const uint* line = image + (size_t)y * width;
    for (int x = 0; x < width; ++x) {
        const uint p = line[x];
        const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
        const int yy = clamp(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, 0, 255);
        const int cb = clamp(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128, 0, 255);
        const int cr = clamp(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128, 0, 255);
        ++counts[yy];
        ++counts[256 + cb];
        ++counts[512 + cr];
    }
}

// One item per bin and channel: the sum of that count over every row, added to its table.
__kernel void consolidateHist(__global const ushort* partial, __global int* luma, __global int* blue,
                              __global int* red, int height)
{
    const int bin = get_global_id(0);
    const int channel = get_global_id(1);
    if (bin >= 256 || channel >= 3)
        return;
    __global const ushort* column = partial + channel * 256 + bin;
    uint sum = 0;
    for (int r = 0; r < height; ++r)
        sum += column[(size_t)r * 768];
    __global int* table = channel == 0 ? luma : (channel == 1 ? blue : red);
    table[bin] += (int)sum;
}
