#include "image/PixelDataBound.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PngChunks.h"

#include <zlib.h>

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

// The least coded bytes of a deflate-coded picture (a PSD's ZIP data, a coding whose decoder is
// unknown here) that costs more than a real photo: its samples as the file stores them at
// deflate's best ratio. A byte within a real photo's cost, whatever its data. Never 0, which the
// callers take for an unknown least.
quint64 leastWithoutRule(quint64 decodedBytes, quint64 storedBytes)
{
    return decodedBytes <= RealPhotoBytes ? 1 : qMax<quint64>(1, storedBytes / DeflateBestRatio);
}

// ZSTD: a block decodes to at most 128 KiB (ZSTD_BLOCKSIZE_MAX), and its cheapest form is an RLE
// block, a 3-byte header and the byte it repeats. No compressed block is smaller (its header, a
// literals and a sequences header and a bitstream), so a run costs 4 bytes for every 128 KiB.
constexpr quint64 ZstdBlockBytes = quint64(128) << 10;
quint64 leastZstdBytes(quint64 storedBytes)
{
    return ceilDiv(storedBytes, ZstdBlockBytes) * 4;
}

// LZMA: a match covers at most 273 bytes, and the cheapest (a repeat of the last distance at the
// longest length) takes 14 binary decisions: is-match, is-rep, is-rep0, is-rep0-long, two length
// choices and 8 bits of the high length tree. An adaptive probability stops 31/2048 short of
// certain, so a decision costs at least -log2(2017/2048) = 0.0219 bits: 0.307 bits for 273
// bytes, about 1/7,100 (xz -9e packs 256 MiB of zeros into 39 KB, 1/6,850). Held at 1/7,168.
constexpr quint64 LzmaBestRatio = 7168;
quint64 leastLzmaBytes(quint64 storedBytes)
{
    return storedBytes / LzmaBestRatio;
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

} // namespace

