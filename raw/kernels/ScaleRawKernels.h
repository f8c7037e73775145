#pragma once

#include "raw/kernels/RawKernelArgs.h"

// The quick decoding roads' levelling of the sensor work image in place, before loading: each
// value (v - cblack[c]) * scale_mul[c], held to 0..65535 with its fraction dropped, into
// channel c. "ScaleRawBayer" and "ScaleRawXtrans" take c from the pattern word or the 6 x 6
// table (reading the float sensor array with "isFloat"), "ScaleRawFloat" scales "colors" floats
// a pixel, "ScaleRawExtra" all four channels.
namespace RawKernels {

void scaleRawBayer(const QVariantMap& band, QMutex* merge);
void scaleRawXtrans(const QVariantMap& band, QMutex* merge);
void scaleRawFloat(const QVariantMap& band, QMutex* merge);
void scaleRawExtra(const QVariantMap& band, QMutex* merge);

// One value scaled: below black or not a number gives 0, past the 16-bit range 65535.
inline quint16 scaleRawValue(float v, float black, float mul)
{
    float s = (v - black) * mul;
    if (s > 65535.f)
        s = 65535.f;
    if (!(s > 0.f))
        s = 0.f;
    return quint16(s);
}

} // namespace RawKernels
