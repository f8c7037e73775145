#pragma once

#include <QGradient>
#include <QImage>
#include <QString>

// Long-shadow extrusions of an 8-bit silhouette: the silhouette is turned by -angle into a box
// padded by 2 pixels and extruded along +x by length, so that drawing the result turned by
// +angle about the box centre casts the shadow in that direction.

// Coloured along the extrusion by the gradient (premultiplied ARGB, length + box width wide).
QImage longShadowGradientExtrusion(const QImage& silhouette, double length, int angleDegrees, const QGradient& gradient);
// An 8-bit grey mask whose opacity along the extrusion follows the curve's table.
QImage longShadowOpacityExtrusion(const QImage& silhouette, double length, double angleDegrees, const QString& curve);
