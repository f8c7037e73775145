#pragma once

// One 3D table file reader, from bytes or through a file: a failed read leaves the table as it
// was, a good one holds finite points and maps pixels within their alpha, and what it writes
// reads back at the written size.
#include "FuzzSupport.h"

#include "editor/filter/Lut3D.h"

#include <QBuffer>
#include <QImage>

#include <bitset>
#include <cmath>
#include <cstdlib>

namespace Fuzz {

// A few bytes can state a table of 68 points a side, which the reader fills out with the
// identity: such a table is read in full, and tables larger than this stop there, as oversized
// pictures do in the picture targets. The checks after the read take the same paths at every
// size, and their cost grows with the points.
constexpr int MaxCheckedLutSize = 17;

// The size of the copy written and read back: three points a side put one between the corners,
// so the written values are interpolated, not only copied.
constexpr int WrittenLutSize = 3;

// maxBytes agrees with the target's cap in scripts/fuzz-limits.sh.
inline int lutReader(const uint8_t* data, size_t size, const char* extension, size_t maxBytes = 65536)
{
    if (size > maxBytes)
        return 0;
    const uint8_t mode = takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString ext = QString::fromLatin1(extension);
    Lut3D lut;
    lut.setIdentity(3);
    lut.setPoint(1, 1, 1, 0.25f, 0.5f, 0.75f);
    bool loaded;
    if (mode & 1) {
        loaded = lut.load(writeFile(QStringLiteral("table.") + (mode & 2 ? ext.toUpper() : ext), bytes));
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        loaded = lut.load(&buffer, ext);
    }
    float rgb[3];
    if (!loaded) {
        lut.point(1, 1, 1, rgb);
        if (lut.size() != 3 || rgb[0] != 0.25f || rgb[1] != 0.5f || rgb[2] != 0.75f)
            abort();
        return 0;
    }
    const int n = lut.size();
    if (n < 2 || n > Lut3D::MaxSize)
        abort();
    if (n > MaxCheckedLutSize)
        return 0;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                lut.point(r, g, b, rgb);
                if (!std::isfinite(rgb[0]) || !std::isfinite(rgb[1]) || !std::isfinite(rgb[2]))
                    abort();
            }
    for (quint32 p : {0xff000000u, 0xffffffffu, 0x80ff4020u, 0x00000000u, 0xff7f8081u}) {
        const quint32 q = lut.mapPixel(p);
        const quint32 a = p >> 24;
        if ((q >> 24) != a || ((q >> 16) & 0xff) > a || ((q >> 8) & 0xff) > a || (q & 0xff) > a)
            abort();
    }
    lut.setStrength(float(mode) / 255.0f);
    // The HALD picture's table reads follow from the table's size alone (the identity picture's
    // levels pick the corners, the values only weight them), so each size is mapped once a
    // process: a fresh process, as a replay, maps its first table of every size.
    static std::bitset<Lut3D::MaxSize + 1> mapped;
    if (!mapped[size_t(n)]) {
        mapped[size_t(n)] = true;
        const QImage hald = lut.toHaldImage();
        if (hald.isNull())
            abort();
    }
    const QString written = folder() + QStringLiteral("/back.cube");
    if (!lut.saveCube(written, WrittenLutSize))
        abort();
    Lut3D back;
    // The blend limited every point to 0..1, so every written line reads back.
    if (!back.load(written) || back.size() != WrittenLutSize)
        abort();
    return 0;
}

} // namespace Fuzz
