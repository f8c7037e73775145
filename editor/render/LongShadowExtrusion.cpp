#include "editor/render/LongShadowExtrusion.h"

#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "editor/render/DirectionShadow.h"

namespace {

// Point text is digits and commas only; anything else names a preset file.
bool isPointText(const QString& curve)
{
    for (const QChar c : curve)
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return false;
    return true;
}

} // namespace

Lut longShadowCurveLut(const QString& curve)
{
    // The panel stores the chosen preset's path, older documents one channel's point text; an
    // empty, malformed or unreadable one is the identity.
    Curve c;
    if (curve.isEmpty())
        return c.toLut(1.0);
    if (!isPointText(curve)) {
        c.loadFile(curve);
        return c.toLut(1.0);
    }
    c.setChannelCount(1);
    c.channels[0].fromVariant(curve);
    return c.toLut(1.0);
}

QImage longShadowGradientExtrusion(const QImage& silhouette, double length, int angleDegrees, const QGradient& gradient)
{
    return directionGradientShadowCanvas(silhouette, length, angleDegrees, gradient);
}

QImage longShadowOpacityExtrusion(const QImage& silhouette, double length, double angleDegrees, const QString& curve)
{
    return directionShadowCanvas(silhouette, length, angleDegrees, longShadowCurveLut(curve));
}