TiffLayout tiffLayout(QIODevice* device, int page, bool withStrips)
{
    TiffLayout layout;
    if (!device || device->isSequential() || page < 0)
        return layout;
    const qint64 saved = device->pos();
    const qint64 fileSize = device->size();
    const QByteArray head = device->seek(0) ? device->read(16) : QByteArray();
    const bool little = head.startsWith("II");
    if (head.size() < 8 || (!little && !head.startsWith("MM"))) {
        device->seek(saved);
        return layout;
    }
    auto u16 = [little](const char* p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto u32 = [little](const char* p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    auto u64 = [little](const char* p) {
        return little ? qFromLittleEndian<quint64>(p) : qFromBigEndian<quint64>(p);
    };
    // BigTIFF has 64-bit offsets and counts, and entries of 20 bytes with 8 for the value.
    const quint16 version = u16(head.constData() + 2);
    const bool big = version == 43;
    if ((version != 42 && !big) || (big && (head.size() < 16 || u16(head.constData() + 4) != 8))) {
        device->seek(saved);
        return layout;
    }
    const qint64 countSize = big ? 8 : 2, entrySize = big ? 20 : 12, offsetSize = big ? 8 : 4;
    // The directory of the page: the chain is followed from the first, never round a loop.
    quint64 directory = big ? u64(head.constData() + 8) : u32(head.constData() + 4);
    QByteArray countBytes;
    QVector<quint64> visited;
    for (int k = 0;; ++k) {
        countBytes = directory >= 8 && directory <= quint64(fileSize) && qint64(directory) + countSize <= fileSize
                && !visited.contains(directory) && device->seek(qint64(directory))
            ? device->read(countSize)
            : QByteArray();
        if (countBytes.size() < countSize || k == page)
            break;
        visited.append(directory);
        const quint64 n = big ? u64(countBytes.constData()) : u16(countBytes.constData());
        const quint64 next = directory + quint64(countSize) + n * quint64(entrySize);
        const QByteArray link = next + quint64(offsetSize) <= quint64(fileSize) && device->seek(qint64(next))
            ? device->read(offsetSize)
            : QByteArray();
        if (link.size() < offsetSize) {
            countBytes.clear();
            break;
        }
        directory = big ? u64(link.constData()) : u32(link.constData());
    }
    if (countBytes.size() < countSize) {
        device->seek(saved);
        return layout;
    }
    const int count = int(qMin<quint64>(big ? u64(countBytes.constData()) : u16(countBytes.constData()), 1000));
    const QByteArray entries = device->read(qint64(count) * entrySize);
    // An array of SHORT, LONG or LONG8 values, in the entry or where it points, as far as the
    // file holds it.
    const auto values = [&](quint16 type, quint64 n, const char* v) {
        std::vector<quint64> out;
        const int size = type == 3 ? 2 : type == 4 || type == 13 ? 4 : type == 16 || type == 18 ? 8 : 0;
        if (size == 0)
            return out;
        n = qMin<quint64>(n, quint64(1) << 21);
        QByteArray bytes;
        if (n * quint64(size) <= quint64(offsetSize)) {
            bytes = QByteArray(v, int(n) * size);
        } else {
            const quint64 at = big ? u64(v) : u32(v);
            if (at < quint64(fileSize) && device->seek(qint64(at)))
                bytes = device->read(qint64(qMin<quint64>(n * quint64(size), quint64(fileSize) - at)));
        }
        out.reserve(size_t(bytes.size() / size));
        for (int i = 0; i + size <= bytes.size(); i += size) {
            const char* p = bytes.constData() + i;
            out.push_back(size == 2 ? u16(p) : size == 4 ? u32(p) : u64(p));
        }
        return out;
    };
    std::vector<quint64> offsets, counts;
    for (int i = 0; i + entrySize <= entries.size(); i += int(entrySize)) {
        const char* e = entries.constData() + i;
        const quint16 tag = u16(e), type = u16(e + 2);
        const quint64 n = big ? u64(e + 4) : u32(e + 4);
        const char* v = e + (big ? 12 : 8);
        // SHORT, LONG or (BigTIFF) LONG8 values held in the entry itself.
        const quint64 value = type == 3 ? u16(v) : type == 16 && big ? u64(v) : u32(v);
        if (tag == 258) {
            // Several samples' depths lie elsewhere; the first counts for all.
            const bool inEntry = n == 1 || (type == 3 && (n == 2 || (big && n <= 4)));
            const quint64 at = big ? u64(v) : u32(v);
            if (inEntry) {
                layout.bits = value;
            } else if (type == 3 && at <= quint64(fileSize) && device->seek(qint64(at))) {
                const QByteArray first = device->read(2);
                layout.bits = first.size() == 2 ? u16(first.constData()) : 8;
            } else {
                layout.bits = 8;
            }
        } else if (tag == 339 && type == 3) {
            // One format a sample; the first counts for all, as for the depths.
            const bool inEntry = n * 2 <= quint64(offsetSize);
            const quint64 at = big ? u64(v) : u32(v);
            if (inEntry) {
                layout.sampleFormat = value;
            } else if (at <= quint64(fileSize) && device->seek(qint64(at))) {
                const QByteArray first = device->read(2);
                if (first.size() == 2)
                    layout.sampleFormat = u16(first.constData());
            }
        } else if (tag == 256 || tag == 257) {
            // A side in a LONG or SHORT; other types are no side libtiff accepts.
            const quint64 side = n == 1 && (type == 3 || type == 4 || (big && type == 16)) ? value : 0;
            (tag == 256 ? layout.width : layout.height) = side;
        } else if (tag == 259) {
            layout.compression = value;
        } else if (tag == 262) {
            layout.photometric = value;
        } else if (tag == 277) {
            layout.samples = value;
        } else if (tag == 278) {
            layout.rowsPerStrip = value;
        } else if (tag == 284) {
            layout.planar = value;
        } else if (tag == 322) {
            layout.tileWidth = value;
        } else if (tag == 323) {
            layout.tileLength = value;
        } else if ((tag == 273 || tag == 324) && withStrips) {
            offsets = values(type, n, v);
        } else if ((tag == 279 || tag == 325) && withStrips) {
            counts = values(type, n, v);
        } else if (tag == 347 && (type == 7 || type == 1)) {
            layout.jpegTablesLength = n;
            layout.jpegTablesOffset = n <= quint64(offsetSize) ? directory + quint64(countSize) + quint64(i)
                    + quint64(big ? 12 : 8)
                                                              : (big ? u64(v) : u32(v));
        }
    }
    layout.bits = qBound<quint64>(1, layout.bits, 64);
    layout.samples = qBound<quint64>(1, layout.samples, 16);
    // The strips' or tiles' extents as the file holds them, overlaps counted once: strips that
    // all name the same bytes hold no more than those bytes.
    if (!offsets.empty() && !counts.empty()) {
        layout.hasStrips = true;
        const size_t n = qMin(offsets.size(), counts.size());
        for (size_t k = 0; k < n; ++k) {
            if (offsets[k] < quint64(fileSize) && counts[k] > 0)
                layout.extents.emplace_back(offsets[k], qMin(counts[k], quint64(fileSize) - offsets[k]));
        }
        std::vector<std::pair<quint64, quint64>> sorted = layout.extents;
        std::sort(sorted.begin(), sorted.end());
        quint64 reach = 0;
        for (const auto& extent : sorted) {
            const quint64 end = extent.first + extent.second;
            if (end > reach) {
                layout.codedBytes += end - qMax(reach, extent.first);
                reach = end;
            }
        }
    }
    layout.read = true;
    device->seek(saved);
    return layout;
}

namespace {

// The least bytes of a PSD's merged picture: its samples raw, or for PackBits each row's byte
// count and runs of 128; 0 when the header cannot be read. The reader decodes no other coding.
quint64 leastPsdBytes(QIODevice* device, const QByteArray& head, quint64 w, quint64 h)
{
    if (head.size() < 26 || !head.startsWith("8BPS"))
        return 0;
    const bool psb = qFromBigEndian<quint16>(head.constData() + 4) == 2;
    const quint64 channels = qFromBigEndian<quint16>(head.constData() + 12);
    const quint64 depth = qFromBigEndian<quint16>(head.constData() + 22);
    const quint64 raw = channels * h * ceilDiv(w * qMax<quint64>(1, depth), 8);
    qint64 pos = 26;
    for (int section = 0; section < 3; ++section) {
        const bool wide = psb && section == 2;
        if (!device->seek(pos))
            return 0;
        const QByteArray length = device->read(wide ? 8 : 4);
        if (length.size() < (wide ? 8 : 4))
            return 0;
        const quint64 n = wide ? qFromBigEndian<quint64>(length.constData()) : qFromBigEndian<quint32>(length.constData());
        if (n > quint64(LLONG_MAX / 2))
            return 0;
        pos += length.size() + qint64(n);
    }
    const qint64 start = pos + 2;
    if (!device->seek(pos))
        return 0;
    const QByteArray compression = device->read(2);
    if (compression.size() < 2)
        return 0;
    switch (qFromBigEndian<quint16>(compression.constData())) {
    case 0:
        return quint64(start) + raw;
    case 1:
        return quint64(start) + channels * h * (psb ? 4 : 2) + raw / 64;
    default:
        return quint64(start) + leastWithoutRule(w * h * 4, raw);
    }
}

quint64 pngBitsPerPixel(int depth, int colourType)
{
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    return quint64(channels) * quint64(depth == 16 ? 16 : depth < 1 ? 1 : depth > 16 ? 16 : depth);
}

// The bytes a PNG's rows inflate to: each row of each Adam7 pass, or of the picture, with its
// filter byte.
quint64 pngRowBytes(quint64 w, quint64 h, int depth, int colourType, bool interlaced)
{
    const quint64 bits = pngBitsPerPixel(depth, colourType);
    if (!interlaced)
        return h * (1 + ceilDiv(w * bits, 8));
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    quint64 total = 0;
    for (int p = 0; p < 7; ++p) {
        const quint64 pw = w > quint64(x0[p]) ? ceilDiv(w - quint64(x0[p]), quint64(dx[p])) : 0;
        const quint64 ph = h > quint64(y0[p]) ? ceilDiv(h - quint64(y0[p]), quint64(dy[p])) : 0;
        if (pw > 0)
            total += ph * (1 + ceilDiv(pw * bits, 8));
    }
    return total;
}

// Reads a device in windows (a buffer's bytes in place), so walking a GIF's sub-blocks costs few
// system calls, and finds a JPEG's markers in its coded data with memchr: a walk of a whole file
// takes time linear in its size.
class MarkerSearch {
public:
    explicit MarkerSearch(QIODevice* device) : m_device(device)
    {
        if (auto* buffer = qobject_cast<QBuffer*>(device)) {
            m_window = buffer->data();
            m_whole = true;
        }
    }
    // The byte at pos, or -1 past the end.
    int at(qint64 pos)
    {
        return load(pos) ? uchar(m_window.at(int(pos - m_start))) : -1;
    }
    // The position of the first 0xFF at or after pos, or -1 when there is none.
    qint64 nextFF(qint64 pos)
    {
        while (load(pos)) {
            const char* base = m_window.constData();
            const int offset = int(pos - m_start);
            const void* hit = std::memchr(base + offset, 0xFF, size_t(m_window.size() - offset));
            if (hit)
                return m_start + (static_cast<const char*>(hit) - base);
            pos = m_start + m_window.size();
        }
        return -1;
    }

private:
    bool load(qint64 pos)
    {
        if (pos >= m_start && pos < m_start + m_window.size())
            return true;
        if (m_whole || pos < 0 || !m_device->seek(pos))
            return false;
        m_start = pos;
        m_window = m_device->read(1 << 16);
        return !m_window.isEmpty();
    }

    QIODevice* m_device;
    QByteArray m_window;
    qint64 m_start = 0;
    bool m_whole = false;
};

// An LZW code of at most 12 bits never stands for more pixels than the table holds entries
// (4,096): a frame's data holds at least 12 bits for every 4,096 of its pixels.
quint64 leastGifFrameBytes(quint64 area)
{
    return area * 12 / (4096 * 8);
}

// Canvas no frame covers costs memory the data never fills: a canvas may pass the area its
// frames cover by this many pixels, and by as much again as they cover.
constexpr quint64 SpareCanvasPixels = quint64(1) << 20;

// The part of a frame at (x, y) that lies on a canvas of w x h: its area there.
quint64 areaOnCanvas(quint64 x, quint64 y, quint64 fw, quint64 fh, quint64 w, quint64 h)
{
    const quint64 left = qMin(x, w), top = qMin(y, h);
    const quint64 right = qMin(x + fw, w), bottom = qMin(y + fh, h);
    return (right - left) * (bottom - top);
}

// Whether frames covering this much of the canvas can fill it. Frames of no area hold nothing:
// a canvas with none but those is no picture.
bool framesFillCanvas(quint64 covered, quint64 w, quint64 h)
{
    return covered > 0 && w * h <= 2 * covered + SpareCanvasPixels;
}

// Whether each frame's coded data can fill it and the frames' own areas (not the box around
// them) cover the stated screen, which the decoder allocates whatever the frames are. The walk
// stops at the trailer, at the file's end or at damage (Qt's reader stops there too).
bool gifHolds(QIODevice* device, quint64 screenW, quint64 screenH)
{
    MarkerSearch bytes(device);
    const int flags = bytes.at(10);
    if (flags < 0)
        return false;
    qint64 pos = 13 + ((flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0);
    quint64 covered = 0;
    const auto skipSubBlocks = [&bytes](qint64& at, quint64* total) {
        for (;;) {
            const int n = bytes.at(at);
            if (n < 0)
                return false;
            ++at;
            if (n == 0)
                return true;
            if (total)
                *total += quint64(n);
            at += n;
        }
    };
    for (;;) {
        const int kind = bytes.at(pos);
        if (kind == 0x21) {
            pos += 2;
            if (!skipSubBlocks(pos, nullptr))
                break;
        } else if (kind == 0x2C) {
            int d[9];
            for (int k = 0; k < 9; ++k)
                d[k] = bytes.at(pos + 1 + k);
            if (d[8] < 0)
                break;
            const quint64 x = quint64(d[0] | d[1] << 8), y = quint64(d[2] | d[3] << 8);
            const quint64 fw = quint64(d[4] | d[5] << 8), fh = quint64(d[6] | d[7] << 8);
            pos += 10 + ((d[8] & 0x80) ? 3 * (qint64(2) << (d[8] & 7)) : 0);
            ++pos; // the LZW code size
            quint64 data = 0;
            const bool whole = skipSubBlocks(pos, &data);
            // The decoder draws only what lies on the screen and skips the rest by its codes: the
            // part on the screen is what the data must be able to fill.
            const quint64 onScreen = areaOnCanvas(x, y, fw, fh, screenW, screenH);
            if (data < leastGifFrameBytes(onScreen)) {
                DecodeControl::noteData(data, leastGifFrameBytes(onScreen));
                return false;
            }
            covered += onScreen;
            if (!whole)
                break;
        } else {
            break; // the trailer, or damage
        }
    }
    return framesFillCanvas(covered, screenW, screenH);
}

quint32 le24(const QByteArray& b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16;
}

// The size of a VP8 or VP8L frame from the first bytes of its chunk; invalid when unreadable.
QSize webpFrameSize(const QByteArray& fourcc, const QByteArray& data)
{
    if (fourcc == "VP8 " && data.size() >= 10 && uchar(data[3]) == 0x9D && uchar(data[4]) == 0x01
        && uchar(data[5]) == 0x2A)
        return QSize(le16(data, 6) & 0x3FFF, le16(data, 8) & 0x3FFF);
    if (fourcc == "VP8L" && data.size() >= 5 && uchar(data[0]) == 0x2F) {
        const quint32 bits = le32(data, 1);
        return QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
    }
    return QSize();
}

// Whether the frames of a WebP cover the canvas the decoder allocates (an animation is decoded
// into its VP8X canvas, whatever the size of its frames). Neither coding has a least cost a pixel
// (a lossless frame of single-symbol codes spends no bit on a pixel: libwebp codes a flat 16383 x
// 16383 in 38 bytes; a lossy one skips every macroblock's coefficients), so a frame's coded data
// is held to nothing: its cost is held by the decode limit and libwebp's own checks.
bool webpHolds(QIODevice* device, qint64 fileSize, quint64 w, quint64 h)
{
    if (!device->seek(0))
        return false;
    const QByteArray riff = device->read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WEBP")
        return false;
    const qint64 end = qMin<qint64>(fileSize, 8 + qint64(le32(riff, 4)));
    quint64 covered = 0;
    // One frame: where it lies and the size its bitstream states.
    struct Frame {
        quint64 x = 0, y = 0;
        QSize size;
    };
    const auto finish = [&](const Frame& f) {
        if (!f.size.isValid())
            return;
        covered += areaOnCanvas(f.x, f.y, quint64(f.size.width()), quint64(f.size.height()), w, h);
    };
    // The chunks from..to, at the top level or inside one animation frame.
    const auto walk = [&](qint64 from, qint64 to, Frame& frame, bool inAnimation, auto& self) -> void {
        qint64 pos = from;
        while (pos + 8 <= to && device->seek(pos)) {
            const QByteArray header = device->read(8);
            if (header.size() < 8)
                return;
            const QByteArray fourcc = header.left(4);
            const qint64 length = qint64(le32(header, 4));
            const qint64 body = pos + 8;
            if (fourcc == "ANMF" && !inAnimation) {
                const QByteArray head = device->read(16);
                if (head.size() < 16)
                    return;
                Frame inner;
                inner.x = quint64(le24(head, 0)) * 2;
                inner.y = quint64(le24(head, 3)) * 2;
                // The frame's bitstream says its size; a header stating another is not trusted.
                const quint64 before = covered;
                const quint64 fw = quint64(le24(head, 6)) + 1, fh = quint64(le24(head, 9)) + 1;
                self(body + 16, qMin(to, body + length), inner, true, self);
                finish(inner);
                if (covered > before)
                    covered = before + qMin(covered - before, areaOnCanvas(inner.x, inner.y, fw, fh, w, h));
            } else if (fourcc == "VP8 " || fourcc == "VP8L") {
                frame.size = webpFrameSize(fourcc, device->read(10));
            }
            pos = body + length + (length & 1);
        }
    };
    Frame still;
    walk(12, end, still, false, walk);
    finish(still);
    return framesFillCanvas(covered, w, h);
}

// What a JPEG's segments say, read by their lengths: the frame header and, when walked to the
// end, every scan header with the work the decoder does in that scan (jpegBlockWork over the
// blocks it passes) and the entropy-coded bytes that scan holds.
struct JpegLayout {
    bool frame = false;
    // More segments or scans than the decoder is let go through, or more work over all scans.
    bool pastCeiling = false;
    int marker = 0;
    int precision = 8;
    quint64 width = 0, height = 0;
    int components = 0;
    int ids[4] = {};
    int h[4] = {}, v[4] = {};       // sampling factors, 1 .. 4
    quint64 blocks[4] = {};         // each component's blocks
    quint64 rowBlocks[4] = {};      // each component's blocks in a row of MCUs of its own scans
    quint64 rows = 0;               // rows of MCUs of the picture (libjpeg's iMCU rows)
    quint64 mcusPerRow = 0;         // MCUs a row in a scan of several components
    int scans = 0;
    unsigned restartInterval = 0; // MCUs, as the last restart segment before a scan sets it
    quint64 allowance = 0;        // jpegWorkAllowance of the frame
    quint64 work = 0;       // JpegScanWork and jpegRowWork over every row of every scan walked
    quint64 codedBytes = 0; // the scans' entropy-coded data (restart markers included)

    bool huffman() const { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }
    bool progressive() const { return marker == 0xC2 || marker == 0xCA; }
    // The blocks the file stores, over all its components.
    quint64 storedBlocks() const
    {
        quint64 total = 0;
        for (int c = 0; c < components; ++c)
            total += blocks[c];
        return total;
    }
    JpegFrameShape shape() const
    {
        JpegFrameShape s;
        s.width = width;
        s.height = height;
        s.components = components;
        for (int c = 0; c < components; ++c) {
            s.h[c] = h[c];
            s.v[c] = v[c];
        }
        s.progressive = progressive();
        s.arithmetic = !huffman();
        return s;
    }
};

void readFrame(MarkerSearch& bytes, qint64 body, qint64 length, JpegLayout* layout)
{
    if (length < 6)
        return;
    const auto u16at = [&bytes](qint64 at) { return bytes.at(at) << 8 | bytes.at(at + 1); };
    const int count = bytes.at(body + 5);
    // The decoder takes four components at most.
    if (count < 1 || count > 4 || length < 6 + 3 * count)
        return;
    layout->precision = bytes.at(body);
    layout->height = quint64(qMax(0, u16at(body + 1)));
    layout->width = quint64(qMax(0, u16at(body + 3)));
    layout->components = count;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < count; ++c) {
        layout->ids[c] = bytes.at(body + 6 + 3 * c);
        const int hv = qMax(0, bytes.at(body + 7 + 3 * c));
        layout->h[c] = qBound(1, hv >> 4, 4);
        layout->v[c] = qBound(1, hv & 15, 4);
        hMax = qMax(hMax, layout->h[c]);
        vMax = qMax(vMax, layout->v[c]);
    }
    for (int c = 0; c < count; ++c) {
        const quint64 hi = quint64(layout->h[c]), vi = quint64(layout->v[c]);
        layout->blocks[c] = ceilDiv(layout->width * hi, 8 * quint64(hMax)) * ceilDiv(layout->height * vi, 8 * quint64(vMax));
        layout->rowBlocks[c] = ceilDiv(layout->width * hi, 8 * quint64(hMax)) * vi;
    }
    layout->rows = ceilDiv(layout->height, 8 * quint64(vMax));
    layout->mcusPerRow = ceilDiv(layout->width, 8 * quint64(hMax));
    layout->frame = true;
    layout->allowance = jpegWorkAllowance(layout->shape());
}

// The work the decoder does for a scan, as its own count has it: each row of MCUs at the blocks
// the scan's components have there and at its restart intervals (an MCU of one block when the
// scan has one component), past the picture's edge too.
quint64 scanWork(MarkerSearch& bytes, qint64 body, qint64 length, const JpegLayout& layout)
{
    const int count = length >= 1 ? bytes.at(body) : -1;
    if (count < 1 || length < 4 + 2 * count)
        return 0;
    quint64 rowBlocks = 0, rowMcus = 0;
    if (count > 1) {
        quint64 mcuBlocks = 0;
        for (int k = 0; k < count; ++k) {
            const int id = bytes.at(body + 1 + 2 * k);
            for (int c = 0; c < layout.components; ++c) {
                if (layout.ids[c] == id)
                    mcuBlocks += quint64(layout.h[c] * layout.v[c]);
            }
        }
        rowMcus = layout.mcusPerRow;
        rowBlocks = rowMcus * mcuBlocks;
    } else {
        const int id = bytes.at(body + 1);
        for (int c = 0; c < layout.components; ++c) {
            if (layout.ids[c] == id)
                rowBlocks = layout.rowBlocks[c];
        }
        rowMcus = rowBlocks;
    }
    const qint64 at = body + 1 + 2 * count;
    const int ss = bytes.at(at), se = bytes.at(at + 1);
    return JpegScanWork
        + layout.rows * jpegRowWork(rowBlocks, rowMcus, ss, se, layout.progressive(), layout.restartInterval);
}

// Walks a JPEG's segments from its start: to its frame header, or with toEnd through every scan
// to the end of the picture. Coded data is searched for the next marker; stray bytes between
// segments are skipped as the decoder skips them.
JpegLayout walkJpeg(QIODevice* device, bool toEnd)
{
    JpegLayout layout;
    MarkerSearch bytes(device);
    if (bytes.at(0) != 0xFF || bytes.at(1) != 0xD8)
        return layout;
    qint64 pos = 2;
    int segments = 0;
    for (;;) {
        if (bytes.at(pos) != 0xFF && (pos = bytes.nextFF(pos)) < 0)
            break;
        while (bytes.at(pos + 1) == 0xFF)
            ++pos;
        const int marker = bytes.at(pos + 1);
        pos += 2;
        if (marker < 0 || marker == 0xD9)
            break;
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (++segments > MaxJpegSegments) {
            layout.pastCeiling = true;
            break;
        }
        const int hi = bytes.at(pos), lo = bytes.at(pos + 1);
        if (lo < 0 || (hi << 8 | lo) < 2)
            break;
        const qint64 length = qint64(hi << 8 | lo) - 2;
        const qint64 body = pos + 2;
        pos = body + length;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (!layout.frame) {
                layout.marker = marker;
                readFrame(bytes, body, length, &layout);
                if (!layout.frame || !toEnd)
                    break;
            }
        } else if (marker == 0xDD) {
            // The restart interval holds for the scans after it until another sets it.
            if (length >= 2)
                layout.restartInterval = unsigned(qMax(0, bytes.at(body)) << 8 | qMax(0, bytes.at(body + 1)));
        } else if (marker == 0xDA) {
            if (!layout.frame)
                break;
            layout.work += scanWork(bytes, body, length, layout);
            if (++layout.scans > MaxJpegScans || layout.work > layout.allowance) {
                layout.pastCeiling = true;
                break;
            }
            // The coded data runs to the next marker that is not a stuffed byte or a restart.
            const qint64 start = pos;
            for (;;) {
                const qint64 ff = bytes.nextFF(pos);
                const int next = ff < 0 ? -1 : bytes.at(ff + 1);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    pos = ff + 2;
                    continue;
                }
                // Data cut off inside the scan counts as far as the file goes.
                layout.codedBytes += quint64((ff < 0 ? qMax(start, device->size()) : ff) - start);
                pos = next < 0 ? -1 : ff;
                break;
            }
            if (pos < 0)
                break;
        }
    }
    return layout;
}

// The least entropy-coded bytes a JPEG (or a JPEG-coded strip or tile) of this layout holds once
// its decode costs more than a real photo: Huffman coding spends a bit a stored block at least
// (its DC code). Arithmetic coding has no least: its adaptive decisions grow so likely on a flat
// picture that a block costs a tiny fraction of a bit (cjpeg codes a flat 16384 x 16384 in 206
// bytes), so its cost is held by its work and the decode limit alone.
quint64 leastJpegBytes(const JpegLayout& layout)
{
    return layout.huffman() ? layout.storedBlocks() / 8 : 0;
}

// Why a JPEG would not be decoded, or nullptr: "image/toocostly" past the ceilings of its
// segments or scans, or past its work allowance (jpegWorkAllowance: the dearest scan script real
// encoders write for its stated size and layout, and JpegSlackWork more), "image/datashort" when a picture past a real
// photo's cost states more than its coded data can fill, "image/decodefailed" without a frame
// header. A decode costing no more than a real photo (RealPhotoBytes of picture,
// RealPhotoJpegWork) opens whatever its data. Only the scans' entropy-coded bytes count:
// comments, metadata and bytes after the picture fill nothing.
const char* jpegLayoutRefusal(const JpegLayout& layout)
{
    if (layout.pastCeiling) {
        if (layout.frame && layout.work > layout.allowance)
            DecodeControl::noteWork(layout.work, jpegStatedWork(layout.shape()));
        return "image/toocostly";
    }
    if (!layout.frame || layout.width == 0 || layout.height == 0)
        return "image/decodefailed";
    if (layout.width * layout.height * 4 <= RealPhotoBytes && layout.work <= RealPhotoJpegWork)
        return nullptr;
    if (layout.codedBytes >= leastJpegBytes(layout))
        return nullptr;
    DecodeControl::noteData(layout.codedBytes, leastJpegBytes(layout));
    return "image/datashort";
}

bool jpegHolds(QIODevice* device, bool* costly)
{
    const char* why = jpegLayoutRefusal(walkJpeg(device, true));
    *costly = why && std::strcmp(why, "image/toocostly") == 0;
    return !why;
}

// The least bytes a TIFF page of w x h needs by its compression, counted on its samples as
// stored; 0 when unknown.
quint64 leastTiffBytes(const TiffLayout& layout, quint64 w, quint64 h)
{
    const quint64 bits = layout.bits, samples = layout.samples, compression = layout.compression;
    // YCbCr may be stored subsampled, at most 4 x 4: a block of 16 lumas and two chromas.
    const bool subsampled = layout.photometric == 6 && samples == 3 && layout.planar != 2;
    const quint64 raw = subsampled ? ceilDiv(ceilDiv(w, 4) * 18 * bits, 8) * ceilDiv(h, 4)
                                   : ceilDiv(w * bits * samples, 8) * h;
    switch (compression) {
    case 1: // none
        return raw;
    case 32773: // PackBits: two bytes for a run of 128
        return raw / 64;
    case 5: // LZW: a 12-bit code for at most 3839 bytes
        return raw / 2560;
    case 8:
    case 32946: // deflate
        return raw / DeflateBestRatio;
    case 6:
    case 7: // JPEG: a bit for each 8 x 8 block of 8-bit samples
        return raw / 512;
    case 2:
    case 3:
    case 4: // CCITT: a bit a row at best
        return h / 8;
    case 34925: // LZMA
        return leastLzmaBytes(raw);
    case 50000: // ZSTD
        return leastZstdBytes(raw);
    default: // a compression libtiff is not known to decode here
        return leastWithoutRule(w * h * 4, raw);
    }
}

// Whether JPEG-coded strips or tiles stay within the work a JPEG is let take: each is walked as
// the stream libtiff hands libjpeg (the tables of the page's JPEGTables, then the strip or tile
// with any tables of its own), and their work and their scans' coded bytes count together,
// within the allowance of one JPEG of the page's size in the strips' layout (the costliest any
// strip states). libtiff decodes a strip each time the page names it, so bytes named twice cost
// twice (walked once). *costly says a refusal is for the work.
bool jpegStripsHold(QIODevice* device, const TiffLayout& layout, bool* costly)
{
    QByteArray tables;
    if (layout.jpegTablesLength >= 4 && layout.jpegTablesLength < (quint64(1) << 24)
        && device->seek(qint64(layout.jpegTablesOffset))) {
        tables = device->read(qint64(layout.jpegTablesLength));
        // An abbreviated stream: its tables without their end, then the strip without its start.
        if (tables.size() >= 4 && uchar(tables[0]) == 0xFF && uchar(tables[1]) == 0xD8)
            tables.chop(uchar(tables[tables.size() - 2]) == 0xFF && uchar(tables[tables.size() - 1]) == 0xD9 ? 2 : 0);
        else
            tables.clear();
    }
    std::vector<std::pair<quint64, quint64>> strips = layout.extents;
    std::sort(strips.begin(), strips.end());
    quint64 work = 0, coded = 0, least = 0, stated = 0;
    for (size_t k = 0; k < strips.size();) {
        const auto strip = strips[k];
        quint64 named = 0;
        for (; k < strips.size() && strips[k] == strip; ++k)
            ++named;
        if (strip.second > quint64(INT_MAX / 2) || !device->seek(qint64(strip.first)))
            return false;
        QByteArray stream = device->read(qint64(strip.second));
        if (!tables.isEmpty() && stream.startsWith("\xFF\xD8"))
            stream = tables + stream.mid(2);
        QBuffer buffer(&stream);
        if (!buffer.open(QIODevice::ReadOnly))
            return false;
        const JpegLayout jpeg = walkJpeg(&buffer, true);
        if (jpeg.frame) {
            JpegFrameShape page = jpeg.shape();
            page.width = layout.width;
            page.height = layout.height;
            stated = qMax(stated, jpegStatedWork(page));
        }
        const quint64 allowance = stated + JpegSlackWork;
        if (jpeg.pastCeiling || jpeg.work > allowance / named) {
            *costly = true;
            const quint64 counted = jpeg.pastCeiling ? jpeg.work : jpeg.work * named;
            if (counted > allowance)
                DecodeControl::noteWork(counted, stated);
            return false;
        }
        work += jpeg.work * named;
        coded += jpeg.codedBytes;
        least += leastJpegBytes(jpeg);
        if (work > allowance) {
            *costly = true;
            DecodeControl::noteWork(work, stated);
            return false;
        }
    }
    // As for a JPEG file: a real photo's cost opens whatever its data.
    if (layout.width * layout.height * 4 <= RealPhotoBytes && work <= RealPhotoJpegWork)
        return true;
    return coded >= least;
}

// Whether a TIFF page's strips or tiles hold at least what its compression needs, counting the
// bytes they take in the file (not what else the file holds), and JPEG-coded ones their work;
// *costly (when given) says a refusal is for the work.
bool tiffHolds(QIODevice* device, qint64 fileSize, quint64 w, quint64 h, int page, bool* costly = nullptr)
{
    bool ignored = false;
    if (!costly)
        costly = &ignored;
    const TiffLayout layout = tiffLayout(device, page, true);
    if (!layout.read)
        return fileSize >= 0;
    // Without strips libtiff reads nothing: the file is the most it could read.
    const quint64 coded = layout.hasStrips ? layout.codedBytes : quint64(qMax<qint64>(0, fileSize));
    if (coded < leastTiffBytes(layout, w, h)) {
        DecodeControl::noteData(coded, leastTiffBytes(layout, w, h));
        return false;
    }
    if ((layout.compression == 6 || layout.compression == 7) && layout.hasStrips)
        return jpegStripsHold(device, layout, costly);
    return true;
}

// *costly says a refusal is for the decode's work rather than its data.
bool holds(QIODevice* device, const QByteArray& format, const QByteArray& head, qint64 fileSize, quint64 w,
           quint64 h, bool* costly);

} // namespace

