#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

namespace IMG {

// Enhanced metafiles turned into SVG documents (libemf2svg), so Qt's SVG renderer draws them.
// The converter trusts the sizes it reads, so every header and record size is checked here
// first: a metafile whose sizes lie is refused, never handed on.
class EmfToSvg {
public:
    // Metafiles larger than this are not read.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    // The longest side of a frame taken as a picture size.
    static constexpr int MaxSide = 1 << 16;

    // The header's bounds rectangle (left, top, right - left, bottom - top) when the bytes are
    // a sound enhanced metafile; an invalid rectangle and an error text otherwise.
    static QRect checkedBounds(const QByteArray& emf, QString* error = nullptr);
    // The SVG document of a sound metafile, sized by its bounds; empty otherwise.
    static QByteArray convert(const QByteArray& emf, QString* error = nullptr);
    // The bytes of a regular file of at most MaxBytes that is a sound metafile; pipes,
    // devices and folders are never opened for reading.
    static QByteArray readFile(const QString& path, QString* error = nullptr);
};

} // namespace IMG
