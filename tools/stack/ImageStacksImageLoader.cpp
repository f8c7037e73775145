/*
 * Loads images one at a time on a worker thread and serves them from a most-recently-used cache. A
 * miss in image() puts the path at the front of the queue, takeNext() hands it to the worker, and
 * onLoaded() caches the result and starts the next. A non-empty m_loading marks the decode in
 * flight.
 */
#include "tools/stack/ImageStacksImageLoader.h"

#include "image/Image.h"

#include <QThread>

void ImageStacksImageLoaderWorker::process(QString path)
{
    // No size limit: the merge works on the full frames. A file that cannot be decoded
    // arrives as a null image.
    IMG::Image decoded;
    decoded.load(path, QSize(), 0u, 0);
    emit loaded(path, decoded.image());
}

ImageStacksImageLoader::ImageStacksImageLoader(int capacity, QObject* parent)
    : QObject(parent), m_capacity(capacity)
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("ImageStacksImageLoader"));
    // No parent, because moveToThread refuses an object that has one.
    m_worker = new Worker;
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &ImageStacksImageLoader::requested, m_worker, &Worker::process, Qt::QueuedConnection);
    connect(m_worker, &Worker::loaded, this, &ImageStacksImageLoader::onLoaded, Qt::QueuedConnection);
}

ImageStacksImageLoader::~ImageStacksImageLoader()
{
    disconnect(m_worker, nullptr, this, nullptr);
    if (m_thread->isRunning()) {
        m_thread->quit();
        // Blocks until a running decode ends; the thread object is a child and must not be
        // destroyed while running.
        m_thread->wait();
    } else {
        // A thread that never started emits no finished signal, so deleteLater would never run.
        delete m_worker;
    }
}

QStringList ImageStacksImageLoader::cachedPaths() const
{
    QStringList paths;
    for (const auto& entry : m_cache)
        paths.append(entry.first);
    return paths;
}

QImage ImageStacksImageLoader::image(const QString& path, bool request)
{
    if (path.isEmpty())
        return QImage();
    for (int i = 0; i < m_cache.size(); ++i) {
        if (m_cache.at(i).first == path) {
            m_cache.move(i, 0);
            return m_cache.first().second;
        }
    }
    if (request && path != m_loading) {
        const int queued = m_queue.indexOf(path);
        if (queued >= 0) {
            m_queue.move(queued, 0);
        } else {
            m_queue.prepend(path);
            if (m_capacity > 0) {
                // With capacity 2 and queue b, a, requesting c leaves c, b; the oldest request is
                // dropped.
                while (m_queue.size() > m_capacity)
                    m_queue.removeLast();
            }
        }
        if (!m_thread->isRunning())
            m_thread->start(QThread::InheritPriority);
        if (m_loading.isEmpty())
            takeNext();
    }
    return QImage();
}

void ImageStacksImageLoader::onLoaded(QString path, QImage image)
{
    m_loading.clear();
    // A failed decode is cached too, as a null image, so its path is not queued again while it
    // stays here.
    m_cache.prepend(qMakePair(path, image));
    if (m_capacity > 0) {
        while (m_cache.size() > m_capacity)
            m_cache.removeLast();
    }
    emit loaded(path);
    if (!m_queue.isEmpty())
        takeNext();
}

void ImageStacksImageLoader::takeNext()
{
    if (m_queue.isEmpty())
        return;
    m_loading = m_queue.takeFirst();
    emit requested(m_loading);
}
