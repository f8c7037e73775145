#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the tone-map scaling kernels (a constant factor on the colour planes, linear stretches of
// planes and of a picture's colour bytes) to a band thread's kernel table.
void registerTonemapScalingKernels(QHash<QString, FilterKernelEntry>& kernels);
