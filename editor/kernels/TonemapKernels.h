#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the tone-map kernels (colour planes, luminance statistics, scaling, the result and
// amount blends, the Drago level) to a band thread's kernel table.
void registerTonemapKernels(QHash<QString, FilterKernelEntry>& kernels);
