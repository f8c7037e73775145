#pragma once

#include <QtGlobal>

// One coordinate of a cubic Bézier at t (m = 1 - t), by de Casteljau's steps in the order Qt's
// own path code takes them, so points agree with QPainterPath's to the last bit.
inline qreal cubicBlend(qreal x1, qreal x2, qreal x3, qreal x4, qreal t, qreal m)
{
    qreal a = x1 * m + x2 * t;
    qreal b = x2 * m + x3 * t;
    const qreal c = x3 * m + x4 * t;
    a = a * m + b * t;
    b = b * m + c * t;
    return a * m + b * t;
}
