#pragma once

#include "common/pickers/Lut.h"

#include <QGradient>
#include <QImage>
#include <QString>

// The objects' long shadows are the direction-shadow canvases of their silhouette (8-bit grey):
// turned by the angle into the canvas and trailed along +x by length, so that drawing the canvas
// turned back by the angle about its centre casts the shadow in that direction.

// The table of a stored long-shadow curve: a curve preset's path or one channel's point text.
Lut longShadowCurveLut(const QString& curve);
// directionGradientShadowCanvas: coloured along the trail by the gradient (ARGB32).
QImage longShadowGradientExtrusion(const QImage& silhouette, double length, int angleDegrees, const QGradient& gradient);
// directionShadowCanvas through the stored curve (path or points): an 8-bit grey mask.
QImage longShadowOpacityExtrusion(const QImage& silhouette, double length, double angleDegrees, const QString& curve);
