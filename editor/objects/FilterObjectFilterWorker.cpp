/*
 * Cuts a rotated, possibly mirrored region out of a source image and runs the filter named in the
 * parameters on it. process checks the parameters, draws the region upright into its own image,
 * turns the strength into the chosen worker's sizes and finally trims the result to an ellipse if
 * asked. Bad geometry or an unknown filter gives a null image.
 */
#include "editor/objects/FilterObjectFilterWorker.h"

#include "common/math/Geometry.h"
#include "editor/workers/FilterGlassWorker.h"
#include "editor/workers/FilterMosaicWorker.h"
#include "editor/workers/FilterCrystallizeWorker.h"
#include "editor/workers/FilterNewsprintWorker.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/filter/FilterBlurWorker.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

FilterObjectFilterWorker::FilterObjectFilterWorker()
    : m_mosaic(new FilterMosaicWorker)
    , m_jitter(new FilterSimpleWorker(QStringLiteral("Jitter")))
    , m_blur(new FilterBlurWorker)
    , m_crystallize(new FilterCrystallizeWorker)
    , m_newsprint(new FilterNewsprintWorker)
    , m_glass(new FilterGlassWorker)
{
}

FilterObjectFilterWorker::~FilterObjectFilterWorker()
{
    // The workers are created once in the constructor, reused by each process call and owned here.
    delete m_mosaic;
    delete m_jitter;
    delete m_blur;
    delete m_crystallize;
    delete m_newsprint;
    delete m_glass;
}

QImage FilterObjectFilterWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    const QRectF rect = parameters.value(QStringLiteral("rect")).toRectF();
    double angle = parameters.value(QStringLiteral("angle")).toDouble();
    if (!std::isfinite(angle))
        angle = 0.0;
    const QString filter = parameters.value(QStringLiteral("filter")).toString().toLower();
    // Stored strengths beyond the panel's range would only overflow the filters' sizes.
    const int strength = std::clamp(parameters.value(QStringLiteral("strength")).toInt(), 0, 100);
    const bool ellipse = parameters.value(QStringLiteral("shape")).toString() == QLatin1String("ellipse");

    const QRectF r = rect.normalized();
    // The limits are tested as doubles because converting an out-of-range double to int is
    // undefined. A width just below MaxSide + 1 still passes, as it truncates to MaxSide.
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.width())
        || !std::isfinite(r.height()) || r.width() >= MaxSide + 1 || r.height() >= MaxSide + 1)
        return QImage();
    const int a = int(r.width());
    const int c = int(r.height());
    // A side shorter than 1 truncates to 0 and is refused. The product is taken in 64 bits so that
    // it cannot overflow int.
    if (a <= 0 || c <= 0 || qint64(a) * c > MaxPixels)
        return QImage();
    // Mirroring is encoded as a negative size, so it is read from rect and not from the normalized
    // r. With left 100 and width -40, r starts at 60 with width 40 and mirrorX is true.
    const bool mirrorX = rect.left() > rect.right();
    const bool mirrorY = rect.top() > rect.bottom();

    QImage region(a, c, QImage::Format_ARGB32_Premultiplied);
    if (region.isNull())
        return QImage();
    // A new QImage holds undefined pixels; where the source does not reach, the region stays
    // transparent.
    region.fill(Qt::transparent);
    {
        QPainter painter(&region);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF b = rotatedBoundingSize(a, c, angle);
        // Extra source on each side that fills the corners after rotation: with a = 100 and a
        // bounding width of 140, dw is 20 and the drawing runs from -20 to 120.
        const double dw = (b.width() - a) / 2.0;
        const double dh = (b.height() - c) / 2.0;
        QTransform transform;
        // The call made last acts on points first: centre to origin, rotate back, mirror, return.
        // Both shifts use the same truncated half, so without rotation or mirroring they cancel
        // exactly.
        transform.translate(a / 2, c / 2);
        transform.scale(mirrorX ? -1.0 : 1.0, mirrorY ? -1.0 : 1.0);
        transform.rotate(-angle);
        transform.translate(-(a / 2), -(c / 2));
        painter.setTransform(transform);
        painter.drawImage(QRectF(-dw, -dh, b.width(), b.height()), source,
                          QRectF(r.left() - dw, r.top() - dh, b.width(), b.height()));
    }

    // Sizes follow the shorter side of the source and not the region, so resizing the region does
    // not change the grain.
    const double n = std::min(source.width(), source.height());
    const double s = strength;
    FilterWorker* worker = nullptr;
    QVariantMap map;
    if (filter == QLatin1String("mosaic") || filter == QLatin1String("mosaic2") || filter == QLatin1String("mosaic3")
        || filter == QLatin1String("mosaic4")) {
        // The digit after "mosaic" less one: "mosaic2" gives 1, "mosaic4" gives 3.
        const int type = filter == QLatin1String("mosaic") ? 0 : filter.at(6).digitValue() - 1;
        map.insert(QStringLiteral("type"), type);
        // With n = 975 and strength 50 this is 20 * 2 = 40; strength 0 still gives a cell of 1.
        map.insert(QStringLiteral("cellwidth"), int(std::max(1.0, (n + 25.0) / 50.0 * (s * 4.0 / 100.0))));
        worker = m_mosaic;
    } else if (filter == QLatin1String("jitter")) {
        map.insert(QStringLiteral("radius"), s * 24.0 / 100.0 * n / 720.0);
        worker = m_jitter;
    } else if (filter == QLatin1String("blur")) {
        // Whole-number division, unlike the mosaic: n = 720 gives 745 / 50 = 14, so strength 50
        // gives a radius of 14.
        const int q = (int(n) + 25) / 50;
        map.insert(QStringLiteral("radius"), std::min(250.0, std::max(1.0, q * (s * 2.0 / 100.0))));
        worker = m_blur;
    } else if (filter == QLatin1String("crystallize")) {
        map.insert(QStringLiteral("cellSize"), s * 30.0 / 100.0 * n / 720.0);
        worker = m_crystallize;
    } else if (filter == QLatin1String("frostedglass")) {
        map.insert(QStringLiteral("type"), 0);
        map.insert(QStringLiteral("radius"), s);
        map.insert(QStringLiteral("ratio"), n / 960.0);
        worker = m_glass;
    } else if (filter == QLatin1String("newsprint")) {
        // The added 2 keeps the cells above zero at strength 0; n = 1440 with strength 50 gives (5
        // + 2) * 2 = 14.
        map.insert(QStringLiteral("cellWidth"), (s * 10.0 / 100.0 + 2.0) * n / 720.0);
        worker = m_newsprint;
    }
    if (!worker)
        return QImage();
    worker->setController(controller());
    region = worker->process(region, map, progressFrom, progressTo);

    // Trimmed after filtering, since the filter works on the full rectangle. Clear mode erases
    // whatever the brush colour, and the outer edge lies a pixel beyond the image so that
    // antialiasing softens only the ellipse's rim.
    if (ellipse && !region.isNull()) {
        QPainter painter(&region);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QRectF whole(0, 0, region.width(), region.height());
        QPainterPath outside;
        outside.addRect(whole.adjusted(-1, -1, 1, 1));
        QPainterPath inside;
        inside.addEllipse(whole);
        painter.drawPath(outside.subtracted(inside));
    }
    return region;
}
