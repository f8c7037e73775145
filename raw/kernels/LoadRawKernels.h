#pragma once

#include "raw/kernels/RawKernelArgs.h"

// The sensor work image (four 16-bit channels a pixel, the map holding the address of the
// variable that points at it) read into a reduced three-channel Imagefloat: one pixel for every
// "hskip"-th column of every "vskip"-th row, the colours a photosite lacks from its neighbours.
// "LoadRawFuji" turns such a reduced image of a 45° sensor upright.
namespace RawKernels {

void loadRawBayer(const QVariantMap& band, QMutex* merge);
void loadRawOnecolor(const QVariantMap& band, QMutex* merge);
void loadRawXtrans(const QVariantMap& band, QMutex* merge);
void loadRawExtra(const QVariantMap& band, QMutex* merge);
void loadRawFuji(const QVariantMap& band, QMutex* merge);

} // namespace RawKernels
