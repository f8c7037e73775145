#include "editor/workers/FilterLensFlareWorker.h"

#include "common/shell/AppLog.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightRasterHelpers.h"
#include "editor/render/LightSceneRenderer.h"
#include "imageworker/ImageAllocation.h"
#include "imageworker/ThreadUtil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

FilterLensFlareWorker::FilterLensFlareWorker()
{
    m_cache.setElementFinisher(
        [this](const QImage& picture, const QVariantMap& attributes) { return finishElement(picture, attributes); });
}

FilterLensFlareWorker::~FilterLensFlareWorker() = default;

QImage FilterLensFlareWorker::finishElement(const QImage& picture, const QVariantMap& attributes)
{
    // The kernels run in bands on the controller's threads. A worker given none (a replay of the
    // recorded action by a bare worker) runs them on a one-thread controller of its own, so it
    // draws the softened elements the page showed.
    struct Borrowed {
        FilterWorker* worker;
        bool own;
        ~Borrowed()
        {
            if (own)
                worker->setController(nullptr);
        }
    } borrowed{this, controller() == nullptr};
    if (borrowed.own) {
        if (!m_ownController)
            m_ownController = std::make_unique<FilterWorkerController>(1);
        setController(m_ownController.get());
    }
    QImage current = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double softness = lightAttrReal(QStringLiteral("softness"), attributes, 0);
    if (attributes.value(QStringLiteral("type")).toString() == QLatin1String("singlepoly") && softness != 0) {
        // The radius goes as it is: the kernel rounds it, so 1.5 blurs by 2 and 0.4 copies.
        const double radius = qBound(-1e9, current.width() / 320.0 * softness * 0.25, 1e9);
        QImage result(current.size(), QImage::Format_ARGB32_Premultiplied);
        if (std::isfinite(radius) && !result.isNull()) {
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("LensBlur");
            request.setImages(current, result);
            runKernelRows(&request, {{QStringLiteral("radius"), radius}}, true, 0, 0);
            current = result;
        }
    }
    const double radius = current.width() * 0.5 * lightAttrReal(QStringLiteral("blurscale"), attributes, 1) / 960;
    if (radius > 0)
        current = softenElement(current, radius);
    return current;
}

QImage FilterLensFlareWorker::blurElement(const QImage& picture, double radius)
{
    QImage result = newWorkImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return picture;
    runBlurKernel(picture, result, radius, 0, 0);
    return result;
}

QImage FilterLensFlareWorker::softenElement(const QImage& picture, double radius)
{
    // An element is drawn on a plain ground (opaque black) and mostly shows it. The blur repeats
    // the edge pixels, so away from the lit pixels by more than its reach it gives the ground's
    // own blurred level: only the lit bounds and that reach are blurred, the rest is filled with
    // what a one-pixel picture of the ground blurs to.
    const QRgb ground = reinterpret_cast<const QRgb*>(picture.constScanLine(0))[0];
    const int reach = int(std::ceil(radius)) + 1;
    const QRect lit = boundsUnlike(picture, ground);
    const QRect area = lit.isEmpty() ? QRect() : lit.adjusted(-reach, -reach, reach, reach) & picture.rect();
    if (qint64(area.width()) * area.height() * 10 > qint64(picture.width()) * picture.height() * 9)
        return blurElement(picture, radius);
    QImage groundPixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    reinterpret_cast<QRgb*>(groundPixel.scanLine(0))[0] = ground;
    const QImage blurredPixel = blurElement(groundPixel, radius);
    const QRgb blurredGround = reinterpret_cast<const QRgb*>(blurredPixel.constScanLine(0))[0];
    QImage result = newWorkImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return picture;
    const QImage part = area.isEmpty() ? QImage() : blurElement(copyLightPixels(picture, area), radius);
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const int width = result.width();
    ThreadUtil::runBands(result.height(), [&](int start, int end) {
        for (int y = start; y < end; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
            if (y < area.top() || y > area.bottom()) {
                std::fill(line, line + width, blurredGround);
                continue;
            }
            std::fill(line, line + area.left(), blurredGround);
            std::memcpy(line + area.left(), part.constScanLine(y - area.top()), size_t(area.width()) * 4);
            std::fill(line + area.right() + 1, line + width, blurredGround);
        }
    });
    return result;
}

QImage FilterLensFlareWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    const QString path = parameters.value(QStringLiteral("path")).toString();
    if (path.isEmpty() || image.isNull())
        return image;
    if (m_dropTintCaches.exchange(false))
        m_cache.dropTintCaches();
    // A stored seed is outside input: it is held in the int range before converting, as the
    // renderer reads it (NaN reads as 0).
    const double storedSeed = std::round(lightValueReal(parameters.value(QStringLiteral("seed")), 0));
    const int seed = std::isnan(storedSeed) ? 0 : int(qBound(-2147483648.0, storedSeed, 2147483647.0));
    const bool tint = lightValueBool(parameters.value(QStringLiteral("tint")));
    const quint32 tintColor = quint32(parameters.value(QStringLiteral("tintcolor")).toLongLong());
    if (m_cache.update(path, image.size(), seed, tint, tintColor))
        m_preset = readLightPreset(path);
    const auto progress = [this, progressFrom, progressTo](int done, int total) {
        if (total > 0)
            setProgress(progressFrom + (progressTo - progressFrom) * done / total);
    };
    QElapsedTimer timer;
    timer.start();
    m_cache.clearTimings();
    QImage result = renderLightPreset(&m_cache, image, QFileInfo(path).absolutePath(), m_preset, parameters, progress);
    if (isTestingMode())
        drawLightTimings(&result, int(timer.elapsed()));
    setProgress(progressTo);
    return result;
}

void FilterLensFlareWorker::drawLightTimings(QImage* result, int totalMilliseconds) const
{
    QPainter painter(result);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(20, 20), QString::asprintf("total time : %dms", totalMilliseconds));
    int y = 44;
    for (const LightRenderCache::Timing& timing : m_cache.timings()) {
        painter.drawText(QPoint(20, y), timing.name);
        painter.drawText(QPoint(220, y), QString::asprintf("%03dx%03d ( %dms )", timing.size.width(),
                                                           timing.size.height(), timing.milliseconds));
        y += 24;
    }
}

void FilterLensFlareWorker::resetCache(const QVariant&)
{
    m_cache.reset();
    m_preset = LightPreset();
}

void FilterLensFlareWorker::dropTintCaches()
{
    m_cache.dropTintCaches();
}
