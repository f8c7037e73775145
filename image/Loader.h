#pragma once

#include "image/Image.h"

#include <QList>
#include <QStringList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace IMG {

// Supplies the pictures of raw, video and audio files when a load asks for thumbnails.
class ThumbnailHandler {
public:
    explicit ThumbnailHandler(int maxPixels) : m_maxPixels(maxPixels) {}

    virtual QImage thumbnail(const QString& path, QSize* fullSize);
    virtual QImage videoThumbnail(const QString& path, QSize* frameSize, qint64* durationMs);
    virtual QImage audioThumbnail(const QString& path, qint64* value, bool* found);

    int maxPixels() const { return m_maxPixels; }

protected:
    // Not deleted through this base (callers own their handler's concrete type).
    ~ThumbnailHandler() = default;

private:
    int m_maxPixels;
};

// Decodes pictures on its own thread, first in first out, and announces each with loaded().
class Loader : public QThread {
    Q_OBJECT
public:
    struct Request {
        QString path;
        Image image;
        QSize size;
        int format = 0;
        int options = 0;
        // Watched by the decode itself while the request is decoding (DecodeControl::Scope).
        std::atomic<bool> cancelled{false};
    };

    explicit Loader(QObject* parent = nullptr);
    ~Loader() override;

    void setHandler(ThumbnailHandler* handler) { m_handler = handler; }
    void load(const QString& path, const QSize& size, int format, int options);
    void cancel(const QString& path);
    void cancelAll();

signals:
    void loaded(const QString& filePath, const IMG::Image& image, const QSize& size);
    // A cancelled request, announced instead of loaded() once the thread lets it go: reason is
    // "image/cancelled" for one dropped before its decode began or whose decoder the cancel
    // reached, the reason its decoder stopped for otherwise, empty when its decode ran to its
    // end regardless. Nothing is announced for the requests left when the loader is destroyed.
    void decodeCancelled(const QString& filePath, const QString& reason);

protected:
    void run() override;

private:
    Image produce(const Request& request);

    QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_pending = false;
    std::atomic<bool> m_stopping{false}; // also read between decoding steps without the lock
    QList<Request*> m_queue;
    ThumbnailHandler* m_handler = nullptr;
};

} // namespace IMG
