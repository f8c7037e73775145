#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <thread>

// Decodes the frames of a file being played on a thread of its own, a couple of frames ahead of
// the one shown: a large GIF takes long per frame, and the window's thread only takes frames
// that are ready. The frames come from the picture reader's frame reader, in order, starting
// again at the first after the last (or after one that cannot be read).
class GifFrameDecoder : public QObject {
    Q_OBJECT
public:
    struct Frame {
        QImage image;
        int delay = 0;
        int index = -1;
    };

    explicit GifFrameDecoder(QObject* parent = nullptr);
    // Cancels a decode running and waits for it to return.
    ~GifFrameDecoder() override;

    // Drops what was open or ready and starts on the file; an empty path only closes.
    void open(const QString& path);
    void close();
    // The file's frames, once it is open; 0 before, or when the reader refused it.
    int frameCount() const;
    bool hasFrame() const;
    // The next ready frame (null when none is); the thread decodes one more in its place.
    Frame take();

signals:
    // A frame became ready; also sent once when the file is open and has no frame to give.
    void frameReady();

private:
    struct State;
    void run();

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
