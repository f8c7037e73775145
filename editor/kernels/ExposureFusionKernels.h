#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>

// Adds the exposure-fusion kernels to a band thread's kernel table: the fusion weights
// ("HDRCalcsWeights", "HDRApplyWeights"), element-wise float arithmetic ("HDRArrayOperator",
// "HDRMultiply"), the float pyramid steps that match OpenCV's ("HDRPyramidDown", "HDRPyramidUp")
// and the conversion between 3-channel float and 8-bit matrices ("HDRArrayConvert").
void registerExposureFusionKernels(QHash<QString, FilterKernelEntry>& kernels);
