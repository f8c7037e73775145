#include "raw/RawSystemCodec.h"

#include "image/Exif.h"
#include "image/platform/SystemImaging.h"
#include "raw/RawDevelopment.h"
#include "raw/RawEngineChoice.h"
#include "raw/RawImage.h"

#include <libraw/libraw.h>

namespace RAW {

namespace {

// Identifies a camera raw file; common containers and TIFF files without raw data are not
// the codec's (Qt's readers take them).
bool identify(RawImage& raw, const QString& path)
{
    const int container = IMG::sniffContainer(path);
    if (container != IMG::ContainerNone && container != IMG::ContainerTiff)
        return false;
    initRawEngine();
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return false;
    return container != IMG::ContainerTiff || raw.dataOffset != 0;
}

QString imageFormat(const QString& path)
{
    RawImage raw(path.toUtf8());
    return identify(raw, path) ? QStringLiteral("raw.general") : QString();
}

QImage readImage(const QString& path, QString* format)
{
    RawImage raw(path.toUtf8());
    if (!identify(raw, path))
        return QImage();
    const QImage picture = develop(raw, false);
    if (!picture.isNull() && format)
        *format = QStringLiteral("raw.general");
    return picture;
}

// Upright, like the developed picture (the image value's sizes are upright everywhere).
QSize readImageSize(const QString& path)
{
    RawImage raw(path.toUtf8());
    return identify(raw, path) ? uprightSize(raw) : QSize();
}

QImage readThumbnail(const QString& path, unsigned int maxPixels, QString* format, QSize* fullSize,
                     qint64* takenMs, IMG::ExifGpsTag* position)
{
    RawImage raw(path.toUtf8());
    if (!identify(raw, path))
        return QImage();
    const QSize full = uprightSize(raw);
    if (fullSize)
        *fullSize = full;
    if (takenMs)
        *takenMs = RAW::takenMs(raw);
    if (position)
        IMG::gpsFromRawData(raw.gpsData, position);
    // A file that announces no preview is left as identified by the attempt.
    const bool announcesPreview = raw.processor().imgdata.thumbnail.tlength != 0;
    QImage picture = embeddedThumbnail(raw);
    if (picture.isNull()) {
        // No preview in the file: a half-size development is plenty for a thumbnail budget.
        const bool half = maxPixels > 0 && quint64(full.width() / 2) * quint64(full.height() / 2) >= maxPixels;
        if (announcesPreview) {
            // Reading the preview moved the decoder on; the sensor data is read afresh.
            RawImage again(path.toUtf8());
            if (again.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
                return QImage();
            picture = develop(again, half);
        } else {
            picture = develop(raw, half);
        }
    }
    if (!picture.isNull() && format)
        *format = QStringLiteral("raw.general");
    return picture;
}

} // namespace

bool systemCodecIdentifies(const QString& path)
{
    return !SYS::isArwFile(path) && SYS::installedCodecIs(imageFormat);
}

void installSystemCodec()
{
    SYS::Codec codec;
    codec.imageFormat = imageFormat;
    codec.readImage = readImage;
    codec.readImageSize = readImageSize;
    codec.readThumbnail = readThumbnail;
    SYS::setCodec(codec);
}

} // namespace RAW
