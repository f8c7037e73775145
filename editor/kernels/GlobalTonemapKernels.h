#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the kernels of the global tone-mapping operators (Reinhard's photographic curve, Mai's
// histogram curve, Pattanaik's adaptation model) to a band thread's kernel table.
void registerGlobalTonemapKernels(QHash<QString, FilterKernelEntry>& kernels);
