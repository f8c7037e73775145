#include "editor/render/LongShadowExtrusion.h"

#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "editor/render/DirectionShadow.h"

Lut longShadowCurveLut(const QString& curve)
{
    // The stored curve is one channel's point text; an empty or malformed one is the identity.
    Curve c;
    c.setChannelCount(1);
    if (!curve.isEmpty())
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
