#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

class CoImageLoaderDelegate;
class CoImageLoaderWorker;
class QThread;

// Reads small images on a thread of its own and caches them, so list delegates can ask for
// an image on every paint: the first request queues a load and answers null; loaded(path)
// follows, and the next request finds the image in the cache. The newest request is served
// first; one request is in flight at a time.
class CoImageLoader : public QObject {
    Q_OBJECT
public:
    explicit CoImageLoader(QObject* parent = nullptr);
    ~CoImageLoader() override;

    QImage load(const QString& path, const QSize& size, int aspectMode, bool request = true);
    // Positive: the longest the queue and the cache may grow; otherwise both are unbounded.
    void setLimit(int limit);
    int limit() const { return m_limit; }
    // Install before the first load; ownership passes to the worker.
    void setDelegate(CoImageLoaderDelegate* delegate);

    int queueLength() const { return m_queue.size(); }
    int cacheLength() const { return m_cache.size(); }

signals:
    void loaded(QString path);
    void requested(QString path, QSize size, int aspectMode);

private slots:
    void onLoaded(QString path, QImage image, QSize reqSize, int aspectMode);

private:
    struct Request {
        QString path;
        QSize size;
        int aspectMode = 0;
    };
    struct Entry {
        QString path;
        QImage image;
        QSize size;
        int aspectMode = 0;
    };

    void sendNext();

    int m_limit = -1;
    Request m_inFlight;
    QList<Request> m_queue;
    QList<Entry> m_cache;
    QThread* m_thread = nullptr;
    CoImageLoaderWorker* m_worker = nullptr;
};
