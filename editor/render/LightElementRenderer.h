#pragma once

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

// Element pictures of light presets: the canvas of a "resources" entry, painted by the painter
// of its "type" on opaque black, post-scaled, rotated and trimmed symmetrically.
double lightElementImageScale(const QVariantMap& element, const QSize& photoSize);
QSize lightElementBaseSize(const QVariantMap& element, const QSize& photoSize);
// The canvas sides never exceed sideLimit.
QSize lightElementCanvasSize(const QVariantMap& element, const QSize& base, int sideLimit = 16384);
// How far the element's painter reaches from the centre, in halves of the base's shorter side.
double lightElementExtent(const QVariantMap& element);
// The longest canvas side a photo of this size allows: 16384, whatever the photo.
int lightCanvasSideLimit(const QSize& photoSize);
class LightRandom;
// Draws with the render's generator as the scene loop seeded it for the object (a fresh one
// seeded 1 when none is given).
QImage renderLightElement(const QVariantMap& element, const QSize& photoSize, LightRandom* random = nullptr);
QRect opaqueBounds(const QImage& image);
// The bounds of the pixels other than background in a 32-bit picture (empty when there are
// none); the whole picture in other formats.
QRect boundsUnlike(const QImage& image, QRgb background);

// Readers for the element painters.
double lightAttrReal(const QString& key, const QVariantMap& map, double defaultValue);
int lightAttrInt(const QString& key, const QVariantMap& map, int defaultValue);
QColor lightAttrColor(const QString& key, const QVariantMap& map, const QColor& defaultValue);
double lightRefReal(const QVariantMap& references, const QVariantMap& map, const QString& key, double defaultValue);
QGradientStops chromaticStops(double s);
