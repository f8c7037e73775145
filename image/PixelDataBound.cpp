#include "image/PixelDataBound.h"

#include <QIODevice>
#include <QtEndian>

#include <cctype>

#include "image/PngChunks.h"

namespace IMG {

namespace {

quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint64 ceilDiv(quint64 a, quint64 b)
{
    return (a + b - 1) / b;
}

// Rows of an uncompressed BMP (each padded to four bytes; the last row's padding may be
// missing); for RLE the end-of-line or skip escapes that reach every row. 0 when unknown.
quint64 leastBmpBytes(const QByteArray& head, qint64 fileSize, quint64 w, quint64 h)
{
    if (head.size() < 26)
        return 0;
    const quint32 infoSize = le32(head, 14);
    const bool full = infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108
        || infoSize == 124;
    // Any other header size is read as the old one with 16-bit sides and no compression.
    if (full && head.size() < 34)
        return 0;
    const quint32 bits = full ? le16(head, 28) : le16(head, 24);
    const quint32 compression = full ? le32(head, 30) : 0;
    // The pixels start where the file header says, when that lies in the file, else after the
    // headers.
    const quint64 headers = 14 + (full ? infoSize : 12);
    const quint64 offset = le32(head, 10);
    const quint64 start = offset >= headers && offset <= quint64(fileSize) ? offset : headers;
    if (compression == 1 || compression == 2) // a skip escape moves down up to 255 rows in 4 bytes
        return start + 4 * ceilDiv(h, 255);
    if (compression != 0 && compression != 3 && compression != 6)
        return 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    const quint64 rowBits = w * bits;
    return start + (rowBits + 31) / 32 * 4 * (h - 1) + ceilDiv(rowBits, 8);
}

// The largest sample value of a PNM header, or 0 when it cannot be read from head.
int pnmMaxValue(const QByteArray& head)
{
    int pos = 2, field = 0;
    const int n = head.size();
    while (pos < n) {
        const char c = head[pos];
        if (c == '#') {
            while (pos < n && head[pos] != '\n' && head[pos] != '\r')
                ++pos;
        } else if (std::isspace(uchar(c))) {
            ++pos;
        } else if (std::isdigit(uchar(c))) {
            qint64 value = 0;
            while (pos < n && std::isdigit(uchar(head[pos])) && value < 1000000)
                value = value * 10 + (head[pos++] - '0');
            if (++field == 3)
                return int(qMin<qint64>(value, 65535));
        } else {
            return 0;
        }
    }
    return 0;
}

quint64 leastPnmBytes(const QByteArray& head, quint64 w, quint64 h)
{
    if (head.size() < 2 || head[0] != 'P' || head[1] < '1' || head[1] > '6')
        return 0;
    const char kind = head[1];
    const quint64 samples = w * h * (kind == '3' || kind == '6' ? 3 : 1);
    switch (kind) {
    case '1':
        return samples; // digits need no separator
    case '4':
        return ceilDiv(w, 8) * h;
    case '2':
    case '3':
        return 2 * samples - 1; // a digit and a separator each
    default:
        return samples * (pnmMaxValue(head) > 255 ? 2 : 1);
    }
}

quint64 leastTgaBytes(const QByteArray& head, quint64 w, quint64 h)
{
    if (head.size() < 18)
        return 0;
    const int type = uchar(head[2]);
    const quint64 bytesPerPixel = qMax<quint64>(1, ceilDiv(uchar(head[16]), 8));
    const quint64 pixels = w * h;
    const quint64 start = 18 + quint64(uchar(head[0]));
    if (type == 1 || type == 2 || type == 3)
        return start + pixels * bytesPerPixel;
    if (type == 9 || type == 10 || type == 11) // a packet holds at most 128 pixels
        return start + ceilDiv(pixels, 128) * (1 + bytesPerPixel);
    return 0;
}

quint64 pngBitsPerPixel(int depth, int colourType)
{
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    return quint64(channels) * quint64(depth == 16 ? 16 : depth < 1 ? 1 : depth > 16 ? 16 : depth);
}

bool holds(QIODevice* device, const QByteArray& format, const QByteArray& head, qint64 fileSize, quint64 w,
           quint64 h);

} // namespace

quint64 leastJpegBytes(quint64 width, quint64 height)
{
    return ceilDiv(width, 8) * ceilDiv(height, 8) / 8;
}

bool pixelDataFits(QIODevice* device, const QByteArray& format, const QSize& size)
{
    if (!device || device->isSequential() || !size.isValid() || size.isEmpty())
        return true;
    const quint64 w = quint64(size.width()), h = quint64(size.height());
    // Readers move the device as they read the header: the file is looked at from its start.
    const qint64 saved = device->pos();
    if (!device->seek(0))
        return true;
    const qint64 fileSize = device->size();
    const QByteArray head = device->peek(256);
    const bool fits = holds(device, format, head, fileSize, w, h);
    device->seek(saved);
    return fits;
}

namespace {

bool holds(QIODevice* device, const QByteArray& format, const QByteArray& head, qint64 fileSize, quint64 w,
           quint64 h)
{
    quint64 least = 0;
    if (format == "bmp") {
        least = leastBmpBytes(head, fileSize, w, h);
    } else if (format == "pbm" || format == "pgm" || format == "ppm") {
        least = leastPnmBytes(head, w, h);
    } else if (format == "tga") {
        // The TrueVision 2.0 footer holds no pixels.
        least = leastTgaBytes(head, w, h) + (fileSize >= 26 && device->seek(fileSize - 26)
                                                     && device->read(26).endsWith(QByteArray("TRUEVISION-XFILE.", 18))
                                                 ? 26
                                                 : 0);
    } else if (format == "xpm") {
        least = w * h; // a character a pixel at least
    } else if (format == "xbm") {
        least = ceilDiv(w, 8) * h * 3; // "0x" and a digit a byte
    } else if (format == "wbmp") {
        least = ceilDiv(w, 8) * h;
    } else if (format == "png" && head.size() >= 29) {
        const quint64 rows = h * (1 + ceilDiv(w * pngBitsPerPixel(uchar(head[24]), uchar(head[25])), 8));
        // Deflate codes a 258-byte match in two bits at best.
        const qint64 data = pngImageDataBytes(device);
        return data < 0 || quint64(data) >= rows / 1032;
    }
    return fileSize >= 0 && quint64(fileSize) >= least;
}

} // namespace

} // namespace IMG
