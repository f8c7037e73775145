#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Layer pictures name files from presets, documents and batch settings: only regular files
// are opened, and only pictures within the decode limits are decoded.

// The picture in its own format; null for anything that is not a regular, decodable picture.
QImage readBoundedPicture(const QString& path);
// The same as a premultiplied ARGB picture.
QImage readLayerPicture(const QString& path);

// The whole of a regular file of at most maxBytes bytes; false for anything else.
bool readLayerFile(const QString& path, qint64 maxBytes, QByteArray* bytes);
