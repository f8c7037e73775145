#pragma once

#include <QVariantMap>

// Turning kernels of the direction shadows: every destination pixel p of the band's rows takes
// the bilinear source sample at srcPos + R(angle)(p - dstPos), R being QTransform::rotate's turn.
// "RotateImage" composites the sample (opaque black outside the source) over a 32-bit
// destination; "RotateImageGray" writes the 8-bit sample (0 outside the source). The caller
// detaches the destination before the bands start; a shared one is left as it is.
void imageKernelRotateImage(const QVariantMap& band);
void imageKernelRotateImageGray(const QVariantMap& band);

// The widest road "RotateImageGray" may take: 4 or more (AVX2, eight pixels at a time; the
// default 8) or 1 (plain).
// Every road gives the same bytes; the processor may offer fewer.
void setRotateVectorLanes(int lanes);
