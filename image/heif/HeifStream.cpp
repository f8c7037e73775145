#include "image/heif/HeifStream.h"

#include "common/fs/RegularFile.h"

#include <libheif/heif.h>

#include <cstring>

namespace HEIF {

bool HeifStream::openFile(const QString& path, qint64 maxBytes)
{
    m_bytes.clear();
    m_position = 0;
    if (!RegularFile::open(m_file, path, maxBytes))
        return false;
    m_size = m_file.size();
    return true;
}

void HeifStream::setBytes(const QByteArray& bytes)
{
    m_file.close();
    m_bytes = bytes;
    m_size = bytes.size();
    m_position = 0;
}

const heif_reader* HeifStream::reader()
{
    static const heif_reader table = {
        1,
        [](void* self) -> int64_t { return position(self); },
        [](void* data, size_t size, void* self) { return read(data, size, self); },
        [](int64_t to, void* self) { return seek(to, self); },
        [](int64_t size, void* self) {
            return waitForSize(size, self) == 0 ? heif_reader_grow_status_size_reached
                                                : heif_reader_grow_status_size_beyond_eof;
        },
    };
    return &table;
}

qint64 HeifStream::position(void* self)
{
    HeifStream* s = static_cast<HeifStream*>(self);
    const std::lock_guard<std::mutex> lock(s->m_mutex);
    return s->m_position;
}

int HeifStream::read(void* data, size_t size, void* self)
{
    HeifStream* s = static_cast<HeifStream*>(self);
    const std::lock_guard<std::mutex> lock(s->m_mutex);
    if (size > quint64(s->m_size - s->m_position))
        return 1;
    if (size == 0)
        return 0;
    // libheif asserts that an extent it was told lies in the file reads whole: one the watched
    // decode may not read, or one cut short since the file was opened, reads as zeros instead,
    // which its decoder refuses, and the decode is refused afterwards.
    qint64 got = 0;
    const bool refused = s->m_watching.load() && s->refuses(size);
    if (!refused && s->m_file.isOpen()) {
        // Seeking only when libheif moved keeps its many small reads of the boxes in the file's
        // buffer.
        if (s->m_file.pos() == s->m_position || s->m_file.seek(s->m_position))
            got = qMax<qint64>(0, s->m_file.read(static_cast<char*>(data), qint64(size)));
        s->m_broken = s->m_broken || got < qint64(size);
    } else if (!refused) {
        got = qint64(size);
        std::memcpy(data, s->m_bytes.constData() + s->m_position, size);
    }
    if (got < qint64(size))
        std::memset(static_cast<char*>(data) + got, 0, size - size_t(got));
    s->m_position += qint64(size);
    return 0;
}

int HeifStream::seek(qint64 to, void* self)
{
    HeifStream* s = static_cast<HeifStream*>(self);
    const std::lock_guard<std::mutex> lock(s->m_mutex);
    if (to < 0 || to > s->m_size)
        return 1;
    s->m_position = to;
    return 0;
}

// libheif asks for each coded extent before it reads it, and takes a refusal here as data
// missing from the file, failing the decode cleanly (a failed read it would assert on).
int HeifStream::waitForSize(qint64 size, void* self)
{
    HeifStream* s = static_cast<HeifStream*>(self);
    if (size > s->m_size || s->m_broken.load())
        return 1;
    return s->m_watching.load() && s->refuses(0) ? 1 : 0;
}

// Whether the watched decode may not read size bytes more: its request was cancelled, or they
// take it past its ceiling. The reads it may make are counted.
bool HeifStream::refuses(quint64 size)
{
    const char* reason = nullptr;
    const std::atomic<bool>* cancel = m_cancel.load();
    if (m_reason.load())
        return true;
    if (cancel && cancel->load(std::memory_order_relaxed))
        reason = "image/cancelled";
    else if (m_read.fetch_add(size) + size > m_ceiling.load())
        reason = "image/toocostly";
    if (!reason)
        return false;
    const char* none = nullptr;
    m_reason.compare_exchange_strong(none, reason);
    return true;
}

HeifStream::Watch::Watch(HeifStream* stream, const std::atomic<bool>* cancel, quint64 ceiling)
    : m_stream(stream)
{
    if (!m_stream)
        return;
    m_stream->m_cancel = cancel;
    m_stream->m_ceiling = ceiling;
    m_stream->m_read = 0;
    m_stream->m_reason = nullptr;
    m_stream->m_watching = true;
}

HeifStream::Watch::~Watch()
{
    if (!m_stream)
        return;
    m_stream->m_watching = false;
    m_stream->m_cancel = nullptr;
}

} // namespace HEIF
