#pragma once

#include <QVariantMap>

// Separable blurs of 8-bit alpha planes: "pass" 1 runs over the rows of the band, any other
// value over its columns, so a whole blur is two synchronous runs. "BlurAlpha8" weighs a tent
// of fractional radius; "BoxblurAlpha8" takes the plain mean of 2r + 1 samples through "buf".
void imageKernelBlurAlpha8(const QVariantMap& band);
void imageKernelBoxblurAlpha8(const QVariantMap& band);

// Sobel gradient magnitude of a grey image times "amount" / 50, written as 255 minus it (the
// magnitude itself with "reverse").
void imageKernelSobelEdgeGray(const QVariantMap& band);
