#pragma once

#include "editor/filter/ColorMatrix.h"

#include <QtGlobal>

// The matrix formula written out on its own, every weight used: truncate, clamp, limit to alpha.
inline quint32 matrixApplied(const ColorMatrix& cm, quint32 p)
{
    const float in[4] = {float((p >> 16) & 0xff), float((p >> 8) & 0xff), float(p & 0xff), float(p >> 24)};
    int out[4];
    for (int i = 0; i < 4; ++i) {
        const float v = cm.m[i][0] * in[0] + cm.m[i][1] * in[1] + cm.m[i][2] * in[2] + cm.m[i][3] * in[3] + cm.m[i][4];
        out[i] = v <= 0.0f ? 0 : (v >= 255.0f ? 255 : int(v));
    }
    for (int i = 0; i < 3; ++i)
        out[i] = qMin(out[i], out[3]);
    return (quint32(out[3]) << 24) | (quint32(out[0]) << 16) | (quint32(out[1]) << 8) | quint32(out[2]);
}
