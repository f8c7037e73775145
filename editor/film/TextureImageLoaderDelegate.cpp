#include "editor/film/TextureImageLoaderDelegate.h"

#include "editor/render/LayerPicture.h"


namespace {

// A thumbnail is a list cell: anything larger is a request no list makes.
constexpr int MaxSide = 4096;

} // namespace

QImage TextureImageLoaderDelegate::load(const QString& path, const QSize& size, int aspectMode)
{
    if (size.isEmpty() || size.width() > MaxSide || size.height() > MaxSide)
        return QImage();
    QImage picture = readBoundedPicture(path);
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
