/*
 * Keeps the queue and the cache on the loader's own thread and passes single requests to a worker
 * on another. A request travels from load through sendNext and the requested signal to the worker,
 * whose result comes back to onLoaded, which caches it and sends the next. Both signals cross
 * threads as queued events, so the lists need no lock.
 */
#include "common/widgets/CoImageLoader.h"

#include "common/widgets/CoImageLoaderWorker.h"

#include <QThread>

CoImageLoader::CoImageLoader(QObject* parent) : QObject(parent)
{
    m_thread = new QThread;
    m_worker = new CoImageLoaderWorker;
    m_worker->moveToThread(m_thread);
    // Deferred deletion lets the worker be destroyed on its own thread as that thread ends.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &CoImageLoaderWorker::loaded, this, &CoImageLoader::onLoaded);
    connect(this, &CoImageLoader::requested, m_worker, &CoImageLoaderWorker::process);
}

CoImageLoader::~CoImageLoader()
{
    if (m_thread->isRunning()) {
        // A decode already running is finished first, so wait() can block for that long.
        m_thread->quit();
        m_thread->wait();
    } else {
        // A thread that never ran delivers no finished(), so the worker goes here.
        delete m_worker;
    }
    delete m_thread;
}

void CoImageLoader::setLimit(int limit)
{
    m_limit = limit;
}

void CoImageLoader::setDelegate(CoImageLoaderDelegate* delegate)
{
    // A direct call, not a queued one, so the worker must not be decoding at this moment.
    m_worker->setDelegate(delegate);
}

QImage CoImageLoader::load(const QString& path, const QSize& size, int aspectMode, bool request)
{
    if (path.isEmpty() || size.isEmpty())
        return QImage();

    for (int i = 0; i < m_cache.size(); ++i) {
        const Entry& e = m_cache.at(i);
        if (e.path == path && e.size == size && e.aspectMode == aspectMode) {
            // Moving a hit to the front makes the tail the least recently used. The move shifts
            // elements, so e must not be read after it. A failed load is cached as a null image
            // and is not tried again while it stays here.
            if (i > 0)
                m_cache.move(i, 0);
            return m_cache.first().image;
        }
    }
    if (!request)
        return QImage();

    if (m_inFlight.path == path && m_inFlight.size == size && m_inFlight.aspectMode == aspectMode)
        return QImage();

    for (int i = 0; i < m_queue.size(); ++i) {
        // Matched by path alone: if 50 x 50 is waiting and 100 x 100 is asked for, just the latter
        // is loaded.
        if (m_queue.at(i).path == path) {
            m_queue[i].size = size;
            m_queue[i].aspectMode = aspectMode;
            m_queue.move(i, 0);
            return QImage();
        }
    }

    m_queue.prepend(Request{path, size, aspectMode});
    if (m_limit > 0) {
        // The oldest requests are dropped without a signal: with limit 2, adding c to b, a leaves
        // c, b.
        while (m_queue.size() > m_limit)
            m_queue.removeLast();
    }
    if (!m_thread->isRunning())
        m_thread->start(QThread::InheritPriority);
    // An empty path marks the worker as idle, which works because load rejects empty paths.
    if (m_inFlight.path.isEmpty())
        sendNext();
    return QImage();
}

void CoImageLoader::sendNext()
{
    if (m_queue.isEmpty())
        return;
    m_inFlight = m_queue.takeFirst();
    emit requested(m_inFlight.path, m_inFlight.size, m_inFlight.aspectMode);
}

void CoImageLoader::onLoaded(QString path, QImage image, QSize reqSize, int aspectMode)
{
    m_inFlight = Request();
    // Cached before loaded is emitted, so a receiver that asks again finds the image.
    m_cache.prepend(Entry{path, image, reqSize, aspectMode});
    if (m_limit > 0) {
        while (m_cache.size() > m_limit)
            m_cache.removeLast();
    }
    emit loaded(path);
    sendNext();
}
