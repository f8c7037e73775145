// Mask descriptions (".ini" beside a picture): tiled, stamped and plain masks, with the picture
// read as PNG or as SVG. Input: a selector byte, a 16-bit little-endian length, that many bytes
// of description, then the picture.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"

#include "common/shell/Resources.h"
#include "editor/render/MaskImage.h"

#include <QFile>

#include <cstdlib>

namespace {

// The pixels of the canvas the description has drawn: its "patternsize", or the 2048 square
// the program falls back on. Zero when no canvas is drawn.
qint64 canvasPixels(const QString& path, bool svg)
{
    QList<IniSection> sections;
    readIniFile(path, &sections);
    const QMap<QString, QString> first = sections.isEmpty() ? QMap<QString, QString>() : sections.first().second;
    const QString type = first.value(QStringLiteral("type"));
    const bool canvas = svg || (!sections.isEmpty() && (type == QLatin1String("tile") || type == QLatin1String("pattern")));
    if (!canvas)
        return 0;
    const QStringList parts = first.value(QStringLiteral("patternsize")).split(QLatin1Char(','));
    if (parts.size() < 2)
        return qint64(2048) * 2048;
    const qint64 w = parts.at(0).trimmed().toInt(), h = parts.at(1).trimmed().toInt();
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return svg ? qint64(2048) * 2048 : 0;
    return w * h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const uint8_t mode = Fuzz::takeByte(data, size);
    if (size < 2)
        return 0;
    const size_t textLength = qMin(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
    const QByteArray text(reinterpret_cast<const char*>(data + 2), int(textLength));
    const QByteArray picture(reinterpret_cast<const char*>(data + 2 + textLength), int(size - 2 - textLength));
    if (!Fuzz::announcedSizeFits(picture, Fuzz::MaxFullDecodePixels))
        return 0;
    // The low bit picks the picture's road: a PNG beside the mask, or an SVG drawing.
    const bool svg = mode & 1;
    QFile::remove(Fuzz::folder() + QStringLiteral("/mask.png"));
    QFile::remove(Fuzz::folder() + QStringLiteral("/mask.svg"));
    Fuzz::writeFile(svg ? QStringLiteral("mask.svg") : QStringLiteral("mask.png"), picture);
    Fuzz::writeFile(QStringLiteral("mask-a.png"), picture);
    const QString path = Fuzz::writeFile(QStringLiteral("mask.ini"), text);
    // Canvases are capped as decoded pictures are: each input's cost stays bounded by its size.
    if (canvasPixels(path, svg) > Fuzz::MaxFullDecodePixels)
        return 0;

    if (maskThumbnailPath(path) != Fuzz::folder() + (svg ? QStringLiteral("/mask.svg") : QStringLiteral("/mask.png")))
        abort();
    const QImage mask = buildMaskImage(path);
    // Canvases stay within the mask size limit, whatever the description asks for.
    if (!mask.isNull() && qint64(mask.width()) * mask.height() > qint64(1) << 24)
        abort();
    return 0;
}
