#include "raw/RawImage.h"

#include "image/DecodeLimits.h"

#include <libraw/libraw.h>

#include <QFile>

#include <cstring>

namespace {

// LibRaw prints damaged data to stderr unless a handler takes it; the count it keeps is read
// after unpacking instead.
void quietDataError(void*, const char*, int) {}

} // namespace

RawImage::RawImage() : m_raw(new LibRaw(LIBRAW_OPTIONS_NONE))
{
    m_raw->set_dataerror_handler(quietDataError, nullptr);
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

RawImage::~RawImage()
{
    m_raw->recycle();
}

int RawImage::decodeRawFile(bool loadData, int shot, int flag, RawProgressListener* listener,
                            double progressScale)
{
    Q_UNUSED(flag)
    m_raw->recycle();
    dataOffset = 0;
    std::memset(gpsData, 0, sizeof gpsData);
    m_raw->imgdata.params.shot_select = unsigned(qMax(0, shot));

    int rc = LIBRAW_SUCCESS;
    if (m_buffer) {
        if (m_buffer->isEmpty())
            return Unsupported;
        rc = m_raw->open_buffer(const_cast<char*>(m_buffer->constData()), size_t(m_buffer->size()));
    } else {
        QFile probe(QString::fromUtf8(m_path));
        if (m_path.isEmpty() || !probe.open(QIODevice::ReadOnly))
            return CannotOpen;
        probe.close();
        rc = m_raw->open_file(m_path.constData());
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
