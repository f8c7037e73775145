#pragma once

#include <QtGlobal>

// Point samplers over ARGB32 pixels (rows of width words); (i, j) is the centre of pixel (i, j).
// Border modes: 0 fill colour, 1 clamp to the edge, 2 wrap, 3 mirror with the edge repeated,
// 4 mirror without repeating the edge.
quint32 sampleNearest(const quint32* pixels, int width, int height, float x, float y, int borderMode,
                      quint32 fill);
quint32 sampleBilinear(const quint32* pixels, int width, int height, float x, float y, int borderMode,
                       quint32 fill);
quint32 sampleBicubic(const quint32* pixels, int width, int height, float x, float y, int borderMode,
                      quint32 fill);
// sampleBicubic at count points (xs[i], ys[i]) into out[i].
void sampleBicubicPoints(const quint32* pixels, int width, int height, const float* xs, const float* ys, int count,
                         int borderMode, quint32 fill, quint32* out);
// The 1025 two-lobe Lanczos weights: entry 256 x + 512 for x in [-2, 2), filled once per process.
const float* lanczosWeightTable();
// Order-2 Lanczos over 3 x 3 taps, mirrored near the edges.
quint32 sampleLanczos(const quint32* pixels, int width, int height, float x, float y);
// The sampler's three taps along one axis: source indices and weights (not normalised).
void lanczosAxisTaps(float v, int size, int index[3], float weight[3]);
int sampleLanczosChannel(const uchar* pixels, int width, int height, int bytesPerPixel, float x, float y,
                         int byteIndex);
