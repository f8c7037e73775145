/*
 * Declares a least-recently-used picture cache with its own request queue and worker thread.
 * Callers ask with image(), get a null image on a miss, and ask again after cached() if they had
 * set load. Entries and requests are counted in pixels, not in items.
 */
#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class ThumbnailDatabase;

// Scaled thumbnails in memory, loaded from the thumbnail files on the cache's own thread.
class ThumbnailCache : public QThread {
    Q_OBJECT
public:
    static ThumbnailCache* instance();

    explicit ThumbnailCache(QObject* parent = nullptr, ThumbnailDatabase* database = nullptr);
    ~ThumbnailCache() override;

    QImage image(qint64 imageId, const QString& filePath, const QSize& box, bool fill, bool load);
    void remove(qint64 imageId);
    void insert(qint64 imageId, const QSize& sourceSize, const QSize& box, bool fill, const QImage& image);
    static QSize fitSize(const QSize& source, const QSize& box, bool fill);

    // For the tests: queued requests and entries.
    int requestCount() const;
    int entryCount() const;
    qint64 firstRequestId() const;

    // Applies to each list separately: 320 boxes of 256x256 fill it exactly.
    static const qint64 kLimit = 20971520;

signals:
    void cached(qint64 imageId, QString filePath);

protected:
    void run() override;

private:
    struct Request {
        qint64 id;
        QString filePath;
        QSize box;
        bool fill;
        qint64 time;
    };
    struct Entry {
        qint64 id;
        // Size of the loaded thumbnail before scaling, needed to work out what another box would
        // require.
        QSize sourceSize;
        QSize box;
        bool fill;
        QImage image;
    };
    static qint64 pixels(const QSize& s) { return qint64(s.width()) * s.height(); }

    ThumbnailDatabase* m_database;
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    // Set with each wake-up and cleared by run(), which does not sleep while it is set.
    bool m_wake = false;
    bool m_quit = false;
    QList<Request> m_requests;
    QList<Entry> m_images;
    qint64 m_requestedPixels = 0;
    qint64 m_cachedPixels = 0;
};
