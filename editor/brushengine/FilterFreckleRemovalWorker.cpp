/*
 * Narrows a brushed mask down to its dark pixels and hands that to the patch inpainter. process
 * crops the stroke's rectangle, thresholds the crop, optionally erodes the result, then clears
 * from a private copy of the mask the pixels the threshold left bright. What remains is the hole
 * to fill. With the view requested, a marked-up copy of the photo comes back and no inpainting
 * runs. The helper workers live as long as this object and hold its controller only while they
 * run.
 */
#include "editor/brushengine/FilterFreckleRemovalWorker.h"

#include "editor/workers/FilterSimpleWorker.h"
#include "editor/brushengine/FilterInpaintWorker.h"
#include "editor/workers/FilterThresholdWorker.h"

#include <algorithm>

FilterFreckleRemovalWorker::FilterFreckleRemovalWorker()
    : m_inpaint(new FilterInpaintWorker)
    , m_threshold(new FilterThresholdWorker)
    , m_erode(new FilterSimpleWorker(QStringLiteral("Erode")))
{
}

FilterFreckleRemovalWorker::~FilterFreckleRemovalWorker()
{
    // The header only forward-declares these classes, so the owned pointers have to be deleted
    // here, where the types are complete.
    delete m_inpaint;
    delete m_threshold;
    delete m_erode;
}

QVariantMap FilterFreckleRemovalWorker::thresholdParameters(int detail, const QSize& photo, const QRect& stroke)
{
    // The radius grows as the stroke gets smaller relative to the photo: a 4000x3000 photo with a
    // 300x200 stroke gives s = 3000 / 200 = 15, so radius 30 at detail 2, 750 at detail 0 and 150
    // otherwise. The lower bound of 1 avoids dividing by zero for an empty stroke.
    const double s = double(std::min(photo.width(), photo.height())) /
                     double(std::max(1, std::min(stroke.width(), stroke.height())));
    double radius = s * 10;
    int delta = 3;
    if (detail == 2) {
        radius = s * 2;
        delta = 1;
    } else if (detail == 0) {
        radius = s * 50;
    }
    return {{QStringLiteral("adaptive"), true}, {QStringLiteral("radius"), radius}, {QStringLiteral("delta"), delta}};
}

QImage FilterFreckleRemovalWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                           int progressTo)
{
    const QVariant rectValue = parameters.value(QStringLiteral("srcRect"));
    // Clipping keeps the rows and columns computed from srcRect below inside both the photo and
    // the mask.
    const QRect srcRect = rectValue.toRect() & source.rect();
    const bool viewThreshold = parameters.value(QStringLiteral("viewThreshold")).toBool();
    const auto* mask = static_cast<const QImage*>(parameters.value(QStringLiteral("maskImage")).value<void*>());
    // Nothing brushed inside the photo, or a mask that is not the photo's: nothing to find.
    if (srcRect.isEmpty() || !mask || mask->size() != source.size() || mask->depth() != 8)
        return source.copy();
    const QImage crop = source.copy(srcRect);
    const int detail = parameters.value(QStringLiteral("detail")).toInt();
    const bool erode = parameters.value(QStringLiteral("erode")).toBool();

    // The threshold worker keys its grey stage by size only: each stroke brings other pixels.
    m_threshold->resetCache(QVariant());
    m_threshold->setController(controller());
    QImage spots = m_threshold->process(crop, thresholdParameters(detail, source.size(), srcRect), progressFrom,
                                        progressTo);
    m_threshold->setController(nullptr);
    if (erode) {
        m_erode->setController(controller());
        spots = m_erode->process(spots, {{QStringLiteral("kernelSize"), 2}}, progressFrom, progressTo);
        m_erode->setController(nullptr);
    }
    // The loops below pair spot (j, i) with photo pixel (left + j, top + i), so a map of another
    // size cannot be used.
    if (spots.size() != crop.size())
        return source.copy();
    if (spots.format() != QImage::Format_ARGB32 && spots.format() != QImage::Format_ARGB32_Premultiplied &&
        spots.format() != QImage::Format_RGB32)
        spots = spots.convertToFormat(QImage::Format_ARGB32);

    // A deep copy, because clearing pixels must not reach the caller's mask.
    QImage reduced = mask->copy();
    if (viewThreshold) {
        QImage view = source.copy();
        for (int i = 0; i < spots.height(); ++i) {
            const auto* spot = reinterpret_cast<const QRgb*>(spots.constScanLine(i));
            const int y = srcRect.top() + i;
            uchar* m = reduced.scanLine(y);
            auto* out = reinterpret_cast<QRgb*>(view.scanLine(y));
            for (int j = 0; j < spots.width(); ++j) {
                const int x = srcRect.left() + j;
                if (m[x] != 0 && qRed(spot[j]) != 0)
                    m[x] = 0;
                else
                    out[x] = qRgba(255, 0, 0, 255);
            }
        }
        return view;
    }
    bool changed = false;
    for (int i = 0; i < spots.height(); ++i) {
        const auto* spot = reinterpret_cast<const QRgb*>(spots.constScanLine(i));
        uchar* m = reduced.scanLine(srcRect.top() + i);
        for (int j = 0; j < spots.width(); ++j) {
            const int x = srcRect.left() + j;
            if (m[x] != 0 && qRed(spot[j]) != 0) {
                m[x] = 0;
                changed = true;
            }
        }
    }
    if (!changed)
        return source.copy();
    // The map carries the address of the local reduced mask, so it must not outlive this function.
    // With antialias off the hole gets no rim: it is exactly the reduced mask.
    const QVariantMap map{
            {QStringLiteral("srcRect"), rectValue},
            {QStringLiteral("maskImage"), QVariant::fromValue(static_cast<void*>(&reduced))},
            {QStringLiteral("scale"), 0},
            {QStringLiteral("antialias"), false},
            {QStringLiteral("type"), 2},
    };
    m_inpaint->setController(controller());
    const QImage result = m_inpaint->process(source, map, progressFrom, progressTo);
    m_inpaint->setController(nullptr);
    return result.isNull() ? source.copy() : result;
}
