#pragma once

#include "raw/kernels/RawKernelArgs.h"

// Black level and white-balance multiplier over the crop window of the float raw array, in
// place, with the largest scaled value of each colour merged into "chmax". Slots of "cblacksom"
// and "scale_mul": 0 red, 1 green, 2 blue, 3 the greens of even rows.
namespace RawKernels {

void scaleColorBayer(const QVariantMap& band, QMutex* merge);
void scaleColorXtrans(const QVariantMap& band, QMutex* merge);
void scaleColorOne(const QVariantMap& band, QMutex* merge);
void scaleColorThree(const QVariantMap& band, QMutex* merge);

} // namespace RawKernels
