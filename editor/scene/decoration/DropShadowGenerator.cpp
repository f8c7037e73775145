/*
 * Renders a blurred, single-coloured shadow of a decorated image, either directly through the
 * static makeShadowImage or on a worker thread through generate. At most one job runs and one
 * waits; m_mutex guards the busy flag and the waiting job. Each finished job comes back to
 * onWorkerProcessed, which starts the waiting one or emits generated.
 */
#include "editor/scene/decoration/DropShadowGenerator.h"

#include "editor/core/WorkerThread.h"
#include "editor/filter/ImageUtil.h"

#include <QMutexLocker>
#include <QPainter>
#include <QThread>


namespace {
constexpr double MaxShadowSide = 65536.0;
// 2^28 pixels at 4 bytes each make 1 GiB per image, and makeShadowImage holds two of that size at
// once. A 65536x4096 shadow just passes.
constexpr qint64 MaxShadowPixels = qint64(1) << 28;
}

DropShadowGenerator::DropShadowGenerator(QObject* parent)
    : QObject(parent)
{
    // Arguments of a queued signal are copied through the meta-type system, which has to know
    // QPainterPath.
    qRegisterMetaType<QPainterPath>("QPainterPath");
    m_worker = new DropShadowGenerator_Worker;
    m_thread = WorkerThread::adopt(m_worker);
    connect(this, &DropShadowGenerator::finished, m_thread, &QThread::quit);
    connect(m_worker, &DropShadowGenerator_Worker::processed, this, &DropShadowGenerator::onWorkerProcessed);
    connect(this, &DropShadowGenerator::processRequested, m_worker, &DropShadowGenerator_Worker::process);
}

DropShadowGenerator::~DropShadowGenerator()
{
    WorkerThread::stop(m_thread, m_worker);
}

QImage DropShadowGenerator::makeShadowImage(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                                            const QPainterPath& clipPath, const QPainterPath& strokePath,
                                            const QBrush& strokeBrush)
{
    return DropShadowGenerator_Worker::makeShadowImage(rect, radius, color, image, clipPath, strokePath, strokeBrush);
}

QImage DropShadowGenerator_Worker::makeShadowImage(QRectF rect, int radius, QColor color, QImage image,
                                                   QPainterPath clipPath, QPainterPath strokePath, QBrush strokeBrush)
{
    if (image.isNull())
        return QImage();
    // Decoration maps come from files: a forged distance or blur must not ask for a shadow
    // larger than any picture the editor can hold.
    if (!(rect.width() <= MaxShadowSide && rect.height() <= MaxShadowSide))
        return QImage();
    // The side check comes first because a huge or NaN side can't be turned into an int size. The
    // product below needs 64 bits: 65536x65536 is 2^32.
    const QSize size = rect.toAlignedRect().size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > MaxShadowPixels)
        return QImage();
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    if (silhouette.isNull())
        return QImage();
    silhouette.fill(Qt::transparent);
    {
        QPainter p(&silhouette);
        // Moves the rectangle's corner to pixel 0,0: with left at -120, a 200 wide image drawn
        // from -100 lands on column 20.
        p.translate(-rect.left(), -rect.top());
        // The stroke is painted before the clip is set, since the clip belongs to the photo and
        // would cut off the stroke lying outside it.
        if (!strokePath.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(strokeBrush);
            p.drawPath(strokePath);
        }
        if (!clipPath.isEmpty())
            p.setClipPath(clipPath, Qt::IntersectClip);
        p.drawImage(QPointF(int(-image.width() / 2.0), int(-image.height() / 2.0)), image);
    }
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull())
        return QImage();
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        drawBlurredImage(&p, silhouette, float(radius));
        // SourceIn keeps the blur's alpha and replaces its colours; a half transparent colour
        // halves that alpha as well.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), color);
    }
    return shadow;
}

void DropShadowGenerator::generate(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                                  const QPainterPath& clipPath, const QPainterPath& strokePath,
                                  const QBrush& strokeBrush)
{
    QMutexLocker lock(&m_mutex);
    // A newer request overwrites the waiting one: if B and C arrive while A runs, B is never
    // rendered.
    if (m_busy) {
        m_pending = Job{rect, radius, color, image, clipPath, strokePath, strokeBrush};
        m_hasPending = true;
        return;
    }
    m_busy = true;
    m_hasPending = false;
    m_pending = Job();
    if (!m_thread->isRunning())
        m_thread->start(QThread::InheritPriority);
    // Emitted with m_mutex held, which relies on the worker living in another thread; called
    // directly, process would lead back into onWorkerProcessed and its lock.
    emit processRequested(rect, radius, color, image, clipPath, strokePath, strokeBrush);
}

bool DropShadowGenerator::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return m_busy;
}

void DropShadowGenerator::onWorkerProcessed(QImage image)
{
    QMutexLocker lock(&m_mutex);
    // The finished image is already out of date here, so it is dropped and m_busy stays true for
    // the next job.
    if (m_hasPending) {
        const Job job = m_pending;
        m_hasPending = false;
        m_pending = Job();
        emit processRequested(job.rect, job.radius, job.color, job.image, job.clipPath, job.strokePath,
                              job.strokeBrush);
        return;
    }
    m_busy = false;
    // Unlocked first so that a directly connected slot can call generate or isBusy without waiting
    // on this lock.
    lock.unlock();
    emit generated(image);
}

void DropShadowGenerator_Worker::process(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                               QPainterPath strokePath, QBrush strokeBrush)
{
    // A refused shadow is sent too, as a null image; without the signal m_busy would never clear.
    emit processed(makeShadowImage(rect, radius, color, image, clipPath, strokePath, strokeBrush));
}
