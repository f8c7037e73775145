#include "editor/render/LayerPicture.h"

#include "common/fs/RegularFile.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"

#include <QFile>
#include <QFileInfo>

bool readLayerFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    // A FIFO, a device or a folder would block or mislead the reader: regular files only.
    *bytes = RegularFile::read(path, maxBytes, false);
    return !bytes->isNull();
}

// Through the one picture reader (its path check, limits and bounds before any pixel memory is
// taken), as stored.
QImage readBoundedPicture(const QString& path)
{
    IMG::Image picture;
    if (!picture.load(path, QSize(), 0u, IMG::Image::KeepOrientation | IMG::Image::IgnoreColorProfile))
        return QImage();
    return picture.image();
}

QImage readLayerPicture(const QString& path)
{
    const QImage picture = readBoundedPicture(path);
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
