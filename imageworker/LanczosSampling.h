#pragma once

#include <QtGlobal>

// Order-2 Lanczos sampling over 3 x 3 taps, mirrored at the borders, shared by the raw lens
// kernels and the filter kernels. Positions are in pixel units, pixel (i, j) at (i, j).

// The 1024 weights L((k - 512) / 256), built once per process (safe from any thread).
void buildLanczosTable();
const float* lanczosTable();

// Interleaved samples, rows of width * channels samples back to back.
quint16 sampleLanczos16(const quint16* src, int width, int height, int channels, float x, float y, int channel);
int sampleLanczos8(const uchar* src, int width, int height, int channels, float x, float y, int channel);
// Packed ARGB pixels (rows of width words); every channel with the same weights.
quint32 sampleLanczosArgb(const quint32* src, int width, int height, float x, float y);

// The three taps along one axis of a size-long line: source indices (kept inside it) and
// weights (not normalised), for callers that reuse them along a row.
void lanczosAxisTaps(float v, int size, int index[3], float weight[3]);
