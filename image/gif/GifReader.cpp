#include "image/gif/GifReader.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PixelDataBound.h"
#include "image/gif/GifLzw.h"

#include <QIODevice>

#include <gif_lib.h>

#include <algorithm>

namespace IMG {

void GifDecoderClose::operator()(GifFileType* gif) const
{
    int error = 0;
    if (gif)
        DGifCloseFile(gif, &error);
}

namespace {

constexpr int PassStart[4] = {0, 4, 2, 1};
constexpr int PassStep[4] = {8, 8, 4, 2};

int rowsOfPass(int pass, int height)
{
    return PassStart[pass] < height ? (height - PassStart[pass] + PassStep[pass] - 1) / PassStep[pass] : 0;
}

// The stored row of an interlaced frame's index-th row read: its four passes start at rows 0, 4,
// 2 and 1, every 8th, 8th, 4th and 2nd row.
int interlacedRow(int index, int height)
{
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = rowsOfPass(pass, height);
        if (index < rows)
            return PassStart[pass] + index * PassStep[pass];
        index -= rows;
    }
    return -1;
}

// How many rows of a frame are read before the last one that lies above the screen's bottom
// (limit rows of it do): nothing after them is drawn.
int rowsToRead(int height, bool interlaced, int limit)
{
    limit = qMin(limit, height);
    if (limit <= 0)
        return 0;
    if (!interlaced)
        return limit;
    int read = 0;
    int needed = 0;
    for (int pass = 0; pass < 4; ++pass) {
        const int inPass = rowsOfPass(pass, limit);
        if (inPass > 0)
            needed = read + inPass;
        read += rowsOfPass(pass, height);
    }
    return needed;
}

// What Qt's GIF handler gives an index past the map: white, clear where the frame has a
// transparent index.
constexpr QRgb Clear = 0x00ffffffu;

void fillRect(QImage& image, int x, int y, int w, int h, QRgb colour)
{
    const int right = qMin(image.width(), x + w);
    const int bottom = qMin(image.height(), y + h);
    for (int row = qMax(0, y); row < bottom; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        std::fill(line + qMax(0, x), line + qMax(qMax(0, x), right), colour);
    }
}

// Where a frame's indices go: the rows and columns of it on the screen are kept a row at a time
// and drawn, the rest skipped as the decoder hands them on.
class FrameRaster {
public:
    FrameRaster(QImage& screen, int left, int top, int width, int height, bool interlaced,
                const std::vector<QRgb>& palette, int transparent)
        : m_screen(screen), m_left(left), m_top(top), m_width(width), m_height(height),
          m_interlaced(interlaced), m_palette(palette), m_transparent(transparent),
          m_visible(qMax(0, qMin(width, screen.width() - left))),
          m_needed(m_visible > 0 ? rowsToRead(height, interlaced, screen.height() - top) : 0),
          m_line(size_t(m_visible))
    {
        startRow();
    }

    // Whether every row that reaches the screen has been read.
    bool done() const { return m_row >= m_needed; }
    // Whether any index has come.
    bool started() const { return m_started; }

    void take(const GifLzw& lzw, int string, int length)
    {
        m_started = true;
        int from = 0;
        while (length > 0 && !done()) {
            const int n = qMin(length, m_width - m_x);
            if (m_y >= 0 && m_x < m_visible)
                lzw.copy(string, from, qMin(m_x + n, m_visible) - m_x, m_line.data() + m_x);
            m_x += n;
            from += n;
            length -= n;
            if (m_x == m_width) {
                put(m_visible);
                ++m_row;
                startRow();
            }
        }
    }

    // Draws what the row being read holds so far (the data ended inside it).
    void finish()
    {
        if (!done() && m_x > 0)
            put(qMin(m_visible, m_x));
    }

private:
    void startRow()
    {
        m_x = 0;
        if (done()) {
            m_y = -1;
            return;
        }
        const int y = m_top + (m_interlaced ? interlacedRow(m_row, m_height) : m_row);
        m_y = y < m_screen.height() ? y : -1;
    }

    void put(int count)
    {
        if (m_y < 0)
            return;
        QRgb* out = reinterpret_cast<QRgb*>(m_screen.scanLine(m_y)) + m_left;
        const QRgb* palette = m_palette.data();
        for (int x = 0; x < count; ++x) {
            const int index = m_line[size_t(x)];
            if (index != m_transparent)
                out[x] = palette[index];
        }
    }

    QImage& m_screen;
    int m_left, m_top, m_width, m_height;
    bool m_interlaced;
    const std::vector<QRgb>& m_palette;
    int m_transparent;
    int m_visible;
    int m_needed;
    std::vector<quint16> m_line;
    int m_row = 0;
    int m_x = 0;
    int m_y = -1;
    bool m_started = false;
};

int le16(const uchar* d)
{
    return d[0] | d[1] << 8;
}

} // namespace

GifReader::GifReader(QIODevice* device, Reading reading) : m_device(device), m_reading(reading)
{
    m_spent = !device || !readHeader();
}