QSize webpCanvasSize(QIODevice* device)
{
    if (!device)
        return QSize();
    const QByteArray head = device->peek(30);
    if (head.size() < 30 || !head.startsWith("RIFF") || head.mid(8, 4) != "WEBP")
        return QSize();
    const QByteArray fourcc = head.mid(12, 4);
    if (fourcc == "VP8X")
        return QSize(int(le24(head, 24)) + 1, int(le24(head, 27)) + 1);
    return webpFrameSize(fourcc, head.mid(20));
}

const char* jpegRefusal(QIODevice* device)
{
    if (!device || device->isSequential())
        return "image/decodefailed";
    const qint64 saved = device->pos();
    const char* why = jpegLayoutRefusal(walkJpeg(device, true));
    device->seek(saved);
    return why;
}

QSize jpegFrameSize(QIODevice* device, bool* progressive)
{
    if (progressive)
        *progressive = false;
    if (!device || device->isSequential())
        return QSize();
    const qint64 saved = device->pos();
    const JpegLayout layout = walkJpeg(device, false);
    device->seek(saved);
    if (progressive)
        *progressive = layout.progressive();
    if (!layout.frame || layout.pastCeiling || layout.width == 0 || layout.height == 0)
        return QSize();
    return QSize(int(layout.width), int(layout.height));
}

