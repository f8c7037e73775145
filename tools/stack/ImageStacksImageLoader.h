#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QThread;

// The loader's thread object: lives in the loader thread and decodes one file per request.
// (moc takes no nested classes; the loader names it Worker.)
class ImageStacksImageLoaderWorker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void loaded(QString path, QImage image);
public slots:
    void process(QString path);
};

// Decodes the frames of a stack in full on its own thread and keeps the most recently used
// ones. Requests, the cache and the path being loaded live on the GUI thread; only the path
// and the decoded picture cross to and from the loader thread, as queued signals.
class ImageStacksImageLoader : public QObject {
    Q_OBJECT
public:
    using Worker = ImageStacksImageLoaderWorker;

    // A capacity of 0 or less keeps every loaded image.
    explicit ImageStacksImageLoader(int capacity, QObject* parent = nullptr);
    ~ImageStacksImageLoader() override;

    // The cached image of the path (now the most recently used), or a null image; with request
    // set an uncached path is queued for loading first in line.
    QImage image(const QString& path, bool request);

    int capacity() const { return m_capacity; }
    QString loadingPath() const { return m_loading; }
    QStringList queue() const { return m_queue; }
    QStringList cachedPaths() const;

signals:
    void loaded(QString path);
    void requested(QString path);

public slots:
    void onLoaded(QString path, QImage image);

private:
    void takeNext();

    int m_capacity = 0;
    QString m_loading;
    QStringList m_queue;
    QList<QPair<QString, QImage>> m_cache;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
};
