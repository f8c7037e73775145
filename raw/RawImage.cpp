#include "raw/RawImage.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "raw/RawFileStream.h"
#include "common/fs/RegularFile.h"

#include <libraw/libraw.h>

#include <QFile>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// LibRaw prints damaged data to stderr unless a handler takes it; the count it keeps is read
// after unpacking instead.
void quietDataError(void*, const char*, int) {}

// Far more steps than a development reports means a file that makes LibRaw loop.
thread_local int t_progressSteps = 0;

// LibRaw's progress: the request's cancel and the ceiling on its steps stop the decode.
int watchProgress(void*, enum LibRaw_progress, int, int)
{
    if (IMG::DecodeControl::cancelled()) {
        IMG::DecodeControl::stop("image/cancelled");
        return 1;
    }
    if (++t_progressSteps > RawImage::MaxProgressSteps) {
        IMG::DecodeControl::stop("image/toocostly");
        return 1;
    }
    return 0;
}

// Processors kept for reuse by the thread that made them: a LibRaw object is 750 KB that its
// constructor clears, and every probe, size, thumbnail and decode used to build one. recycle()
// frees what a file took but leaves the settings alone, so those go back to the values a new
// object starts with. Two a thread: a thumbnail holds a second one while the first is open.
class ProcessorCache {
public:
    ~ProcessorCache()
    {
        for (LibRaw* p : m_free)
            delete p;
    }

    LibRaw* take()
    {
        if (!m_free.empty()) {
            LibRaw* p = m_free.back();
            m_free.pop_back();
            return p;
        }
        auto* p = new LibRaw(LIBRAW_OPTIONS_NONE);
        p->set_dataerror_handler(quietDataError, nullptr);
        p->set_progress_handler(watchProgress, nullptr);
        // Files have always been opened from the state recycle() leaves, which is not quite a
        // new object's (recycle() marks some maker-note fields unknown rather than 0).
        p->recycle();
        return p;
    }

    void give(LibRaw* p)
    {
        p->recycle();
        if (m_free.size() >= 2) {
            delete p;
            return;
        }
        p->imgdata.params = newProcessorSettings();
        m_free.push_back(p);
    }

private:
    // One set for the process: a processor may be handed back on a thread that never made one.
    static const libraw_output_params_t& newProcessorSettings()
    {
        static const libraw_output_params_t settings = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE)->imgdata.params;
        return settings;
    }

    std::vector<LibRaw*> m_free;
};

ProcessorCache& processorCache()
{
    thread_local ProcessorCache cache;
    return cache;
}

} // namespace

void RawImage::ProcessorRelease::operator()(LibRaw* p) const
{
    processorCache().give(p);
}

RawImage::RawImage() : m_raw(processorCache().take()) {}

int RawImage::progressSteps()
{
    return t_progressSteps;
}

RawImage::RawImage(const QByteArray& utf8Path) : RawImage()
{
    m_path = utf8Path;
}

std::unique_ptr<RawImage> RawImage::fromBuffer(const QByteArray& bytes)
{
    std::unique_ptr<RawImage> image(new RawImage());
    image->m_buffer = &bytes;
    return image;
}

RawImage::~RawImage() = default;

int RawImage::decodeRawFile(bool loadData, int shot, int flag, RawProgressListener* listener,
                            double progressScale)
{
    Q_UNUSED(flag)
    // A processor from the cache comes recycled; only one this object has opened needs it.
    if (m_opened)
        m_raw->recycle();
    m_opened = true;
    t_progressSteps = 0;
    dataOffset = 0;
    std::memset(gpsData, 0, sizeof gpsData);
    m_raw->imgdata.params.shot_select = unsigned(qMax(0, shot));

    int rc = LIBRAW_SUCCESS;
    if (m_buffer) {
        if (m_buffer->isEmpty())
            return Unsupported;
        rc = RAW::openBuffer(*m_raw, m_buffer->constData(), size_t(m_buffer->size()));
    } else {
        // The library opens the file by name: a FIFO would block it and a device never ends.
        QFile probe;
        if (m_path.isEmpty() || !RegularFile::open(probe, QString::fromUtf8(m_path), qint64(16) << 30))
            return CannotOpen;
        probe.close();
        rc = RAW::openFile(*m_raw, m_path.constData());
    }
    if (rc == LIBRAW_UNSUFFICIENT_MEMORY || rc == LIBRAW_TOO_BIG)
        return OutOfMemory;
    if (rc == LIBRAW_IO_ERROR)
        return CannotOpen;
    if (rc != LIBRAW_SUCCESS)
        return Unsupported;

    const libraw_image_sizes_t& s = m_raw->imgdata.sizes;
    // Refused before any pixel memory is taken.
    if (IMG::exceedsDecodeLimit(s.raw_width, s.raw_height) || IMG::exceedsDecodeLimit(s.width, s.height))
        return OutOfMemory;

    dataOffset = m_raw->get_internal_data_pointer()->unpacker_data.data_offset;
    // A header that puts its pixels before the file's start is damaged, not an unknown kind.
    if (dataOffset < 0) {
        dataOffset = 0;
        return Unsupported;
    }
    static_assert(sizeof gpsData == sizeof m_raw->imgdata.other.gpsdata, "32 GPS words");
    std::memcpy(gpsData, m_raw->imgdata.other.gpsdata, sizeof gpsData);

    if (loadData) {
        rc = m_raw->unpack();
        if (rc == LIBRAW_UNSUFFICIENT_MEMORY || rc == LIBRAW_TOO_BIG)
            return OutOfMemory;
        // A cut or damaged strip unpacks with holes; such a file is not shown half-read.
        if (rc != LIBRAW_SUCCESS || m_raw->get_internal_data_pointer()->unpacker_data.data_error)
            return Unsupported;
    }
    if (listener)
        listener->rawProgress(progressScale);
    return Ok;
}
