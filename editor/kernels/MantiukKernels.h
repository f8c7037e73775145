#pragma once

#include "editor/kernels/FilterThreadWorker.h"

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

// The per-element maps a band may run over a gradient plane: each gx and gy becomes f(arg, g).
using MantiukGradientMap = float (*)(float arg, float g);
