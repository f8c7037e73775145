#pragma once

#include "image/Image.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace IMG {
class Loader;
}
class ThumbnailHandler;

// One picture as a zoomable view receives it from its loader.
struct ImageZoomViewImageData {
    QString path;
    IMG::Image image;
    bool loading = false;
    bool failed = false;
};
Q_DECLARE_METATYPE(ImageZoomViewImageData)

// Decodes the pictures of zoomable views on five threads in turn and keeps those of the wanted set
// in memory, so moving to a neighbour finds it decoded. Several views may share one loader.
class ImageZoomViewLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int ThreadCount = 5;
    static constexpr int LoadOptions = 24; // pictures of video and audio files through the handler

    explicit ImageZoomViewLoader(QObject* parent = nullptr);
    ~ImageZoomViewLoader() override;

    void load(const QString& path);
    void setPaths(const QStringList& paths);
    void invalidate(const QString& path);
    ImageZoomViewImageData imageData(const QString& path) const;
    // While its views are hidden (another page shown), decodes under way are given up and what is
    // asked waits; shown again, what was not decoded is queued once more.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    // For inspection: the wanted paths in order, the thread that takes the next request.
    QStringList paths() const;
    int nextThread() const { return m_next; }

signals:
    void loaded(ImageZoomViewImageData imageData);
    // A picture no longer wanted whose decode had begun, once that decode has ended: reason is
    // why its decoder stopped ("image/cancelled" when the cancel reached it).
    void decodeCancelled(QString path, QString reason);

private slots:
    void onImageLoaded(QString path, IMG::Image image, QSize size);

private:
    void queue(const QString& path);
    void cancelEverywhere(const QString& path);

    QList<ImageZoomViewImageData*> m_records;
    QList<IMG::Loader*> m_loaders;
    int m_next = 0;
    bool m_suspended = false;
    QStringList m_waiting;
    std::unique_ptr<ThumbnailHandler> m_handler;
};
