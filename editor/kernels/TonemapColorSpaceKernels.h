#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the tone-map colour-space kernels (linear RGB to XYZ and back, the photoreceptor response
// of the channels) to a band thread's kernel table.
void registerTonemapColorSpaceKernels(QHash<QString, FilterKernelEntry>& kernels);
