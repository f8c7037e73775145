#include "image/gif/GifReader.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/JpegReader.h"

#include <QIODevice>

#include <gif_lib.h>

#include <array>
#include <memory>
#include <vector>

namespace IMG {

void GifDecoderClose::operator()(GifFileType* gif) const
{
    int error = 0;
    if (gif)
        DGifCloseFile(gif, &error);
}

namespace {

// The stored row of an interlaced frame's index-th row read: its four passes start at rows 0, 4,
// 2 and 1, every 8th, 8th, 4th and 2nd row.
int interlacedRow(int index, int height)
{
    static const int start[4] = {0, 4, 2, 1};
    static const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = start[pass] < height ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
        if (index < rows)
            return start[pass] + index * step[pass];
        index -= rows;
    }
    return -1;
}

// What Qt's GIF handler gives an index past the map: white, clear where the frame has a
// transparent index.
constexpr QRgb Clear = 0x00ffffffu;

// The LZW decoder of a frame's image data, fed byte by byte, reading codes as Qt's GIF handler
// does: a minimum code size up to 12 (a table of literals alone), and a full table kept until a
// clear code.
class GifLzw {
public:
    explicit GifLzw(int minimum)
        : m_minimum(minimum), m_clear(minimum >= 1 && minimum <= 12 ? 1 << minimum : 0), m_end(m_clear + 1)
    {
        reset();
        for (int i = 0; i < m_clear && i < MaxCodes; ++i) {
            m_prefix[size_t(i)] = -1;
            m_suffix[size_t(i)] = i;
        }
    }
    static constexpr int MaxCodes = 4096;

    bool valid() const { return m_minimum >= 1 && m_minimum <= 12; }

    enum Step { Going, Ended, Broken };

    // Takes one byte of image data and hands each index it completes to out: Ended at the end
    // code, Broken at a code whose string the table cannot make.
    template <typename Out>
    Step feed(uchar byte, Out&& out)
    {
        m_bits |= quint32(byte) << m_bitCount;
        m_bitCount += 8;
        while (m_bitCount >= m_size) {
            const int code = int(m_bits & ((1u << m_size) - 1));
            m_bits >>= m_size;
            m_bitCount -= m_size;
            if (code == m_clear) {
                reset();
                continue;
            }
            if (code == m_end)
                return Ended;
            if (m_old < 0) {
                if (code >= m_clear)
                    return Broken;
                out(code);
                m_first = code;
                m_old = code;
                continue;
            }
            int walk = code;
            size_t depth = 0;
            // A code past the table stands for the last string and its own first index, as
            // Qt's handler reads it (the string just being made, when it is the next code).
            if (code >= m_next) {
                m_stack[depth++] = m_first;
                walk = m_old;
            }
            while (walk >= m_clear) {
                if (walk <= m_end || walk >= m_next || depth >= size_t(MaxCodes))
                    return Broken;
                m_stack[depth++] = m_suffix[size_t(walk)];
                walk = m_prefix[size_t(walk)];
            }
            m_first = m_suffix[size_t(walk)];
            m_stack[depth++] = m_first;
            while (depth > 0)
                out(m_stack[--depth]);
            if (m_next < MaxCodes) {
                m_prefix[size_t(m_next)] = m_old;
                m_suffix[size_t(m_next)] = m_first;
                ++m_next;
                if (m_next == (1 << m_size) && m_size < 12)
                    ++m_size;
            }
            m_old = code;
        }
        return Going;
    }

private:
    void reset()
    {
        m_size = m_minimum + 1;
        m_next = m_end + 1;
        m_old = -1;
    }

    int m_minimum;
    int m_clear;
    int m_end;
    int m_size = 0;
    int m_next = 0;
    int m_old = -1;
    int m_first = 0;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    std::array<int, MaxCodes> m_prefix{};
    std::array<int, MaxCodes> m_suffix{};
    std::array<int, MaxCodes + 1> m_stack{};
};

} // namespace

