#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the tone-map statistics kernels (channel sums, luminance range and sums, the maximum of a
// level plane, the colour-byte range of a picture) to a band thread's kernel table.
void registerTonemapStatisticsKernels(QHash<QString, FilterKernelEntry>& kernels);
