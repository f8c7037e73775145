#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

namespace IMG {

// Placeable Windows metafiles turned into SVG documents (libwmf's SVG output), so Qt's SVG
// renderer draws them. libwmf trusts the sizes it reads, so the headers and every record size
// are checked here first: a metafile whose sizes lie is refused, never handed on.
class WmfToSvg {
public:
    // Metafiles larger than this are not read.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    // The longest side, in pixels, taken as a picture size.
    static constexpr int MaxSide = 1 << 16;

    // The placeable header's bounding box in pixels at 96 per inch of its units per inch, when
    // the bytes are a sound placeable metafile; an invalid rectangle and an error text otherwise.
    static QRect checkedBounds(const QByteArray& wmf, QString* error = nullptr);
    // The SVG document of a sound metafile, sized by its bounds; empty otherwise.
    static QByteArray convert(const QByteArray& wmf, QString* error = nullptr);
    // The bytes of a regular file of at most MaxBytes that is a sound placeable metafile;
    // pipes, devices and folders are never opened for reading.
    static QByteArray readFile(const QString& path, QString* error = nullptr);
};

} // namespace IMG
