#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

// Project files (".dmxprj") read as pictures, and the byte forms in which the project writer
// stores pictures: a PNG file or the raw image stream "DUSKMEADOW-IMAGE".
namespace IMG {

// The raw image stream when raw is set, else a PNG file; empty when the encoder fails or the
// bytes would not fit one array.
QByteArray imageToBytes(const QImage& image, bool raw);
// The same bytes written straight to device (of any size), the picture converted a row at a
// time; false with the encoder's reason when it fails.
bool writeImageBytes(const QImage& image, bool raw, QIODevice* device, QString* reason);
// The most bytes those forms take for the picture: its rows as the PNG stores them (16-bit
// formats at 8 bytes a pixel, the others at 4), with the stored-block and chunk headers, or
// the raw stream.
qint64 imageBytesBound(const QImage& image, bool raw);
// The bytes the picture takes once the open decodes those bytes (IMG::statedDecodedBytes).
qint64 imageDecodedBytes(const QImage& image, bool raw);
// The picture of a raw image stream or of any file Qt's readers decode; null when neither.
QImage imageFromBytes(const QByteArray& bytes);
// The size imageFromBytes would give, read from the header only; invalid when unknown.
QSize imageSizeFromBytes(const QByteArray& bytes);
QByteArray variantMapToJson(const QVariantMap& map);

// Project entries are judged by their first bytes before the rest is inflated, so a small
// archive cannot unpack into gigabytes: a raw image stream may hold what its header states, a PNG
// no more than its rows unfiltered at up to 64 bits a pixel and room for its other chunks (the
// writer stores them uncompressed, so that is their real size), and any other entry (JSON,
// metadata, embedded bytes) at most MaxPlainEntryBytes.
constexpr int EntryHeadBytes = 48;
constexpr qint64 MaxPlainEntryBytes = qint64(64) << 20;
qint64 entryByteBound(const QByteArray& head);
// The pixel size a raw image stream or a PNG states in its first EntryHeadBytes bytes; invalid
// for anything else.
QSize statedPictureSize(const QByteArray& head);
// The bytes of the rows a raw image stream or a PNG of those first bytes holds uncompressed (a
// PNG's with a filter byte a row): the least the project writer stores of it; 0 for anything
// else.
qint64 statedRowBytes(const QByteArray& head);
// The bytes the picture those first bytes state decodes to: 64 bits a pixel for a 16-bit PNG,
// 32 for the others; 0 when they state none.
qint64 statedDecodedBytes(const QByteArray& head);

QImage readProjectImage(const QString& path, QByteArray& meta);
QByteArray readProjectMetadata(const QString& path);
QSize readProjectSize(const QString& path);
QImage readProjectThumbnail(const QString& path, int maxPixels, QSize& fullSize, QByteArray& meta);
// Replaces the metadata entry through the one road that replaces files (FS::AtomicFile): the
// project is copied into a temporary beside it (beside the file a link names), the entry is
// replaced there, and the synced temporary is renamed over the project; a failed write or sync
// leaves the original as it was, with the reason in error.
bool writeProjectMetadata(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Lets the image value's project route reach these readers. Call at start-up.
void installProjectRoutes();

} // namespace IMG