QImage readGifFirstFrame(QIODevice* device)
{
    if (!device)
        return QImage();
    int error = 0;
    std::unique_ptr<GifFileType, GifDecoderClose> gif(DGifOpen(device, gifReadDevice, &error));
    if (!gif)
        return QImage();
    const int sw = gif->SWidth;
    const int sh = gif->SHeight;
    if (exceedsDecodeLimit(sw, sh))
        return QImage();
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return QImage();
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return QImage();
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 0x01) ? int(block[4]) : -1;
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return QImage();
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return QImage(); // the trailer before any frame, or damage
        break;
    }
    // The frame is read here from its descriptor on: giflib refuses a minimum code size past 8,
    // which Qt's handler reads, and codes a full table still allows.
    uchar d[9];
    if (device->read(reinterpret_cast<char*>(d), 9) != 9)
        return QImage();
    const int left = d[0] | d[1] << 8;
    const int top = d[2] | d[3] << 8;
    const int width = d[4] | d[5] << 8;
    const int height = d[6] | d[7] << 8;
    const bool interlaced = (d[8] & 0x40) != 0;
    QByteArray localMap;
    if (d[8] & 0x80) {
        localMap = device->read(qint64(3) * (2 << (d[8] & 7)));
        if (localMap.size() != 3 * (2 << (d[8] & 7)))
            return QImage();
    }
    char minimum = 0;
    if (!device->getChar(&minimum))
        return QImage();
    const ColorMapObject* globalMap = gif->SColorMap;
    if ((localMap.isEmpty() && !globalMap) || width < 1 || height < 1)
        return QImage();
    QImage screen(sw, sh, transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (screen.isNull())
        return QImage();
    // Indices past the frame's map are white, clear with a transparent index; the transparent
    // index itself is clear.
    std::vector<QRgb> palette(GifLzw::MaxCodes, transparent >= 0 ? 0u : Clear);
    if (!localMap.isEmpty()) {
        for (int i = 0; i < localMap.size() / 3; ++i)
            palette[size_t(i)] = qRgb(uchar(localMap[3 * i]), uchar(localMap[3 * i + 1]), uchar(localMap[3 * i + 2]));
    } else {
        for (int i = 0; i < globalMap->ColorCount && i < 256; ++i) {
            const GifColorType& c = globalMap->Colors[i];
            palette[size_t(i)] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
    if (transparent >= 0)
        palette[size_t(transparent)] = 0;
    // What the frame leaves uncovered is clear when it has a transparent index, else the screen's
    // background colour (looked up in the frame's map) when the screen has a map of its own.
    screen.fill(0u);
    const bool covers = left == 0 && top == 0 && width >= sw && height >= sh;
    if (!covers && transparent >= 0)
        screen.fill(palette[size_t(transparent)]);
    else if (!covers && globalMap)
        screen.fill(palette[size_t(gif->SBackGroundColor & 0xff)]);

    GifLzw lzw(static_cast<uchar>(minimum));
    if (!lzw.valid())
        return QImage();
    std::vector<int> line(static_cast<size_t>(width));
    const int visible = qMax(0, qMin(width, sw - left));
    int row = 0;
    size_t filled = 0;
    const auto takeRowPart = [&](size_t count) {
        const int y = top + (interlaced ? interlacedRow(row, height) : row);
        ++row;
        filled = 0;
        if (y < 0 || y >= sh || visible <= 0)
            return;
        QRgb* out = reinterpret_cast<QRgb*>(screen.scanLine(y)) + left;
        const int n = qMin(visible, int(count));
        for (int x = 0; x < n; ++x) {
            const int index = line[size_t(x)];
            if (index != transparent)
                out[x] = palette[size_t(index)];
        }
    };
    bool ended = false;
    char block[256];
    while (row < height && !ended) {
        if (DecodeControl::cancelled()) {
            DecodeControl::stop("image/cancelled");
            return QImage();
        }
        char length = 0;
        if (!device->getChar(&length))
            return QImage();
        if (uchar(length) == 0)
            break;
        const int n = uchar(length);
        if (device->read(block, n) != n)
            return QImage();
        for (int i = 0; i < n && row < height && !ended; ++i) {
            const GifLzw::Step step = lzw.feed(uchar(block[i]), [&](int index) {
                if (row >= height)
                    return;
                line[filled++] = index;
                if (filled == line.size())
                    takeRowPart(filled);
            });
            // Qt's handler gives nothing for a frame with a code it cannot read.
            if (step == GifLzw::Broken)
                return QImage();
            ended = step == GifLzw::Ended;
        }
    }
    // Data ended by its own marks before every pixel came leaves the rest as it was, as Qt's
    // handler does; a file cut short is damage.
    if (row < height && filled > 0)
        takeRowPart(filled);
    return screen;
}

} // namespace IMG
