#include "browser/player/GifFrameDecoder.h"

#include "image/DecodeControl.h"
#include "image/ImageFrameReader.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Frames kept ready beyond the one shown: enough to cover one slow frame, few enough that a
// large GIF holds little memory.
constexpr size_t Ahead = 2;

} // namespace

struct GifFrameDecoder::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    // Bumped by every open and close: what the thread made for an older one is dropped.
    quint64 generation = 0;
    QString path;
    bool opened = false;
    int frameCount = 0;
    std::deque<Frame> ready;
    // The running file's cancel, handed to its decodes: a new file stops the old one's frame.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

GifFrameDecoder::GifFrameDecoder(QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_thread = std::thread([this] { run(); });
}

GifFrameDecoder::~GifFrameDecoder()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->quit = true;
        m_state->cancel->store(true);
    }
    m_state->wake.notify_all();
    m_thread.join();
}

void GifFrameDecoder::open(const QString& path)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->generation;
        m_state->cancel->store(true);
        m_state->cancel = std::make_shared<std::atomic<bool>>(false);
        m_state->path = path;
        m_state->opened = path.isEmpty();
        m_state->frameCount = 0;
        m_state->ready.clear();
    }
    m_state->wake.notify_all();
}

void GifFrameDecoder::close()
{
    open(QString());
}

int GifFrameDecoder::frameCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->opened ? m_state->frameCount : 0;
}

bool GifFrameDecoder::hasFrame() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return !m_state->ready.empty();
}

GifFrameDecoder::Frame GifFrameDecoder::take()
{
    Frame frame;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_state->ready.empty())
            return frame;
        frame = std::move(m_state->ready.front());
        m_state->ready.pop_front();
    }
    m_state->wake.notify_all();
    return frame;
}

void GifFrameDecoder::run()
{
    State& s = *m_state;
    std::unique_ptr<ImageFrameReader> reader;
    quint64 readerGeneration = 0;
    int next = 0;
    bool done = true;
    // Posted to this object: a decoder deleted meanwhile drops the call with its events.
    auto tell = [this] { QMetaObject::invokeMethod(this, [this] { emit frameReady(); }, Qt::QueuedConnection); };

    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] {
            return s.quit || s.generation != readerGeneration || (!done && reader && s.ready.size() < Ahead);
        });
        if (s.quit)
            break;
        if (s.generation != readerGeneration) {
            const quint64 generation = s.generation;
            const QString path = s.path;
            const std::shared_ptr<std::atomic<bool>> cancel = s.cancel;
            lock.unlock();
            reader.reset();
            std::unique_ptr<ImageFrameReader> opened;
            if (!path.isEmpty()) {
                IMG::DecodeControl::Scope scope(cancel.get());
                opened = std::make_unique<ImageFrameReader>(path);
            }
            lock.lock();
            readerGeneration = generation;
            next = 0;
            done = true;
            if (generation != s.generation)
                continue;
            reader = std::move(opened);
            s.frameCount = reader ? reader->frameCount() : 0;
            s.opened = true;
            done = s.frameCount <= 0;
            if (done && !path.isEmpty())
                tell();
            continue;
        }

        const quint64 generation = readerGeneration;
        const std::shared_ptr<std::atomic<bool>> cancel = s.cancel;
        const int count = s.frameCount;
        int index = next;
        lock.unlock();
        int delay = 0;
        QImage image;
        {
            IMG::DecodeControl::Scope scope(cancel.get());
            image = reader->frame(index, &delay);
            // A frame that cannot be read ends the round: the first comes again.
            if (image.isNull() && index != 0 && !cancel->load()) {
                index = 0;
                image = reader->frame(0, &delay);
            }
        }
        lock.lock();
        if (generation != s.generation)
            continue;
        if (image.isNull()) {
            done = true;
            tell();
            continue;
        }
        next = (index + 1) % qMax(1, count);
        // The painter's own format: a frame shown is drawn as it is, not converted on each paint.
        if (image.format() != QImage::Format_ARGB32_Premultiplied) {
            lock.unlock();
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            lock.lock();
            if (generation != s.generation)
                continue;
        }
        // One picture is decoded once and stays shown.
        if (count <= 1)
            done = true;
        s.ready.push_back(Frame{std::move(image), delay, index});
        tell();
    }
}
