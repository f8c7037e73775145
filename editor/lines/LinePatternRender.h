#pragma once

#include <QBrush>
#include <QImage>
#include <QVariantMap>

#include <functional>

class QPainter;

// What the three line-pattern workers share: the copy of the photo they paint on, the smaller
// layer that stands in for it on large photos, and the painter set up for the user's fill.
namespace LinePatternRender {

// Paints the pattern onto target; reduced is true when target is the smaller layer.
using DrawStep = std::function<void(QImage& target, const QVariantMap& parameters, bool reduced)>;

// The photo with the pattern over it. Up to fullLimit pixels the pattern is drawn at full size,
// up to halfLimit on a half-size layer, beyond that on a quarter-size one; the layer is
// stretched back without smoothing. A source without pixels comes back unchanged.
QImage render(const QImage& source, const QVariantMap& parameters, qint64 fullLimit, qint64 halfLimit,
              const DrawStep& draw);

// Opens painter on target for the "brush" fill and returns the brush to paint the shapes with.
// A transparent fill erases: at full size in proportion to coverage and the fill's opacity, on a
// layer as opaque white that render() then cuts out of the photo whatever the opacity.
QBrush beginFill(QPainter& painter, QImage& target, const QVariantMap& parameters, bool reduced);

// A stored number as a whole number (rounded) inside [low, high]; NaN, infinities and text read
// as 0 before the clamp.
int wholeValue(const QVariantMap& parameters, const QString& key, int low, int high);

// "pointparameters"/"centerpos" in image units: each axis kept inside 0..1 (the picker's range).
QPointF centre(const QVariantMap& parameters, int width, int height);

// The distance from the centre to the farthest corner of a width x height image.
double farthestCorner(const QPointF& centre, int width, int height);

} // namespace LinePatternRender
