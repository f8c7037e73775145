/*
 * Runs a queue of decode requests on one worker thread and reports outcomes by signal. load()
 * appends a request and starts or wakes the thread; run() decodes the head through produce(),
 * converts the pixels if asked, then removes the request and emits the result outside the lock.
 * m_mutex guards the queue and m_pending, while the atomic cancel and stop flags are also read
 * without it. While the thread lives only run() removes requests, which keeps the head's flag
 * valid during its decode.
 */
#include "image/Loader.h"

#include "image/DecodeControl.h"
#include "image/ImageFormat.h"
#include "image/ImageRoutes.h"
#include "image/MediaFormat.h"
#include "image/PictureConversion.h"

#include <QMutexLocker>

namespace IMG {

QImage ThumbnailHandler::thumbnail(const QString& path, QSize* fullSize)
{
    if (!routes().rawThumbnail)
        return QImage();
    return routes().rawThumbnail(path, m_maxPixels, nullptr, fullSize, nullptr, nullptr);
}

QImage ThumbnailHandler::videoThumbnail(const QString& path, QSize* frameSize, qint64* durationMs)
{
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return IMG::videoThumbnail(path, m_maxPixels, frameSize, durationMs);
}

QImage ThumbnailHandler::audioThumbnail(const QString&, qint64*, bool* found)
{
    if (found)
        *found = false;
    return QImage();
}

namespace {

// The picture in the format asked for, without a second full copy where the two formats' pixels
// are the same size (the image value lets go of its copy first, so the only one is converted),
// and given up between bands once the request is cancelled. False when it was.
bool convertAsAsked(Image& result, QImage::Format format, const std::atomic<bool>* cancel)
{
    QImage picture = result.image();
    if (picture.format() == format)
        return true;
    result.setImage(QImage());
    if (!convertPicture(picture, format, [cancel]() { return cancel->load(); }))
        return false;
    // The picture stored here can be null: convertPicture also returns true when there is no room
    // for the converted one.
    result.setImage(picture);
    return true;
}

} // namespace

Loader::Loader(QObject* parent) : QThread(parent)
{
    // Queued connections to receivers in other threads need the type registered to carry an Image
    // in loaded().
    qRegisterMetaType<IMG::Image>("IMG::Image");
}

Loader::~Loader()
{
    {
        QMutexLocker lock(&m_mutex);
        for (Request* r : qAsConst(m_queue))
            r->cancelled = true;
        m_stopping = true;
        m_condition.wakeOne();
    }
    // The flags set above let a running decode stop early. The wait must come before the deletes,
    // because run() may still read the head's cancel flag through a pointer into its request.
    wait();
    qDeleteAll(m_queue);
    m_queue.clear();
}

void Loader::load(const QString& path, const QSize& size, int format, int options)
{
    QMutexLocker lock(&m_mutex);
    // The head may be decoding right now, so it is not merged with.
    for (int i = 1; i < m_queue.size(); ++i) {
        if (m_queue[i]->path == path) {
            // A waiting request is revived in its place and keeps the size, format and options it
            // was queued with; the path alone decides the match.
            m_queue[i]->cancelled = false;
            if (isRunning()) {
                m_pending = true;
                m_condition.wakeOne();
            } else {
                start(QThread::InheritPriority);
            }
            return;
        }
    }
    auto* r = new Request;
    r->path = path;
    r->size = size;
    r->format = format;
    r->options = options;
    m_queue.append(r);
    if (isRunning()) {
        m_pending = true;
        m_condition.wakeOne();
    } else {
        start(QThread::InheritPriority);
    }
}

void Loader::cancel(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // Only flags are set here. run() deletes a cancelled request once it reaches the head; while
    // it waits further back, load() can still revive it.
    for (Request* r : qAsConst(m_queue)) {
        if (r->path == path)
            r->cancelled = true;
    }
}

void Loader::cancelAll()
{
    QMutexLocker lock(&m_mutex);
    for (Request* r : qAsConst(m_queue))
        r->cancelled = true;
}

Image Loader::produce(const Request& request)
{
    Image result;
    const bool probed = (request.options & Image::ProbeRaw) && routes().probeRaw
        && routes().probeRaw(request.path);
    // Video and audio names are tested first, so they win over a successful raw probe. A video
    // without the thumbnail option or a handler yields an empty Image, which still counts as a
    // finished load.
    if (isVideoFile(request.path)) {
        if ((request.options & Image::VideoThumbnail) && m_handler) {
            QSize frameSize;
            qint64 duration = 0;
            const QImage picture = m_handler->videoThumbnail(request.path, &frameSize, &duration);
            result.setFromImage(picture, frameSize);
            result.setDuration(duration);
        }
    } else if (isAudioFile(request.path)) {
        if ((request.options & Image::AudioThumbnail) && m_handler) {
            qint64 value = 0;
            bool found = false;
            const QImage picture = m_handler->audioThumbnail(request.path, &value, &found);
            result.setFromImage(picture, QSize(0, 0));
        }
    } else if (probed || isRawFile(request.path)) {
        if (request.options & Image::RawThumbnail) {
            if (m_handler) {
                QSize fullSize;
                const QImage picture = m_handler->thumbnail(request.path, &fullSize);
                result.setFromImage(picture, fullSize);
            }
        } else {
            result.load(request.path, request.size, request.options);
        }
    } else {
        result.load(request.path, request.size, request.options);
    }
    return result;
}

void Loader::run()
{
    if (m_stopping)
        return;
    for (;;) {
        Request copy;
        const std::atomic<bool>* cancel = nullptr;
        bool haveWork = false;
        QStringList dropped;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_queue.isEmpty() && m_queue.first()->cancelled) {
                dropped << m_queue.first()->path;
                delete m_queue.takeFirst();
            }
            if (!m_queue.isEmpty()) {
                const Request* head = m_queue.first();
                // Copied field by field because the atomic flag makes Request non-copyable; the
                // decode then works on the copy without the lock.
                copy.path = head->path;
                copy.image = head->image;
                copy.size = head->size;
                copy.format = head->format;
                copy.options = head->options;
                // The head stays queued, and so alive, until its decode has ended.
                cancel = &head->cancelled;
                haveWork = true;
            }
        }

