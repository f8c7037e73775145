#pragma once

#include "editor/kernels/Array2D.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the contrast-domain kernels (ratio and log-luminance normalisation, forward differences,
// gradient products and the divergence sum) to a band thread's kernel table.
void registerMantiukKernels(QHash<QString, FilterKernelEntry>& kernels);

// Rows [from, to) of the half-size plane of an sw x sh plane: each element the mean of its 2 x 2
// block when both sides are even, else of the area it covers.
void mantiukHalveRows(int sw, int sh, const float* src, float* dst, int from, int to);
void mantiukShrinkAreaRows(int sw, int sh, const float* src, float* dst, int from, int to);
// Rows [from, to) of the tw x th plane enlarged by area from its (tw / 2) x (th / 2) halving.
void mantiukEnlargeAreaRows(int tw, int th, const float* src, float* dst, int from, int to);

// Rows [from, to) of one level of the weighted Laplacian: out = base + divergence(weights x
// forward differences of plane) on a w x h level, the base being nothing, the coarser sum repeated 2 x 2 or a
// plane of this size; each row's plane . out into dots when given. A worker, when given, stops it
// between rows once canceled.
void mantiukWeightedDivergenceRows(const float* plane, const XYGradient* weights, const float* coarse, bool repeat,
                                   float* out, double* dots, int w, int h, int from, int to,
                                   const FilterThreadWorker* worker);

// One level of a run of levels whose sides are all even, finest first: each level's base is the
// next one's sum repeated 2 x 2 (the last one's coarse is that of the level above the run).
struct MantiukChainLevel {
    const float* plane = nullptr;
    const XYGradient* weights = nullptr;
    const float* coarse = nullptr;
    float* out = nullptr;
    int width = 0;
    int height = 0;
};

// The per-element maps a band may run over a gradient plane: each gx and gy becomes f(arg, g).
using MantiukGradientMap = float (*)(float arg, float g);
