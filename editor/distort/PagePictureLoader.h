#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// The picture a page takes from a picked file. Bitmaps are read at once; metafiles (".emf",
// ".wmf") are converted and drawn on a pool thread, since a large one takes long, and arrive
// later. Only the last file asked for is delivered.
class PagePictureLoader : public QObject {
    Q_OBJECT
public:
    explicit PagePictureLoader(QObject* parent = nullptr);

    // Emits loaded, at once for a bitmap, from the event loop for a metafile; an unreadable
    // file gives a null picture.
    void load(const QString& path);
    // A conversion still running delivers nothing.
    void cancel();
    bool isLoading() const { return m_pending > 0; }

signals:
    void loaded(const QString& path, const QImage& picture);

private:
    quint64 m_generation = 0;
    int m_pending = 0;
};
