#include "scene/decoration/DropShadowGenerator.h"

#include <QMutexLocker>
#include <QPainter>
#include <QThread>

QT_BEGIN_NAMESPACE
extern Q_WIDGETS_EXPORT void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality,
                                          bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace {
constexpr double MaxShadowSide = 65536.0;
constexpr qint64 MaxShadowPixels = qint64(1) << 28;
}

DropShadowGenerator::DropShadowGenerator(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<QPainterPath>("QPainterPath");
    m_thread = new QThread;
    auto* worker = new DropShadowWorker;
    m_worker = worker;
    worker->moveToThread(m_thread);
    connect(this, &DropShadowGenerator::finished, m_thread, &QThread::quit);
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &DropShadowWorker::processed, this, &DropShadowGenerator::onWorkerProcessed);
    connect(this, &DropShadowGenerator::processRequested, worker, &DropShadowWorker::process, Qt::QueuedConnection);
}

DropShadowGenerator::~DropShadowGenerator()
{
    if (m_thread->isRunning()) {
        emit finished();
        m_thread->wait();
    } else {
        delete m_worker;
    }
    delete m_thread;
}

QImage DropShadowGenerator::generate(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                                     const QPainterPath& clipPath, const QPainterPath& strokePath,
                                     const QBrush& strokeBrush)
{
    if (image.isNull())
        return QImage();
    // Decoration maps come from files: a forged distance or blur must not ask for a shadow
    // larger than any picture the editor can hold.
    if (!(rect.width() <= MaxShadowSide && rect.height() <= MaxShadowSide))
        return QImage();
    const QSize size = rect.toAlignedRect().size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > MaxShadowPixels)
        return QImage();
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    if (silhouette.isNull())
        return QImage();
    silhouette.fill(Qt::transparent);
    {
        QPainter p(&silhouette);
        p.translate(-rect.left(), -rect.top());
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
        if (radius > 0)
            qt_blurImage(&p, silhouette, radius, false, true);
        else
            p.drawImage(0, 0, silhouette);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), color);
    }
    return shadow;
}

void DropShadowGenerator::request(const QRectF& rect, int radius, const QColor& color, const QImage& image,
                                  const QPainterPath& clipPath, const QPainterPath& strokePath,
                                  const QBrush& strokeBrush)
{
    QMutexLocker lock(&m_mutex);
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
    if (m_hasPending) {
        const Job job = m_pending;
        m_hasPending = false;
        m_pending = Job();
        emit processRequested(job.rect, job.radius, job.color, job.image, job.clipPath, job.strokePath,
                              job.strokeBrush);
        return;
    }
    m_busy = false;
    lock.unlock();
    emit generated(image);
}

void DropShadowWorker::process(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                               QPainterPath strokePath, QBrush strokeBrush)
{
    emit processed(DropShadowGenerator::generate(rect, radius, color, image, clipPath, strokePath, strokeBrush));
}
