#pragma once

#include <QVariantMap>
#include <QtGlobal>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelDither(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// The level every dither compares: trunc(0.299 R + 0.587 G + 0.114 B) of the stored bytes, in
// single precision as the kernel computes it.
inline int ditherLuminance(quint32 p)
{
    const float l = float((p >> 16) & 0xff) * 0.299f + float((p >> 8) & 0xff) * 0.587f + float(p & 0xff) * 0.114f;
    return int(l) & 0xff;
}

// Black keeps the alpha alone; white is the alpha in every byte, as premultiplied white is.
inline quint32 ditherPixel(quint32 p, bool white)
{
    const quint32 a = p >> 24;
    return white ? a * 0x01010101u : a << 24;
}