namespace {

// A size whose sides both lie in 1 .. INT_MAX, else invalid.
QSize sideSize(qint64 w, qint64 h)
{
    if (w < 1 || h < 1 || w > INT_MAX || h > INT_MAX)
        return QSize();
    return QSize(int(w), int(h));
}

QSize pngStatedSize(QIODevice* device)
{
    // The signature, then IHDR first with its 13 bytes.
    const QByteArray head = device->read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n")
        || qFromBigEndian<quint32>(head.constData() + 8) != 13 || head.mid(12, 4) != "IHDR")
        return QSize();
    return sideSize(qFromBigEndian<quint32>(head.constData() + 16), qFromBigEndian<quint32>(head.constData() + 20));
}

// Qt's reader decodes into the logical screen; a side of it that is 0 becomes the first
// frame's reach (its offset and its side) on that axis.
QSize gifStatedSize(QIODevice* device)
{
    MarkerSearch bytes(device);
    int h[13];
    for (int k = 0; k < 13; ++k)
        h[k] = bytes.at(k);
    if (h[12] < 0 || h[0] != 'G' || h[1] != 'I' || h[2] != 'F' || h[3] != '8')
        return QSize();
    qint64 w = h[6] | h[7] << 8, ht = h[8] | h[9] << 8;
    if (w > 0 && ht > 0)
        return QSize(int(w), int(ht));
    qint64 pos = 13 + ((h[10] & 0x80) ? 3 * (qint64(2) << (h[10] & 7)) : 0);
    for (;;) {
        const int kind = bytes.at(pos);
        if (kind == 0x21) {
            pos += 2;
            for (int n = bytes.at(pos); n > 0; n = bytes.at(pos))
                pos += n + 1;
            if (bytes.at(pos) < 0)
                return QSize();
            ++pos;
        } else if (kind == 0x2C) {
            int d[8];
            for (int k = 0; k < 8; ++k)
                d[k] = bytes.at(pos + 1 + k);
            if (d[7] < 0)
                return QSize();
            if (w <= 0)
                w = (d[0] | d[1] << 8) + (d[4] | d[5] << 8);
            if (ht <= 0)
                ht = (d[2] | d[3] << 8) + (d[6] | d[7] << 8);
            return sideSize(w, ht);
        } else {
            return QSize(); // the trailer or damage before any frame
        }
    }
}

