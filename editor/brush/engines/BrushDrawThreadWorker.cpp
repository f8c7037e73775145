/*
 * Does the parallel part of a stroke on the band threads. Each controller receives the same
 * dispatch, picks the band request at its own thread index, has it drawn or its run images built,
 * and leaves the reply and patch in its slot. It then reports to the owner, which merges the patch
 * into the shared destination. Drawing touches only the band's own patch, while the run images go
 * into one map shared by the bands.
 */
#include "editor/brush/engines/BrushDrawThreadWorker.h"

#include "editor/brush/engines/BrushDrawContext.h"
#include "editor/brush/engines/BrushDrawMask.h"
#include "editor/brush/engines/BrushDrawWorker.h"

#include <QMutexLocker>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// Objects travel through the request maps as plain void pointers. A missing key gives null, but
// the type is not checked, so T must be exactly what the sender stored.
template <typename T>
T* pointer(const QVariant& v)
{
    return static_cast<T*>(v.value<void*>());
}

// Limits a coordinate far outside the picture before it becomes an int.
double bounded(double v, double extent)
{
    return std::max(-2.0, std::min(extent + 2.0, v));
}

} // namespace

BrushDrawThreadWorker::BrushDrawThreadWorker(BrushDrawWorker* owner)
    : m_owner(owner)
{
}

QVariantMap BrushDrawThreadWorker::drawBand(const QVariantMap& request, QImage* patch)
{
    QVariantMap reply;
    // The owner's merge reads cmd and dstImage back from the reply. On an early return the patch
    // stays null, so there is nothing to draw.
    reply.insert(QStringLiteral("dstImage"), request.value(QStringLiteral("dstImage")));
    reply.insert(QStringLiteral("context"), request.value(QStringLiteral("context")));
    reply.insert(QStringLiteral("cmd"), request.value(QStringLiteral("cmd")));
    BrushDrawContext* ctx = pointer<BrushDrawContext>(request.value(QStringLiteral("context")));
    const QImage* result = pointer<QImage>(request.value(QStringLiteral("resultImage")));
    *patch = QImage();
    if (!ctx || !result || m_owner->isCancelRequested())
        return reply;
    const QVariantList dabs = request.value(QStringLiteral("pointList")).toList();
    const QVariantMap fast = request.value(QStringLiteral("fastImages")).toMap();
    const int start = std::max(0, request.value(QStringLiteral("startN")).toInt());
    const int end = std::min(dabs.size(), request.value(QStringLiteral("endN")).toInt());
    QRectF bounds;
    QVector<QRectF> rects;
    rects.reserve(std::max(0, end - start));
    for (int i = start; i < end; ++i) {
        // The rectangles are kept for the drawing pass, where dab i is found at i - start.
        rects.append(ctx->dabRect(dabs[i].toMap(), fast));
        bounds |= rects.last();
    }
    const QRect imageRect = result->rect();
    QRect band;
    if (!bounds.isEmpty()) {
        const double l = bounded(std::trunc(bounds.left()), imageRect.width());
        const double t = bounded(std::trunc(bounds.top()), imageRect.height());
        // Left 10.2 and width 20.6 give l = 10 and r = 10 + 22 = 32. Limiting comes before the int
        // conversion, and the intersection then trims the margin of 2 off again.
        const double r = bounded(std::trunc(bounds.left()) + std::trunc(bounds.width() + 1.5), imageRect.width());
        const double b = bounded(std::trunc(bounds.top()) + std::trunc(bounds.height() + 1.5), imageRect.height());
        band = QRect(int(l), int(t), int(r - l), int(b - t)) & imageRect;
    }
    reply.insert(QStringLiteral("topLeft"), band.topLeft());
    const bool coverage = ctx->mask()->coverageOnly();
    if (!band.isEmpty()) {
        // Coverage is gathered in the alpha of a 32-bit patch, where the painter's turned and
        // scaled draws are fastest, and turned into 8-bit coverage or colour once per band.
        *patch = QImage(band.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, and the dabs blend over what is there.
        patch->fill(0);
        QPainter painter(patch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF image(imageRect);
        BrushDrawContext::TintCache tints;
        for (int i = start; i < end; ++i) {
            if (rects.at(i - start).intersects(image))
                ctx->drawDab(&painter, dabs[i].toMap(), band.topLeft(), fast, &tints);
            if (m_owner->isCancelRequested())
                break;
        }
    }
    if (coverage && !patch->isNull()) {
        if (ctx->parameters().paintMode())
            *patch = BrushDrawContext::colourise(*patch, ctx->parameters().color);
        else
            *patch = patch->convertToFormat(QImage::Format_Alpha8);
    }
    reply.insert(QStringLiteral("updateRect"), band);
    return reply;
}

void BrushDrawThreadWorker::makeMaskBand(const QVariantMap& request)
{
    BrushDrawContext* ctx = pointer<BrushDrawContext>(request.value(QStringLiteral("context")));
    QVariantMap* fast = pointer<QVariantMap>(request.value(QStringLiteral("fastImages")));
    if (!ctx || !fast || m_owner->isCancelRequested())
        return;
    const QVariantList list = request.value(QStringLiteral("maskList")).toList();
    const int end = std::min(list.size(), request.value(QStringLiteral("endN")).toInt());
    for (int i = std::max(0, request.value(QStringLiteral("startN")).toInt()); i < end; ++i) {
        const QVariantMap m = list[i].toMap();
        const QVariantList images = ctx->mask()->buildRunImages(
            m.value(QStringLiteral("direction")).toPointF(), m.value(QStringLiteral("interval")).toDouble(), m.value(QStringLiteral("level")).toInt());
        // The lock covers just the insert into the shared map; the costly image building above
        // runs in parallel across the bands.
        QMutexLocker lock(&ctx->contextLock());
        fast->insert(m.value(QStringLiteral("indexStr")).toString(), images);
    }
}

BrushDrawThreadWorkerController::BrushDrawThreadWorkerController(int threadIndex, BrushDrawWorker* owner,
                                                                 BrushDrawThreadSlot* slot)
    : m_threadIndex(threadIndex)
    , m_owner(owner)
    , m_threadWorker(new BrushDrawThreadWorker(owner))
    , m_slot(slot)
{
}

BrushDrawThreadWorkerController::~BrushDrawThreadWorkerController()
{
    delete m_threadWorker;
}

void BrushDrawThreadWorkerController::runWorker(BrushDrawThreadWorkerReq* request)
{
    // A controller without a band skips the work but still reports below, since the owner waits
    // for every slot. With 3 bands on 8 threads, indices 3 to 7 do nothing but report.
    if (m_threadIndex < request->activeCount) {
        const QVariantMap& band = request->bandRequests[m_threadIndex];
        const QString cmd = band.value(QStringLiteral("cmd")).toString();
        QVariantMap reply;
        if (cmd == QLatin1String("Draw"))
            reply = m_threadWorker->drawBand(band, &m_slot->patch);
        else if (cmd == QLatin1String("MakeMask"))
            m_threadWorker->makeMaskBand(band);
        // Stored before the report, because the owner may merge the slot during that call.
        // MakeMask leaves the reply empty, which tells the merge that there is nothing to draw.
        m_slot->reply = reply;
    }
    m_owner->onThreadWorkerFinished(m_threadIndex);
}
