#pragma once

#include <atomic>

#include <QVariantMap>

// Separable blurs of 8-bit alpha planes: "pass" 1 runs over the rows of the band, any other
// value over its columns, so a whole blur is two synchronous runs. "BlurAlpha8" weighs a tent
// of fractional radius; "BoxblurAlpha8" takes the plain mean of 2r + 1 samples through "buf".
void imageKernelBlurAlpha8(const QVariantMap& band);
void imageKernelBoxblurAlpha8(const QVariantMap& band);
// The same, with the rows or columns [first, end) of all `bands` taken from the shared counter as
// the band asks for them.
void imageKernelBoxblurAlpha8Take(const QVariantMap& band, std::atomic<int>* taken, int first, int end, int bands);

// Sobel gradient magnitude of a grey image times "amount" / 50, written as 255 minus it (the
// magnitude itself with "reverse").
void imageKernelSobelEdgeGray(const QVariantMap& band);