QSize bmpStatedSize(QIODevice* device)
{
    const QByteArray head = device->read(26);
    if (head.size() < 22 || !head.startsWith("BM"))
        return QSize();
    const quint32 infoSize = le32(head, 14);
    // The headers Qt's handler reads: the old one of 12 bytes with signed 16-bit sides, those of
    // Windows 3, OS/2 2, Windows 4 and 5 with 32-bit ones.
    if (infoSize != 12 && infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return QSize();
    qint64 w = 0, h = 0;
    if (infoSize != 12) {
        if (head.size() < 26)
            return QSize();
        w = qint32(le32(head, 18));
        h = qint32(le32(head, 22));
    } else {
        w = qint16(le16(head, 18));
        h = qint16(le16(head, 20));
    }
    // A negative height is a picture stored top-down.
    return sideSize(w, h < 0 ? -h : h);
}

QSize psdStatedSize(QIODevice* device)
{
    const QByteArray head = device->read(26);
    if (head.size() < 26 || !head.startsWith("8BPS"))
        return QSize();
    const quint16 version = qFromBigEndian<quint16>(head.constData() + 4);
    if (version != 1 && version != 2)
        return QSize();
    return sideSize(qFromBigEndian<quint32>(head.constData() + 18), qFromBigEndian<quint32>(head.constData() + 14));
}

} // namespace

