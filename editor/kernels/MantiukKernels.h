#pragma once

#include "editor/kernels/FilterThreadWorker.h"

#include <QHash>

// Adds the contrast-domain kernels (ratio and log-luminance normalisation, forward differences,
// gradient products and the divergence sum) to a band thread's kernel table.
void registerMantiukKernels(QHash<QString, FilterKernelEntry>& kernels);
