#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the Ashikhmin kernels (the tone table lookup of the simple mode and the rescaling of
// three planes by the ratio of new to old luminance) to a band thread's kernel table.
void registerAshikhminKernels(QHash<QString, FilterKernelEntry>& kernels);
