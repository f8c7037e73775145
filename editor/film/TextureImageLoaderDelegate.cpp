#include "editor/film/TextureImageLoaderDelegate.h"

#include "image/DecodeLimits.h"
#include "image/Image.h"
#include "image/ReaderSetup.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// A thumbnail is a list cell: anything larger is a request no list makes.
constexpr int MaxSide = 4096;

// The picture in its own format, so the crop's outside stays transparent only where the
// picture has alpha. Regular files within the decode limits only.
QImage readPicture(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, IMG::MaxPictureFileBytes))
        return QImage();
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = IMG::readerSize(reader);
    if (!size.isValid() || IMG::exceedsDecodeLimit(size.width(), size.height()))
        return QImage();
    const QImage picture = reader.read();
    if (picture.isNull() || IMG::exceedsDecodeLimit(picture.width(), picture.height()))
        return QImage();
    return picture;
}

} // namespace

QImage TextureImageLoaderDelegate::load(const QString& path, const QSize& size, int aspectMode)
{
    if (size.isEmpty() || size.width() > MaxSide || size.height() > MaxSide)
        return QImage();
    QImage picture = readPicture(path);
    if (picture.isNull())
        return QImage();
    QSize s = size;
    if (aspectMode == 1)
        s = picture.size().scaled(size, Qt::KeepAspectRatio);
    else if (aspectMode == 2)
        s = picture.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    if (s.isEmpty() || s.width() > 4 * MaxSide || s.height() > 4 * MaxSide)
        return QImage();
    // Indexed pictures would pad with colour 0 of their table: give them true colour first.
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
        picture.format() == QImage::Format_MonoLSB)
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage::copy fills what lies outside the picture with zeros.
    return picture.copy(QRect(QPoint(0, 0), s)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
