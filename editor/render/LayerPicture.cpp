#include "editor/render/LayerPicture.h"

#include "common/fs/RegularFile.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"
#include "image/ReaderSetup.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

bool readLayerFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    // A FIFO, a device or a folder would block or mislead the reader: regular files only.
    *bytes = RegularFile::read(path, maxBytes, false);
    return !bytes->isNull();
}

QImage readBoundedPicture(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, IMG::MaxPictureFileBytes))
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
    return picture;
}

QImage readLayerPicture(const QString& path)
{
    const QImage picture = readBoundedPicture(path);
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
