#include "image/PngChunks.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <functional>

namespace IMG {

namespace {

const char PngSignature[] = "\x89PNG\r\n\x1a\n";

// Walks the chunk headers; header(pos, out) reads the 8 bytes at pos.
bool chunksFit(qint64 size, bool allowCut, const std::function<bool(qint64, uchar*)>& header)
{
    qint64 pos = 8;
    bool seenData = false;
    uchar h[8];
    while (pos + 8 <= size && header(pos, h)) {
        const quint64 length = qFromBigEndian<quint32>(h);
        // The end chunk holds nothing to allocate: cut inside its check value, it still fits.
        if (std::memcmp(h + 4, "IEND", 4) == 0)
            return true;
        const bool data = std::memcmp(h + 4, "IDAT", 4) == 0;
        // The file ends inside this chunk: the decoder reads what arrived of the image data and
        // stops after the last row, so nothing from the image data on is ever allocated.
        if (length + 12 > quint64(size - pos))
            return allowCut && (data || seenData);
        seenData = seenData || data;
        pos += 12 + qint64(length);
    }
    return true;
}

} // namespace

bool pngChunksFit(const QByteArray& bytes, bool allowCut)
{
    if (!bytes.startsWith(QByteArray::fromRawData(PngSignature, 8)))
        return true;
    return chunksFit(bytes.size(), allowCut, [&](qint64 pos, uchar* out) {
        std::memcpy(out, bytes.constData() + pos, 8);
        return true;
    });
}

bool pngChunksFit(QIODevice* device, bool allowCut)
{
    if (!device || device->isSequential() || device->peek(8) != QByteArray::fromRawData(PngSignature, 8))
        return true;
    const qint64 start = device->pos();
    const bool fit = chunksFit(device->size() - start, allowCut, [&](qint64 pos, uchar* out) {
        return device->seek(start + pos) && device->read(reinterpret_cast<char*>(out), 8) == 8;
    });
    device->seek(start);
    return fit;
}

qint64 pngImageDataBytes(QIODevice* device)
{
    if (!device || device->isSequential() || device->peek(8) != QByteArray::fromRawData(PngSignature, 8))
        return -1;
    const qint64 start = device->pos();
    const qint64 size = device->size() - start;
    qint64 pos = 8, total = 0;
    bool inData = false;
    uchar h[8];
    while (pos + 8 <= size && device->seek(start + pos) && device->read(reinterpret_cast<char*>(h), 8) == 8) {
        const qint64 length = qFromBigEndian<quint32>(h);
        const bool data = std::memcmp(h + 4, "IDAT", 4) == 0;
        // The decoder reads one run of image-data chunks: any after another chunk code nothing.
        if (std::memcmp(h + 4, "IEND", 4) == 0 || (inData && !data))
            break;
        if (data)
            total += qMin(length, size - pos - 8);
        inData = data;
        pos += 12 + length;
    }
    device->seek(start);
    return total;
}

} // namespace IMG
