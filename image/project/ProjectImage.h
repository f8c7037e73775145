#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

// Project files (".dmxprj") read as pictures, and the byte forms in which the project writer
// stores pictures: a PNG file or the raw image stream "DUSKMEADOW-IMAGE".
namespace IMG {

// The raw image stream when raw is set, else a PNG file.
QByteArray imageToBytes(const QImage& image, bool raw);
// The picture of a raw image stream or of any file Qt's readers decode; null when neither.
QImage imageFromBytes(const QByteArray& bytes);
// The size imageFromBytes would give, read from the header only; invalid when unknown.
QSize imageSizeFromBytes(const QByteArray& bytes);
QByteArray variantMapToJson(const QVariantMap& map);

QImage readProjectImage(const QString& path, QByteArray& meta);
QByteArray readProjectMetadata(const QString& path);
QSize readProjectSize(const QString& path);
QImage readProjectThumbnail(const QString& path, int maxPixels, QSize& fullSize, QByteArray& meta);
// Replaces the metadata entry; libzip writes the container to a temporary file beside it and
// renames it over the original, so a failed write leaves the original as it was.
bool writeProjectMetadata(const QString& path, const QByteArray& bytes);

// Lets the image value's project route reach these readers. Call at start-up.
void installProjectRoutes();

} // namespace IMG
