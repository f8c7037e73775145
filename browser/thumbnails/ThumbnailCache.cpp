/*
 * Pictures are handed out from memory at once or queued for a background load that announces its
 * result by signal. image() either returns an entry or puts a request at the front of the queue
 * and starts or wakes run(), which scales the stored thumbnail, passes it to insert() and emits
 * cached(). Both lists keep the newest at the front and drop from the back when their pixel total
 * passes kLimit. One mutex guards the lists and their totals.
 */
#include "browser/thumbnails/ThumbnailCache.h"
#include "image/Image.h"

#include "browser/thumbnails/ThumbnailDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImageReader>
#include <QMutexLocker>

ThumbnailCache* ThumbnailCache::instance()
{
    static ThumbnailCache* object = nullptr;
    static QMutex creation;
    QMutexLocker locker(&creation);
    if (!object)
        object = new ThumbnailCache(QCoreApplication::instance());
    return object;
}

ThumbnailCache::ThumbnailCache(QObject* parent, ThumbnailDatabase* database)
    : QThread(parent), m_database(database ? database : ThumbnailDatabase::instance())
{
}

// The flag is set under the mutex, so run() either sees it before it sleeps or is woken. The lock
// is released before wait(), because run() needs it to leave its loop.
ThumbnailCache::~ThumbnailCache()
{
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_condition.wakeAll();
    }
    wait();
}

// Keeps proportions and never enlarges. A 1600x800 source in a 400x400 box gives factors 0.25 and
// 0.5: fitted it becomes 400x200, filled 800x400. Fractions are cut off, so a very thin source can
// end with a side of 0.
QSize ThumbnailCache::fitSize(const QSize& source, const QSize& box, bool fill)
{
    if (source.width() <= 0 || source.height() <= 0)
        return QSize(0, 0);
    const double rw = double(box.width()) / source.width();
    const double rh = double(box.height()) / source.height();
    double s = fill ? qMax(rw, rh) : qMin(rw, rh);
    if (s > 1.0)
        s = 1.0;
    return QSize(int(source.width() * s), int(source.height() * s));
}

QImage ThumbnailCache::image(qint64 imageId, const QString& filePath, const QSize& box, bool fill, bool load)
{
    QMutexLocker locker(&m_mutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (imageId < 0)
        return QImage();
    for (int i = 0; i < m_images.size(); ++i) {
        if (m_images[i].id != imageId)
            continue;
        Entry& e = m_images[i];
        // An entry made for another box still serves if it is large enough, so the result may
        // exceed the box. With a 1600x800 source cached at 400x200, a 200x200 box needs 200x100
        // and reuses it, while 800x800 needs 800x400 and drops it.
        if (e.box != box || e.fill != fill) {
            const QSize target = fitSize(e.sourceSize, box, fill);
            if (e.image.width() < target.width() || e.image.height() < target.height()) {
                m_cachedPixels -= pixels(e.image.size());
                m_images.removeAt(i);
                break;
            }
        }
        m_images.move(i, 0);
        return m_images.first().image;
    }
    if (!load)
        return QImage();
    for (int i = 0; i < m_requests.size(); ++i) {
        if (m_requests[i].id != imageId)
            continue;
        Request& r = m_requests[i];
        // The old box must leave the total before it is overwritten, or the total would drift from
        // the queue.
        m_requestedPixels -= pixels(r.box);
        r.box = box;
        r.fill = fill;
        r.time = now;
        m_requestedPixels += pixels(box);
        m_requests.move(i, 0);
        return QImage();
    }
    m_requests.prepend(Request{imageId, filePath, box, fill, now});
    m_requestedPixels += pixels(box);
    // run() takes from the front, so the requests given up here are the ones asked for longest
    // ago.
    while (m_requestedPixels > kLimit && !m_requests.isEmpty()) {
        m_requestedPixels -= pixels(m_requests.last().box);
        m_requests.removeLast();
    }
    if (isRunning()) {
        m_wake = true;
        m_condition.wakeAll();
    } else {
        start();
    }
    return QImage();
}

void ThumbnailCache::insert(qint64 imageId, const QSize& sourceSize, const QSize& box, bool fill,
                            const QImage& image)
{
    QMutexLocker locker(&m_mutex);
    m_images.prepend(Entry{imageId, sourceSize, box, fill, image});
    m_cachedPixels += pixels(image.size());
    while (m_cachedPixels > kLimit && !m_images.isEmpty()) {
        m_cachedPixels -= pixels(m_images.last().image.size());
        m_images.removeLast();
    }
}

void ThumbnailCache::remove(qint64 imageId)
{
    if (imageId < 0)
        return;
    QMutexLocker locker(&m_mutex);
    // insert() does not replace an older entry of the same id, so the search goes on after a
    // match. Walking backwards keeps the remaining indexes valid after a removal.
    for (int i = m_images.size() - 1; i >= 0; --i) {
        if (m_images[i].id == imageId) {
            m_cachedPixels -= pixels(m_images[i].image.size());
            m_images.removeAt(i);
        }
    }
}

int ThumbnailCache::requestCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests.size();
}

int ThumbnailCache::entryCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_images.size();
}

qint64 ThumbnailCache::firstRequestId() const
{
    QMutexLocker locker(&m_mutex);
    // image() queues no negative id, so -1 can only mean an empty queue.
    return m_requests.isEmpty() ? -1 : m_requests.first().id;
}

void ThumbnailCache::run()
{
    for (;;) {
        Request request{-1, QString(), QSize(), false, 0};
        bool taken = false;
        {
            QMutexLocker locker(&m_mutex);
            if (!m_requests.isEmpty()) {
                request = m_requests.takeFirst();
                m_requestedPixels -= pixels(request.box);
                taken = true;
            }
            if (m_quit)
                return;
            if (!taken) {
                if (!m_quit && !m_wake)
                    m_condition.wait(&m_mutex);
                m_wake = false;
                if (m_quit)
                    return;
                continue;
            }
        }
        // Loading and scaling run without the mutex, so callers of image() do not wait for a
        // decode.
        const QString file = m_database->thumbnailPath(request.id);
        // A missing file loads as nothing.
        QImage picture = IMG::loadImage(file);
        if (picture.isNull())
            continue;
        const QSize source = picture.size();
        const QSize target = fitSize(source, request.box, request.fill);
        if (target != source && !target.isEmpty())
            picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Stored before the signal, so that a receiver calling image() can find the entry.
        insert(request.id, source, request.box, request.fill, picture);
        emit cached(request.id, request.filePath);
    }
}
