// HALD pictures read as 3D tables (Lut3D::fromHaldImage), as the colour pages read the picture a
// filter chain made of the identity HALD or a user's file. The first byte picks the block scale
// (one, two, one again or four pixels an entry; with the top bit a standard HALD of level 3, 4, 5
// or 2), the pixel format and whether a row or a column is missing; every further four bytes set
// one byte of the picture (three bytes of offset, one of value). A picture that is no HALD gives
// the identity; any other gives a table of points within 0..1 that maps pixels within their alpha.
#include "FuzzSupport.h"

#include "editor/filter/Lut3D.h"

#include <QHash>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Every entry of the program's layout is read at every block scale, so a run costs what the
// picture's pixels cost: scale 3 (a 1536-pixel square) takes no branch of the reader that 2 and
// 4 (the smallest with a margin around the centre) do not, and the cheapest, 1, comes twice.
// Standard levels above 5 only read more points the same way, and level 2 is the smallest.
const int BlockScales[4] = {1, 2, 1, 4};
const int StandardLevels[4] = {3, 4, 5, 2};

const QImage::Format Formats[8] = {QImage::Format_ARGB32,  QImage::Format_RGB32,  QImage::Format_ARGB32_Premultiplied,
                                   QImage::Format_RGB888,  QImage::Format_RGB16,  QImage::Format_Grayscale8,
                                   QImage::Format_RGBA64,  QImage::Format_RGBA8888};

// The identity standard HALD of a level: side level^3, one pixel an entry, red fastest.
QImage standardIdentity(int level)
{
    const int levels = level * level, side = levels * level;
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int n = y * side + x;
            const auto v = [levels](int i) { return (i * 255 * 2 + levels - 1) / (2 * (levels - 1)); };
            image.setPixel(x, y, qRgb(v(n % levels), v(n / levels % levels), v(n / (levels * levels))));
        }
    return image;
}

// The identity HALD at a scale (or a standard one of a level), in a format, made once a process.
QImage& identity(int scale, bool standard, QImage::Format format)
{
    static QHash<int, QImage> made;
    const int key = scale * 100 + int(format) + (standard ? 10000 : 0);
    auto it = made.find(key);
    if (it == made.end())
        it = made.insert(key, (standard ? standardIdentity(scale) : Lut3D::identityHaldImage(scale)).convertToFormat(format));
    return it.value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4097)
        return 0;
    Fuzz::init();
    const uint8_t mode = Fuzz::takeByte(data, size);
    const bool standard = mode & 0x80;
    const int scale = (standard ? StandardLevels : BlockScales)[mode & 3];
    // The reader turns any other format into 32-bit pixels first: that conversion runs on the
    // smallest block scale and the standard levels (a fresh picture of 4 MB at scale 2 was a
    // page fault for every 4 KB in each run), the larger scales are read in the formats it takes
    // as they are.
    const QImage::Format format = Formats[(mode >> 2) & (!standard && scale > 1 ? 1 : 7)];
    // The cached picture itself is changed and put back afterwards: copying a 2048-pixel
    // square for a few changed bytes was most of a run.
    QImage& cached = identity(scale, standard, format);
    // A row or column fewer is the cached pixels seen through a smaller picture, not a copy.
    QImage cut;
    if (mode & 0x60)
        cut = QImage(cached.bits(), cached.width() - (mode & 0x40 ? 1 : 0), cached.height() - (mode & 0x20 ? 1 : 0),
                     cached.bytesPerLine(), cached.format());
    QImage& picture = (mode & 0x60) ? cut : cached;
    const bool changed = size >= 4;
    struct Change {
        qsizetype at;
        uchar was;
    };
    std::vector<Change> undo;
    if (changed) {
        uchar* bits = picture.bits();
        const qsizetype bytes = picture.sizeInBytes();
        undo.reserve(size / 4);
        for (size_t i = 0; i + 4 <= size; i += 4) {
            const quint32 offset = quint32(data[i]) | quint32(data[i + 1]) << 8 | quint32(data[i + 2]) << 16;
            const qsizetype at = qsizetype(offset) * 97 % bytes;
            undo.push_back({at, bits[at]});
            bits[at] = data[i + 3];
        }
    }
    // Put back in reverse order, so a byte changed twice gets its first value.
    struct Restore {
        QImage& image;
        std::vector<Change>& changes;
        ~Restore()
        {
            if (changes.empty())
                return;
            uchar* bits = image.bits();
            for (auto it = changes.rbegin(); it != changes.rend(); ++it)
                bits[it->at] = it->was;
        }
    } restore{picture, undo};

    // One table for every run, as the colour worker keeps its HALD table: its memory stays, and
    // every reading sets its size and writes all its points.
    static Lut3D lut;
    const bool read = lut.fromHaldImage(picture);
    const bool hald = isHaldImage(picture);
    if (read && !hald)
        abort();
    const int n = lut.size();
    const bool whole = !(mode & 0x60);
    if (n != (standard && whole ? scale * scale : 64))
        abort();
    float rgb[3];
    for (int r = 0; r < n; r += 7)
        for (int g = 0; g < n; g += 7)
            for (int b = 0; b < n; b += 7) {
                lut.point(r, g, b, rgb);
                for (float v : rgb) {
                    if (!(v >= 0.0f && v <= 1.0f))
                        abort();
                }
            }
    // The identity picture in a format that holds 8 bits a channel reads back as no change.
    const bool exact = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32
                       || format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGBA8888
                       || format == QImage::Format_RGB888 || format == QImage::Format_RGBA64;
    if (hald && !changed && exact && read)
        abort();
    for (quint32 p : {0xff000000u, 0xffffffffu, 0x80ff4020u, 0x00000000u, 0xff7f8081u}) {
        const quint32 q = lut.mapPixel(p);
        const quint32 a = p >> 24;
        if ((q >> 24) != a || ((q >> 16) & 0xff) > a || ((q >> 8) & 0xff) > a || (q & 0xff) > a)
            abort();
    }
    return 0;
}
