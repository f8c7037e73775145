#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

// The picture a page takes from a picked file, decoded (a metafile, ".emf" or ".wmf", converted
// and drawn) on a pool thread, since a large one takes long: it arrives later. Only the last
// file asked for is delivered. A new load, a cancel or the page closing stops the decode of the
// one before.
class PagePictureLoader : public QObject {
    Q_OBJECT
public:
    explicit PagePictureLoader(QObject* parent = nullptr);
    ~PagePictureLoader() override;

    // Emits loaded from the event loop; an unreadable file gives a null picture.
    void load(const QString& path);
    // A conversion still running delivers nothing.
    void cancel();
    bool isLoading() const { return m_pending > 0; }

signals:
    void loaded(const QString& path, const QImage& picture);
    // True from a load until its picture is delivered or cancelled: the page's busy overlay.
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    bool m_busy = false;
    quint64 m_generation = 0;
    int m_pending = 0;
    // The cancel of the last load, which its pool thread's decode watches.
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
