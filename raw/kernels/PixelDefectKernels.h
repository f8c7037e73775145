#pragma once

#include "raw/kernels/RawKernelArgs.h"

// Hot and dead pixels of a raw frame: "Median9" writes each sample minus the median of the nine
// same-colour samples two apart around it; "FindHotDead" marks, in the BadPixelMap of "dst",
// the samples whose deviation stands far above that of their 24 neighbours, and counts them.
namespace RawKernels {

void median9(const QVariantMap& band, QMutex* merge);
void findHotDead(const QVariantMap& band, QMutex* merge);

} // namespace RawKernels