bool readsStatedSize(const QByteArray& format)
{
    static const char* const formats[] = {"jpeg", "jpg", "png", "gif", "bmp", "tiff", "tif", "webp", "psd", "psb"};
    for (const char* f : formats) {
        if (format == f)
            return true;
    }
    return false;
}

QSize statedSize(QIODevice* device, const QByteArray& format)
{
    if (!device || device->isSequential() || !readsStatedSize(format))
        return QSize();
    if (format == "jpeg" || format == "jpg")
        return jpegFrameSize(device);
    if (format == "tiff" || format == "tif") {
        const TiffLayout layout = tiffLayout(device);
        return layout.read ? sideSize(qint64(qMin<quint64>(layout.width, INT_MAX + quint64(1))),
                                      qint64(qMin<quint64>(layout.height, INT_MAX + quint64(1))))
                           : QSize();
    }
    const qint64 saved = device->pos();
    QSize size;
    if (format == "webp") {
        size = device->seek(0) ? webpCanvasSize(device) : QSize();
    } else if (device->seek(0)) {
        if (format == "png")
            size = pngStatedSize(device);
        else if (format == "gif")
            size = gifStatedSize(device);
        else if (format == "bmp")
            size = bmpStatedSize(device);
        else
            size = psdStatedSize(device);
    }
    device->seek(saved);
    return size;
}

