#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QVector>

// Outline or shadow paths built for one rectangle; rebuilt when the rectangle changes or a
// setting marks them dirty.
struct EffectPathCache {
    bool dirty = false;
    QRectF rect;
    QVector<QPainterPath> paths;

    bool needsUpdate(const QRectF& rect) const;
    void store(const QVector<QPainterPath>& paths, const QRectF& rect);
};