bool GifReader::readHeader()
{
    uchar h[13];
    if (m_device->read(reinterpret_cast<char*>(h), 13) != 13 || memcmp(h, "GIF8", 4) != 0)
        return false;
    int w = le16(h + 6), height = le16(h + 8);
    if (h[10] & 0x80) {
        const int bytes = 3 * (2 << (h[10] & 7));
        m_globalMap = m_device->read(bytes);
        if (m_globalMap.size() != bytes)
            return false;
    }
    m_background = h[11];
    if (w <= 0 || height <= 0) {
        // The first frame's reach, as the size the reader states.
        const QSize stated = statedSize(m_device, "gif");
        if (!stated.isValid())
            return false;
        w = stated.width();
        height = stated.height();
    }
    m_screenSize = QSize(w, height);
    return true;
}

bool GifReader::skipSubBlocks()
{
    for (int blocks = 0;; ++blocks) {
        // A skip through a long frame still looks at the request's cancel now and then.
        if ((blocks & 4095) == 4095 && DecodeControl::cancelled()) {
            DecodeControl::stop("image/cancelled");
            return false;
        }
        char length = 0;
        if (!m_device->getChar(&length))
            return false;
        if (uchar(length) == 0)
            return true;
        if (m_device->skip(uchar(length)) != uchar(length))
            return false;
    }
}

QRgb GifReader::globalColour(int index) const
{
    if (index < 0 || index * 3 + 2 >= m_globalMap.size())
        return 0;
    return qRgb(uchar(m_globalMap[3 * index]), uchar(m_globalMap[3 * index + 1]), uchar(m_globalMap[3 * index + 2]));
}

void GifReader::dispose(int transparent)
{
    const Frame& f = m_previous;
    if (m_previousDisposal == 2) {
        // The background the frame covered: clear white when the frame coming has a transparent
        // index, as Qt's handler clears it, else the screen's background colour.
        const QRgb colour = transparent >= 0 ? Clear : globalColour(m_background);
        fillRect(m_screen, f.left, f.top, f.width, f.height, colour);
    } else if (m_previousDisposal == 3 && !m_backing.isNull()) {
        const int w = m_backing.width();
        for (int y = 0; y < m_backing.height(); ++y)
            memcpy(m_screen.scanLine(f.top + y) + 4 * f.left, m_backing.constScanLine(y), size_t(w) * 4);
    }
    m_backing = QImage();
    m_previousDisposal = 0;
}

GifReader::Drawn GifReader::draw(const Frame& f, const std::vector<QRgb>& palette, int transparent)
{
    char minimum = 0;
    if (!m_device->getChar(&minimum))
        return Damaged;
    GifLzw lzw(static_cast<uchar>(minimum));
    if (!lzw.valid())
        return Damaged;
    FrameRaster raster(m_screen, f.left, f.top, f.width, f.height, f.interlaced, palette, transparent);
    bool ended = false;
    char block[256];
    // A file cut short inside the data, or a code no table holds, ends the frame and the file, as
    // in Qt's handler: the frame is what came before, nothing when nothing did.
    const auto cutShort = [&raster]() {
        if (!raster.started())
            return Damaged;
        raster.finish();
        return Broken;
    };
    while (!raster.done() && !ended) {
        if (DecodeControl::cancelled()) {
            DecodeControl::stop("image/cancelled");
            return Cancelled;
        }
        char length = 0;
        if (!m_device->getChar(&length))
            return cutShort();
        if (uchar(length) == 0) {
            // The data ended by its own marks before every pixel came: the rest is left as it
            // was, as Qt's handler does.
            raster.finish();
            return Whole;
        }
        const int n = uchar(length);
        const int got = int(qMax<qint64>(0, m_device->read(block, n)));
        for (int i = 0; i < got && !raster.done() && !ended; ++i) {
            const GifLzw::Step step = lzw.feed(uchar(block[i]), [&](int string, int count) {
                raster.take(lzw, string, count);
            });
            if (step == GifLzw::Broken)
                return cutShort();
            ended = step == GifLzw::Ended;
        }
        if (got != n && !raster.done() && !ended)
            return cutShort();
    }
    raster.finish();
    // The first frame is all that is wanted: nothing after its last row on the screen is read.
    if (m_reading == FirstFrame || skipSubBlocks())
        return Whole;
    // Cut short after what it draws: the frame is drawn, and the file's last.
    return DecodeControl::cancelled() ? Cancelled : Broken;
}

