#pragma once

#include "kernels/FilterThreadWorker.h"

#include <QHash>

// Adds the tone-map, HDR-merge, stacking, local Laplacian and shadow-removal kernels.
void registerTonemapKernels(QHash<QString, FilterKernelEntry>& kernels);
