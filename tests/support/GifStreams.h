#pragma once
// GIF files whose LZW codes are written here code by code, for the layouts giflib's encoder does
// not make: frames far larger than their screen whose codes never clear, and minimum code sizes
// past 8.

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QVector>

#include <map>
#include <utility>

namespace GifStreams {

// Packs codes, each of its own width, least significant bit first, into sub-blocks of 255 bytes
// and their terminator.
class CodeWriter {
public:
    void put(int code, int width)
    {
        m_bits |= quint64(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray blocks()
    {
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xff));
        m_count = 0;
        m_bits = 0;
        QByteArray out;
        out.reserve(m_bytes.size() + m_bytes.size() / 255 + 2);
        for (int at = 0; at < m_bytes.size(); at += 255) {
            const int n = qMin(255, m_bytes.size() - at);
            out.append(char(n));
            out.append(m_bytes.constData() + at, n);
        }
        out.append('\0');
        return out;
    }

private:
    QByteArray m_bytes;
    quint64 m_bits = 0;
    int m_count = 0;
};

inline void putLe16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// A GIF89a header, its screen and a global map of the colours (padded to a power of two, at least
// two entries), the background index given.
inline QByteArray header(QSize screen, const QVector<QRgb>& colours, int background = 0)
{
    int bits = 1;
    while ((1 << bits) < colours.size())
        ++bits;
    QByteArray out("GIF89a");
    putLe16(out, screen.width());
    putLe16(out, screen.height());
    out.append(char(0x80 | 0x70 | (bits - 1)));
    out.append(char(background));
    out.append('\0');
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    return out;
}

inline QByteArray imageDescriptor(int left, int top, int width, int height, bool interlaced = false)
{
    QByteArray out(1, ',');
    putLe16(out, left);
    putLe16(out, top);
    putLe16(out, width);
    putLe16(out, height);
    out.append(interlaced ? char(0x40) : '\0');
    return out;
}

// The image data of a flat frame of pixels pixels of index 1 at minimum code size 2, as an LZW
// encoder writes a run that never clears: each code one index longer than the last until the
// table is full, then the longest string over and over (3,839 pixels a 12-bit code), the last
// code as long as the pixels left.
inline QByteArray flatNeverClearing(quint64 pixels)
{
    CodeWriter codes;
    const int clear = 4, end = 5;
    int size = 3;
    int next = 6;
    codes.put(clear, size);
    codes.put(1, size);
    quint64 left = pixels - 1;
    while (left > 0) {
        // Code c stands for c - 4 indices once made (the string of code next is the one being
        // made: the last string and its first index).
        const int longest = next - 4;
        int code;
        quint64 length;
        if (next < 4096 && left >= quint64(longest)) {
            code = next;
            length = quint64(longest);
        } else if (left >= quint64(next - 1 - 4)) {
            code = next - 1;
            length = quint64(next - 1 - 4);
        } else {
            length = left;
            code = length == 1 ? 1 : int(length) + 4;
        }
        codes.put(code, size);
        left -= length;
        if (next < 4096) {
            ++next;
            if (next == (1 << size) && size < 12)
                ++size;
        }
    }
    codes.put(end, size);
    QByteArray out(1, char(2));
    out.append(codes.blocks());
    return out;
}

// One flat frame (index 1, colour frameColour) of frame's size at its offset on a screen of
// screen's size whose background (index 0) is backColour.
inline QByteArray flatFrameGif(QSize screen, QRect frame, QRgb frameColour = qRgb(30, 140, 220),
                               QRgb backColour = qRgb(250, 250, 250))
{
    QByteArray out = header(screen, {backColour, frameColour});
    out.append(imageDescriptor(frame.x(), frame.y(), frame.width(), frame.height()));
    out.append(flatNeverClearing(quint64(frame.width()) * quint64(frame.height())));
    out.append(';');
    return out;
}

// A width x height frame coded at minimum code size 12: its codes 13 bits wide, a clear code
// first, then every index as a literal (the table has no room for strings), index
// (x * 7 + y * 3) % 256 at each pixel, over a map of 256 colours.
inline QByteArray codeSize12Gif(int width, int height)
{
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb(i, (i * 5) % 256, 255 - i);
    QByteArray out = header(QSize(width, height), colours);
    out.append(imageDescriptor(0, 0, width, height));
    out.append(char(12));
    CodeWriter codes;
    codes.put(4096, 13);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            codes.put((x * 7 + y * 3) % 256, 13);
    codes.put(4097, 13);
    out.append(codes.blocks());
    out.append(';');
    return out;
}

// The image data of indices (each below 1 << minimum) as a plain LZW encoder writes it: a clear
// code first, strings added from the end code on while codes of up to bits bits (at least the
// first code size) can name them, the code size grown as the table passes each power of two, and
// no clear code after.
inline QByteArray lzwCoded(const QVector<int>& indices, int minimum, int bits = 12)
{
    const int clear = 1 << minimum, end = clear + 1;
    int size = minimum + 1;
    const int most = 1 << qMax(bits, size);
    int next = end + 1;
    std::map<std::pair<int, int>, int> table;
    CodeWriter codes;
    codes.put(clear, size);
    int current = -1;
    for (int index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        const auto found = table.find({current, index});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        codes.put(current, size);
        if (next < most) {
            table[{current, index}] = next++;
            if (next > (1 << size) && size < qMax(bits, minimum + 1))
                ++size;
        }
        current = index;
    }
    if (current >= 0)
        codes.put(current, size);
    codes.put(end, size);
    QByteArray out(1, char(minimum));
    out.append(codes.blocks());
    return out;
}

// A width x height frame of index (x * 7 + y * 3) % 256 over a map of 256 colours, coded by the
// plain encoder at the minimum code size given.
inline QByteArray patternGif(int width, int height, int minimum, int bits = 12)
{
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb(i, (i * 5) % 256, 255 - i);
    QVector<int> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices << (x * 7 + y * 3) % 256;
    QByteArray out = header(QSize(width, height), colours);
    out.append(imageDescriptor(0, 0, width, height));
    out.append(lzwCoded(indices, minimum, bits));
    out.append(';');
    return out;
}

} // namespace GifStreams
