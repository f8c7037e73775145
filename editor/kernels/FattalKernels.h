#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the gradient-domain compression kernels (log luminance, the [1 2 1] blur, gradient
// magnitudes and attenuation factors, the attenuated field and its divergence, the exponential
// and the colour recomposition) to a band thread's kernel table.
void registerFattalKernels(QHash<QString, FilterKernelEntry>& kernels);
