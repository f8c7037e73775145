#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the Durand kernels (intensity and its smallest positive value, log intensity with colour
// ratios, base and detail recomposition) to a band thread's kernel table.
void registerDurandKernels(QHash<QString, FilterKernelEntry>& kernels);
