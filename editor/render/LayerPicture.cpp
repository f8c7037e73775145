#include "editor/render/LayerPicture.h"

#include "common/fs/RegularFile.h"
#include "image/DecodeLimits.h"
#include "image/ReaderSetup.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

bool readLayerFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    bytes->clear();
    if (path.isEmpty())
        return false;
    // A FIFO, a device or a folder would block or mislead the reader: regular files only.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    *bytes = RegularFile::readUpTo(file, maxBytes + 1);
    if (bytes->size() > maxBytes) {
        bytes->clear();
        return false;
    }
    return true;
}

QImage readLayerPicture(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    const QFileInfo info(path);
    if (!info.isFile())
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return QImage();
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // The header's size is checked before any pixel memory is taken.
    const QSize size = IMG::readerSize(reader);
    if (!size.isValid() || IMG::exceedsDecodeLimit(size.width(), size.height()))
        return QImage();
    const QImage picture = reader.read();
    if (picture.isNull() || IMG::exceedsDecodeLimit(picture.width(), picture.height()))
        return QImage();
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
