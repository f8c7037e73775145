#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the local Laplacian kernels (log luminance, pyramid reduction and expansion, remapping,
// interpolation, global compression and the result) to a band thread's kernel table.
void registerLaplacianKernels(QHash<QString, FilterKernelEntry>& kernels);