        // Emitted after the lock is released, so a directly connected slot may call load() or
        // cancel() without deadlocking.
        for (const QString& path : qAsConst(dropped))
            emit decodeCancelled(path, QStringLiteral("image/cancelled"));
        if (haveWork) {
            if (m_stopping)
                return;
            Image result;
            QString reason;
            {
                const DecodeControl::Scope scope(cancel);
                result = produce(copy);
                if (const char* why = DecodeControl::stopReason())
                    reason = QString::fromLatin1(why);
            }
            if (m_stopping)
                return;
            // Format 0 is QImage::Format_Invalid and leaves the picture as decoded.
            if (copy.format != 0 && !result.isNull() && !cancel->load() &&
                !convertAsAsked(result, QImage::Format(copy.format), cancel)) {
                result = Image();
                if (reason.isEmpty())
                    reason = QStringLiteral("image/cancelled");
            }
            if (m_stopping)
                return;
            bool cancelled = true;
            {
                QMutexLocker lock(&m_mutex);
                if (!m_queue.isEmpty()) {
                    Request* head = m_queue.takeFirst();
                    // Read again under the lock, so a cancel that came after the decode ended
                    // still wins over loaded().
                    cancelled = head->cancelled;
                    delete head;
                }
            }
            if (cancelled)
                emit decodeCancelled(copy.path, reason);
            else
                emit loaded(copy.path, result, result.fullSize());
            continue;
        }

        QMutexLocker lock(&m_mutex);
        // m_pending covers a load() that falls between the queue check above and this lock: its
        // wakeOne() finds nobody waiting, but the flag sends the loop back to the queue instead of
        // to sleep.
        if (!m_stopping && !m_pending)
            m_condition.wait(&m_mutex);
        m_pending = false;
        if (m_stopping)
            return;
    }
}

} // namespace IMG
