#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <mutex>

struct heif_reader;

namespace HEIF {

// The bytes a libheif context reads: a regular file opened once (its size taken then) or bytes
// in memory. libheif parses the boxes when the context reads the file, but reads a picture's
// coded extents only as it decodes them, one tile at a time and on threads of its own; a decode
// watched here is stopped at its next extent once its request is cancelled or once it has read
// past its ceiling.
class HeifStream {
public:
    bool openFile(const QString& path, qint64 maxBytes);
    void setBytes(const QByteArray& bytes);

    // The callbacks libheif reads through; this stream is their userdata. It must outlive
    // every context that read through it.
    static const heif_reader* reader();

    // Watches the reads of one decode while it lives: cancel is polled from libheif's
    // threads, so it must outlive the watch (a DecodeControl::Scope's flag does).
    class Watch {
    public:
        Watch(HeifStream* stream, const std::atomic<bool>* cancel, quint64 ceiling);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        HeifStream* m_stream;
    };

    // Why the watched decode was stopped ("image/cancelled", "image/toocostly"), or nullptr.
    const char* stopReason() const { return m_reason.load(); }
    // Whether a read came short of what the file held when opened (it changed meanwhile).
    bool broken() const { return m_broken.load(); }

private:
    static qint64 position(void* self);
    static int read(void* data, size_t size, void* self);
    static int seek(qint64 position, void* self);
    static int waitForSize(qint64 size, void* self);
    bool refuses(quint64 size);

    QFile m_file;
    QByteArray m_bytes;
    qint64 m_size = 0;
    std::mutex m_mutex; // the position and the file, read from libheif's threads
    qint64 m_position = 0;

    std::atomic<bool> m_watching{false};
    std::atomic<const std::atomic<bool>*> m_cancel{nullptr};
    std::atomic<quint64> m_ceiling{0};
    std::atomic<quint64> m_read{0};
    std::atomic<const char*> m_reason{nullptr};
    std::atomic<bool> m_broken{false};
};

} // namespace HEIF
