#include "image/PictureConversion.h"

#include <QColorSpace>

#include <algorithm>
#include <cstring>

namespace IMG {

namespace {

// About 8 MB of rows a band: a cancel is seen within a few milliseconds.
constexpr qsizetype BandBytes = 8 << 20;

void copyMeta(const QImage& from, QImage& to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setOffset(from.offset());
    to.setColorSpace(from.colorSpace());
    for (const QString& key : from.textKeys())
        to.setText(key, from.text(key));
}

// Rows a band of about BandBytes, in whole sixteens so an ordered dither's pattern runs on.
int bandRowsOf(const QImage& picture)
{
    const qsizetype rowsInBand = BandBytes / std::max<qsizetype>(1, picture.bytesPerLine());
    return int(std::max<qsizetype>(16, rowsInBand - rowsInBand % 16));
}

// Runs `fill` on a view of each band of the picture's own rows.
template <typename Fill>
bool fillBands(QImage& picture, const std::function<bool()>& stop, Fill fill)
{
    if (picture.isNull())
        return true;
    const int band = bandRowsOf(picture);
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (int y = 0; y < picture.height(); y += band) {
        if (stop && stop())
            return false;
        QImage view(bits + y * stride, picture.width(), std::min(band, picture.height() - y), stride, picture.format());
        if (picture.colorCount() > 0)
            view.setColorTable(picture.colorTable());
        fill(view);
    }
    return true;
}

void releaseHeld(void* held)
{
    delete static_cast<QImage*>(held);
}

} // namespace

bool convertPicture(QImage& picture, QImage::Format format, const std::function<bool()>& stop)
{
    if (picture.isNull() || picture.format() == format)
        return true;
    const int width = picture.width(), height = picture.height();
    const int band = bandRowsOf(picture);
    const bool sameDepth = picture.depth() == QImage::toPixelFormat(format).bitsPerPixel() &&
                           picture.colorCount() == 0 && picture.depth() >= 8;

    if (sameDepth) {
        // The only copy is converted row band by row band in its own buffer, then handed on under
        // the new format; the wrapper keeps the old image, the buffer's owner, alive.
        QImage* held = new QImage(std::move(picture));
        picture = QImage();
        uchar* bits = held->bits();
        const qsizetype stride = held->bytesPerLine();
        const QImage::Format from = held->format();
        for (int y = 0; y < height; y += band) {
            if (stop && stop()) {
                delete held;
                return false;
            }
            const int rows = std::min(band, height - y);
            const QImage view(bits + y * stride, width, rows, stride, from);
            const QImage converted = view.convertToFormat(format);
            const qsizetype rowBytes = std::min<qsizetype>(stride, converted.bytesPerLine());
            for (int r = 0; r < rows; ++r)
                std::memcpy(bits + (y + r) * stride, converted.constScanLine(r), size_t(rowBytes));
        }
        QImage result(bits, width, height, stride, format, releaseHeld, held);
        copyMeta(*held, result);
        picture = std::move(result);
        return true;
    }

    QImage result(width, height, format);
    if (result.isNull()) {
        // No room for the converted picture: a null picture, as Qt's own conversion gives.
        picture = QImage();
        return true;
    }
    for (int y = 0; y < height; y += band) {
        if (stop && stop())
            return (picture = QImage(), false);
        const int rows = std::min(band, height - y);
        const QImage converted = picture.copy(0, y, width, rows).convertToFormat(format);
        const qsizetype rowBytes = std::min<qsizetype>(result.bytesPerLine(), converted.bytesPerLine());
        for (int r = 0; r < rows; ++r)
            std::memcpy(result.scanLine(y + r), converted.constScanLine(r), size_t(rowBytes));
    }
    copyMeta(picture, result);
    picture = std::move(result);
    return true;
}

bool fillPicture(QImage& picture, const QColor& colour, const std::function<bool()>& stop)
{
    return fillBands(picture, stop, [&colour](QImage& view) { view.fill(colour); });
}

bool fillPicture(QImage& picture, uint pixel, const std::function<bool()>& stop)
{
    return fillBands(picture, stop, [pixel](QImage& view) { view.fill(pixel); });
}

} // namespace IMG