quint64 leastHeifBytes(quint64 tiles)
{
    // A coded picture is at least a NAL unit: its 4-byte length, its 2-byte header and a byte of
    // slice.
    return qMax<quint64>(1, tiles) * 7;
}

quint64 mostPngImageDataBytes(quint64 w, quint64 h, int depth, int colourType, bool interlaced)
{
    const quint64 rows = pngRowBytes(w, h, depth, colourType, interlaced);
    // A stored block holds at most 65,535 bytes behind its 5 bytes; the zlib stream adds 6.
    const quint64 stored = rows + 5 * (rows / 65535 + 1) + 6;
    // An encoder that flushes after each row adds an empty stored block and a block header:
    // 12 bytes a row (of each pass) are room for that.
    const quint64 rowCount = interlaced ? 2 * h : h;
    return stored + rows / 8 + 12 * rowCount + 1024;
}

bool pngDataEndsWithItsRows(QIODevice* device)
{
    if (!device || device->isSequential())
        return true;
    const qint64 saved = device->pos();
    const QByteArray head = device->seek(0) ? device->read(33) : QByteArray();
    if (head.size() < 29 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") {
        device->seek(saved);
        return true;
    }
    const quint64 w = qFromBigEndian<quint32>(head.constData() + 16), h = qFromBigEndian<quint32>(head.constData() + 20);
    const quint64 rows = pngRowBytes(w, h, uchar(head[24]), uchar(head[25]), head[28] != 0);
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) {
        device->seek(saved);
        return true;
    }
    static thread_local char sink[1 << 16];
    quint64 left = 0; // bytes of image data after the rows' end
    bool inData = false, rowsOut = false, ended = false;
    qint64 pos = 8;
    const qint64 size = device->size();
    while (pos + 8 <= size && device->seek(pos)) {
        const QByteArray chunk = device->read(8);
        if (chunk.size() < 8)
            break;
        const qint64 length = qFromBigEndian<quint32>(chunk.constData());
        const bool data = chunk.mid(4, 4) == "IDAT";
        if (chunk.mid(4, 4) == "IEND" || (inData && !data))
            break;
        inData = data;
        pos += 12 + length;
        if (!data)
            continue;
        for (qint64 at = 0; at < length;) {
            const QByteArray part = device->read(qMin<qint64>(length - at, 1 << 16));
            if (part.isEmpty())
                break;
            at += part.size();
            if (rowsOut || ended) {
                left += quint64(part.size());
                continue;
            }
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.constData()));
            z.avail_in = uInt(part.size());
            while (z.avail_in > 0 && !rowsOut && !ended) {
                z.next_out = reinterpret_cast<Bytef*>(sink);
                z.avail_out = uInt(qMin<quint64>(sizeof sink, rows - z.total_out));
                const int result = inflate(&z, Z_NO_FLUSH);
                rowsOut = z.total_out >= rows;
                ended = result != Z_OK;
            }
            left += z.avail_in;
        }
    }
    inflateEnd(&z);
    device->seek(saved);
    // After the rows: the stream's last block code, an empty block, its check value.
    return !rowsOut || left <= 64;
}

