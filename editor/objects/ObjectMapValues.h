#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

// Readers of object map values that come from outside (projects, clipboard, macros): a value
// of the wrong type, a NaN or an infinite number gives the default instead, and numbers are
// brought into the range of the type asked for.
namespace ObjectMapValues {

int toInt(const QVariantMap& map, const QString& key, int fallback);
double toReal(const QVariantMap& map, const QString& key, double fallback);
bool toBool(const QVariantMap& map, const QString& key, bool fallback);
// An ARGB number.
QColor toColor(const QVariantMap& map, const QString& key, const QColor& fallback);
// Rectangles, points and sizes with a coordinate that is not finite give the fallback.
QRectF toRect(const QVariantMap& map, const QString& key, const QRectF& fallback);
QPointF toPoint(const QVariantMap& map, const QString& key, const QPointF& fallback);
QSizeF toSize(const QVariantMap& map, const QString& key, const QSizeF& fallback);

} // namespace ObjectMapValues