QImage GifReader::read(int* delay)
{
    if (delay)
        *delay = 0;
    if (m_spent)
        return QImage();
    const auto spend = [this]() {
        m_spent = true;
        return QImage();
    };
    const int sw = m_screenSize.width(), sh = m_screenSize.height();
    if (exceedsDecodeLimit(sw, sh))
        return spend();
    const bool first = m_screen.isNull();
    int transparent = -1;
    int disposal = 0;
    for (;;) {
        char kind = 0;
        if (!m_device->getChar(&kind))
            return spend();
        if (uchar(kind) == 0x21) {
            char label = 0;
            if (!m_device->getChar(&label))
                return spend();
            if (uchar(label) == 0xF9) {
                char size = 0;
                uchar control[4];
                if (!m_device->getChar(&size))
                    return spend();
                if (uchar(size) >= 4) {
                    if (m_device->read(reinterpret_cast<char*>(control), 4) != 4)
                        return spend();
                    transparent = (control[0] & 0x01) ? int(control[3]) : -1;
                    disposal = (control[0] >> 2) & 7;
                    m_delay = le16(control + 1) * 10;
                    if (uchar(size) > 4 && m_device->skip(uchar(size) - 4) != uchar(size) - 4)
                        return spend();
                } else if (uchar(size) > 0 && m_device->skip(uchar(size)) != uchar(size)) {
                    return spend();
                }
                if (uchar(size) == 0)
                    continue;
            }
            if (!skipSubBlocks())
                return spend();
            continue;
        }
        if (uchar(kind) != 0x2C)
            return spend(); // the trailer, or damage
        break;
    }
    uchar d[9];
    if (m_device->read(reinterpret_cast<char*>(d), 9) != 9)
        return spend();
    Frame frame;
    frame.left = le16(d);
    frame.top = le16(d + 2);
    frame.width = le16(d + 4);
    frame.height = le16(d + 6);
    frame.interlaced = (d[8] & 0x40) != 0;
    QByteArray localMap;
    if (d[8] & 0x80) {
        const int bytes = 3 * (2 << (d[8] & 7));
        localMap = m_device->read(bytes);
        if (localMap.size() != bytes)
            return spend();
    }
    if ((localMap.isEmpty() && m_globalMap.isEmpty()) || frame.width < 1 || frame.height < 1)
        return spend();
    const QImage::Format format = transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // Indices past the frame's map are white, clear with a transparent index; the transparent
    // index itself is clear.
    std::vector<QRgb> palette(GifLzw::MaxCodes, transparent >= 0 ? 0u : Clear);
    const QByteArray& map = localMap.isEmpty() ? m_globalMap : localMap;
    for (int i = 0; i < map.size() / 3 && i < GifLzw::MaxCodes; ++i)
        palette[size_t(i)] = qRgb(uchar(map[3 * i]), uchar(map[3 * i + 1]), uchar(map[3 * i + 2]));
    if (transparent >= 0)
        palette[size_t(transparent)] = 0;
    if (first) {
        m_screen = QImage(sw, sh, format);
        if (m_screen.isNull())
            return spend();
        // With a transparent index the screen starts clear, in the colour the screen's own map
        // gives that index, as Qt's handler keeps it (black without one). Without, what the frame
        // leaves uncovered is the screen's background colour (looked up in the frame's map) when
        // the screen has a map of its own.
        m_screen.fill(0u);
        const bool covers = frame.left == 0 && frame.top == 0 && frame.width >= sw && frame.height >= sh;
        if (transparent >= 0)
            m_screen.fill(globalColour(transparent) & 0x00ffffffu);
        else if (!covers && !m_globalMap.isEmpty())
            m_screen.fill(palette[size_t(m_background)]);
    } else {
        // The screen keeps the format its first frame gave it, as in Qt's handler.
        dispose(transparent);
    }
    if (disposal == 3) {
        const int x = qMin(frame.left, sw), y = qMin(frame.top, sh);
        const int w = qMin(frame.left + frame.width, sw) - x, h = qMin(frame.top + frame.height, sh) - y;
        if (w > 0 && h > 0)
            m_backing = m_screen.copy(x, y, w, h);
    }
    const Drawn drawn = draw(frame, palette, transparent);
    if (drawn == Damaged || drawn == Cancelled)
        return spend();
    m_spent = drawn == Broken;
    m_previous = frame;
    m_previousDisposal = disposal;
    // As Qt's handler tells it: the last delay a graphic control gave, 100 ms for none or 0.
    if (delay)
        *delay = m_delay > 0 ? m_delay : 100;
    return m_screen;
}

int GifReader::frameCount(QIODevice* device)
{
    if (!device)
        return 0;
    const qint64 start = device->pos();
    int count = 0;
    if (device->seek(0)) {
        GifReader walker(device);
        if (!walker.m_spent) {
            const auto skip = [device](qint64 n) { return device->skip(n) == n; };
            for (int blocks = 0;; ++blocks) {
                // A walk through many frames looks at the request's cancel now and then.
                if ((blocks & 4095) == 4095 && DecodeControl::cancelled())
                    break;
                char kind = 0;
                if (!device->getChar(&kind))
                    break;
                if (uchar(kind) == 0x21) {
                    if (!skip(1) || !walker.skipSubBlocks())
                        break;
                    continue;
                }
                if (uchar(kind) != 0x2C)
                    break;
                uchar d[9];
                if (device->read(reinterpret_cast<char*>(d), 9) != 9)
                    break;
                if ((d[8] & 0x80) && !skip(3 * (2 << (d[8] & 7))))
                    break;
                ++count;
                if (!skip(1) || !walker.skipSubBlocks())
                    break;
            }
        }
    }
    device->seek(start);
    return count;
}

QImage readGifFirstFrame(QIODevice* device)
{
    GifReader reader(device, GifReader::FirstFrame);
    return reader.read();
}

} // namespace IMG
