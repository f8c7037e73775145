/*
 * Casts a long shadow by turning the silhouette until the shadow runs along +x, so that one
 * horizontal kernel serves every angle. Both public functions share that turning step and differ
 * in the kernel they name, the output format and the fade, which is a gradient for the coloured
 * result and a lookup table for the grey one. The kernels get raw pointers to local images, so the
 * run has to be finished when runImageKernel() returns.
 */
#include "editor/lines/LongShadowExtrusion.h"

#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// The silhouette turned by -angle about its centre into a grey canvas ceil(length) wider.
QImage rotatedCaster(const QImage& silhouette, double length, double angleDegrees)
{
    const QImage grey = silhouette.convertToFormat(QImage::Format_Grayscale8);
    QTransform turn;
    turn.rotate(-angleDegrees);
    // The rectangle is centred on the origin, so the turn changes its extent but not its middle. A
    // 100 x 50 silhouette at 90 degrees needs 50 x 100, or 54 x 104 with the margin.
    const QRectF box = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(grey.size())).translated(-grey.width() / 2.0, -grey.height() / 2.0))
                               .adjusted(-2, -2, 2, 2);
    const int bw = int(std::ceil(box.width())), bh = int(std::ceil(box.height()));
    // A negative length adds no columns.
    const int extra = int(std::ceil(std::max(0.0, length)));
    QImage canvas(bw + extra, bh, QImage::Format_Grayscale8);
    canvas.fill(0);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The turn is about the middle of the unwidened box, which leaves the extra columns empty on
    // the right for the shadow to run into.
    p.translate(bw / 2.0, bh / 2.0);
    p.rotate(-angleDegrees);
    p.drawImage(QPointF(-grey.width() / 2.0, -grey.height() / 2.0), grey);
    return canvas;
}

} // namespace

QImage longShadowGradientExtrusion(const QImage& silhouette, double length, int angleDegrees, const QGradient& gradient)
{
    if (silhouette.isNull())
        return QImage();
    QImage caster = rotatedCaster(silhouette, length, angleDegrees);
    QImage out(caster.size(), QImage::Format_ARGB32);
    out.fill(0);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("src"), QVariant::fromValue(static_cast<void*>(&caster)));
    parameters.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(&out)));
    // The kernel is given a length of at least 1, even for 0 or a negative value.
    parameters.insert(QStringLiteral("length"), std::max(1.0, length));
    parameters.insert(QStringLiteral("tolerance"), 0);
    parameters.insert(QStringLiteral("gradient"), QVariant::fromValue(gradient));
    ThreadUtil::runImageKernel(QStringLiteral("DirectionGradientShadow"), parameters, out.height());
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage longShadowOpacityExtrusion(const QImage& silhouette, double length, double angleDegrees, const QString& curve)
{
    if (silhouette.isNull())
        return QImage();
    QImage caster = rotatedCaster(silhouette, length, angleDegrees);
    QImage out(caster.size(), QImage::Format_Grayscale8);
    out.fill(0);
    // The stored curve is one channel's point text; an empty or malformed one is the identity.
    Curve c;
    c.setChannelCount(1);
    if (!curve.isEmpty())
        c.channels[0].fromVariant(curve);
    // The kernel reads the table through a bare pointer, so lut has to stay in scope until the run
    // is over.
    const Lut lut = c.toLut(1.0);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("src"), QVariant::fromValue(static_cast<void*>(&caster)));
    parameters.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(&out)));
    parameters.insert(QStringLiteral("length"), std::max(1.0, length));
    parameters.insert(QStringLiteral("tolerance"), 0);
    parameters.insert(QStringLiteral("lutdata"),
                      QVariant::fromValue(static_cast<void*>(const_cast<uchar*>(lut.table(0)))));
    ThreadUtil::runImageKernel(QStringLiteral("DirectionShadow"), parameters, out.height());
    return out;
}
