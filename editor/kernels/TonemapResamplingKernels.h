#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the tone-map resampling kernels (2 x 2 reduction, doubling), the banded run of a
// bilateral row body and the one-dimensional cosine transforms of plane rows and columns to a
// band thread's kernel table.
void registerTonemapResamplingKernels(QHash<QString, FilterKernelEntry>& kernels);