bool tiffPageFits(QIODevice* device, int page)
{
    if (!device || device->isSequential())
        return false;
    const TiffLayout layout = tiffLayout(device, page);
    if (!layout.read || exceedsDecodeLimit(qint64(qMin<quint64>(layout.width, INT_MAX)),
                                           qint64(qMin<quint64>(layout.height, INT_MAX))))
        return false;
    const qint64 saved = device->pos();
    const bool fits = tiffHolds(device, device->size(), layout.width, layout.height, page);
    device->seek(saved);
    return fits;
}

bool pixelDataFits(QIODevice* device, const QByteArray& format, const QSize& size)
{
    return !pixelDataRefusal(device, format, size);
}

const char* pixelDataRefusal(QIODevice* device, const QByteArray& format, const QSize& size)
{
    if (!device || device->isSequential() || !size.isValid() || size.isEmpty())
        return nullptr;
    const quint64 w = quint64(size.width()), h = quint64(size.height());
    // Readers move the device as they read the header: the file is looked at from its start.
    const qint64 saved = device->pos();
    if (!device->seek(0))
        return nullptr;
    const qint64 fileSize = device->size();
    const QByteArray head = device->peek(256);
    const char* why = nullptr;
    bool costly = false;
    if (!holds(device, format, head, fileSize, w, h, &costly)) {
        // A PNG whose stream goes on past what its rows can take is not short of data: its
        // decoder would inflate all of it.
        const qint64 data = format == "png" && head.size() >= 29 && device->seek(0) ? pngImageDataBytes(device) : -1;
        why = costly || (data >= 0 && quint64(data) > mostPngImageDataBytes(w, h, uchar(head[24]), uchar(head[25]), head[28] != 0))
            ? "image/toocostly"
            : "image/datashort";
    }
    device->seek(saved);
    return why;
}

namespace {

bool holds(QIODevice* device, const QByteArray& format, const QByteArray& head, qint64 fileSize, quint64 w,
           quint64 h, bool* costly)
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
    } else if (format == "tif" || format == "tiff") {
        return tiffHolds(device, fileSize, w, h, 0, costly);
    } else if (format == "wbmp") {
        least = ceilDiv(w, 8) * h;
    } else if (format == "gif") {
        return gifHolds(device, w, h);
    } else if (format == "webp") {
        return webpHolds(device, fileSize, w, h);
    } else if (format == "jpeg" || format == "jpg") {
        return jpegHolds(device, costly);
    } else if (format == "psd" || format == "psb") {
        least = leastPsdBytes(device, head, w, h);
    } else if (format == "png" && head.size() >= 29) {
        const quint64 rows = h * (1 + ceilDiv(w * pngBitsPerPixel(uchar(head[24]), uchar(head[25])), 8));
        // Deflate codes a 258-byte match in two bits at best.
        const qint64 data = pngImageDataBytes(device);
        const quint64 coded = quint64(data < 0 ? qMax<qint64>(0, fileSize) : data);
        if (coded < rows / DeflateBestRatio)
            DecodeControl::noteData(coded, rows / DeflateBestRatio);
        return coded >= rows / DeflateBestRatio
            && (data < 0 || coded <= mostPngImageDataBytes(w, h, uchar(head[24]), uchar(head[25]), head[28] != 0));
    } else if (format == "svg" || format == "svgz") {
        return true; // a drawing has no pixel data: its guard bounds it
    }
    // A format the bound does not know is held to deflate's best ratio over the decoded picture
    // (what it stores is not known here) once that passes a real photo's.
    if (least == 0)
        least = leastWithoutRule(w * h * 4, w * h * 4);
    if (fileSize >= 0 && quint64(fileSize) < least)
        DecodeControl::noteData(quint64(fileSize), least);
    return fileSize >= 0 && quint64(fileSize) >= least;
}

} // namespace

} // namespace IMG
