#pragma once

#include <QSize>
#include <QString>

class QIODevice;

namespace IMG {

// Whether an encoding holds the whole picture it was given, read back as the program's open
// reads it, without decoding its pixels (a second picture of up to 2 GiB beside the one being
// written is more than a save may take): the reader's header pass accepts it at its size, its
// data bound holds (every row of a stored TIFF or BMP present, the least data its coding needs),
// and it ends where its format ends (a JPEG's end marker, a PNG's end chunk, a GIF's trailer,
// a WebP's RIFF length, a TIFF's strips inside the file). Pictures past the decode limit, which
// the program does not open, are held to everything but that limit.
class WrittenPicture {
public:
    // Why the encoding on the random-access device is not the whole picture of this size in
    // this format, in words; empty when it is. The device's position is kept.
    static QString refusal(QIODevice* device, const QString& format, const QSize& size);
    // The same for a file.
    static QString fileRefusal(const QString& path, const QString& format, const QSize& size);
};

} // namespace IMG
