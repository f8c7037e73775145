#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace IMG {

class Exif;
class Image;

// The pixels to hand to the writer of a format; the metadata copy is adjusted for it (colour
// profile, sub-image tags). Formats without transparency get the pixels flattened onto the
// background colour.
QImage imageForEncoding(const Image& image, const QString& format, Exif* metadata);

// Encodes into out for a writable format of the format table, with the caller's quality for
// exactly "jpeg" and "webp" (-1 otherwise) and the image's metadata. False leaves out as it
// was when the format is unknown or not writable.
bool encodeImage(const Image& image, QByteArray& out, const QString& format, int quality);

// Encodes and writes the file through a temporary file in the same folder that is renamed
// over the target only when every byte was written: a failed write leaves an existing file
// as it was.
bool writeImageFile(const Image& image, const QString& path, const QString& format, int quality);

// Hands encodeImage to the quality widgets of the common library, which measure encoded sizes
// with it. Call at start-up.
void installQualityEncoder();

} // namespace IMG
