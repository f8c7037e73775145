#include "image/BoundedDevice.h"

#include "image/DecodeControl.h"
#include "image/PixelDataBound.h"

namespace IMG {

BoundedDevice::BoundedDevice(QIODevice* inner, quint64 ceiling) : m_inner(inner), m_ceiling(ceiling)
{
    // Unbuffered, so the bytes counted are the bytes asked for.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (m_inner)
        m_inner->seek(0);
}

void BoundedDevice::setCeiling(quint64 bytes)
{
    m_ceiling = bytes;
    m_read = 0;
    m_refusal = nullptr;
}

quint64 BoundedDevice::tiffPageCeiling(QIODevice* device, int page)
{
    const quint64 file = device ? quint64(qMax<qint64>(0, device->size())) : 0;
    const TiffLayout layout = tiffLayout(device, page, true);
    const quint64 strips = layout.hasStrips ? qMin(layout.codedBytes, file) : file;
    // Qt's handler opens the file and reads its directories more than once.
    return 4 * strips + 4 * (file - strips) + (quint64(16) << 20);
}

qint64 BoundedDevice::size() const
{
    return m_inner ? m_inner->size() : 0;
}

bool BoundedDevice::seek(qint64 pos)
{
    return m_inner && QIODevice::seek(pos) && m_inner->seek(pos);
}

qint64 BoundedDevice::readData(char* data, qint64 maxSize)
{
    if (!m_inner)
        return -1;
    if (!m_refusal && DecodeControl::cancelled())
        m_refusal = "image/cancelled";
    else if (!m_refusal && m_read + quint64(qMax<qint64>(0, maxSize)) > m_ceiling)
        m_refusal = "image/toocostly";
    // The end of the data, not an error: libtiff adds a read's result to what it has read, and
    // -1 would make it clear a byte before its buffer.
    if (m_refusal) {
        DecodeControl::stop(m_refusal);
        return 0;
    }
    const qint64 n = m_inner->read(data, maxSize);
    if (n > 0)
        m_read += quint64(n);
    return n;
}

} // namespace IMG
