#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace IMG {

class Exif;
class Image;

// The pixels to hand to the writer of a format; the metadata copy is adjusted for it (colour
// profile, sub-image tags). Formats without transparency get the pixels flattened onto the
// background colour.
QImage imageForEncoding(const Image& image, const QString& format, Exif* metadata);

// Why the image cannot be written in format, in words, before anything is encoded: a format that
// is not writable, no picture, a side or a file past the format's limits (FormatLimits); empty
// when it can be.
QString encodingRefusal(const Image& image, const QString& format);

// Encodes into out for a writable format of the format table, with the caller's quality for
// exactly "jpeg" and "webp" (-1 otherwise) and the image's metadata. False leaves out as it
// was when the format is unknown or not writable. An encoding that can pass what a byte array
// holds (MaxEncodedBufferBytes) is refused before it starts: such pictures are written with
// writeImageFile or encodeImageTo. The result is read back (WrittenPicture) before it counts.
// error, when given, receives the reason of a failure in words.
bool encodeImage(const Image& image, QByteArray& out, const QString& format, int quality,
                 QString* error = nullptr);

// Encodes straight into device, open for writing and random access (a file, or a buffer the
// caller knows is large enough), without the image's metadata and without a buffer between:
// for encodings of any size. Only the encoder's own failure is known here; the caller reads the
// result back with WrittenPicture, since Qt's writers may report success after a failed write.
bool encodeImageTo(const Image& image, QIODevice* device, const QString& format, int quality,
                   QString* error = nullptr);

// Encodes and writes the file through a temporary file in the same folder (FS::AtomicFile) that
// is renamed over the target only when it holds the whole picture, read back as the program's
// open reads it (WrittenPicture): a failed write leaves an existing file byte for byte and keeps
// its mode. Pictures whose encoding may not fit a byte array are encoded straight into the
// temporary file; their metadata is embedded when the file is small enough to be rewritten in
// memory (MaxMetadataBytes). error, when given, receives the reason of a failure in words.
bool writeImageFile(const Image& image, const QString& path, const QString& format, int quality,
                    QString* error = nullptr);

// Hands encodeImage to the quality widgets of the common library, which measure encoded sizes
// with it. Call at start-up.
void installQualityEncoder();

} // namespace IMG
