#include "image/encode/ImageEncoder.h"

#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/JpegReader.h"
#include "image/gif/GifWriter.h"
#include "image/metafile/MetadataFiles.h"
#include "common/dialogs/ImageQualityEncoder.h"
#include "common/fs/AtomicWrite.h"

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>

namespace IMG {

namespace {

int qualityFor(const QString& format, int quality)
{
    return (format == QLatin1String("jpeg") || format == QLatin1String("webp")) ? quality : -1;
}

// Every alpha is 0 or 255 and at least one is 0.
bool hasOnOffTransparency(const QImage& pixels)
{
    const QImage p = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool anyTransparent = false;
    for (int y = 0; y < p.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        for (int x = 0; x < p.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 0)
                anyTransparent = true;
            else if (a != 255)
                return false;
        }
    }
    return anyTransparent;
}

bool findWritableRow(const QString& format, QString* name)
{
    for (const ImageFormat& row : imageFormats()) {
        if (row.name.compare(format, Qt::CaseInsensitive) == 0) {
            *name = row.name;
            return row.writable;
        }
    }
    return false;
}

} // namespace

QImage imageForEncoding(const Image& image, const QString& formatName, Exif* metadata)
{
    QImage pixels = image.image();
    const QString format = formatName.toLower();
    if (metadata)
        metadata->setIccProfile(QByteArray());

    if ((format == QLatin1String("jpeg") || format == QLatin1String("png")
         || format == QLatin1String("tiff"))
        && !image.iccProfile.isEmpty()) {
        QImage converted = pixels;
        if (convertToProfile(converted, image.iccProfile)) {
            pixels = converted;
            if (metadata)
                metadata->setIccProfile(image.iccProfile);
        }
    }
    if (format == QLatin1String("tiff") && metadata)
        metadata->removeSubImageTags();

    if (format != QLatin1String("jpeg") && format != QLatin1String("gif")
        && format != QLatin1String("bmp"))
        return pixels;
    if (!pixels.hasAlphaChannel())
        return pixels;
    if (format == QLatin1String("gif") && hasOnOffTransparency(pixels))
        return pixels;

    QImage flat(pixels.size(), QImage::Format_RGB32);
    flat.fill(backgroundColor());
    {
        QPainter painter(&flat);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, pixels);
    }
    flat.setDotsPerMeterX(pixels.dotsPerMeterX());
    flat.setDotsPerMeterY(pixels.dotsPerMeterY());
    return flat;
}

bool encodeImage(const Image& image, QByteArray& out, const QString& format, int quality)
{
    QString rowName;
    if (!findWritableRow(format, &rowName))
        return false;

    Exif metadata = image.exif();
    const QImage pixels = imageForEncoding(image, format, &metadata);

    out.clear();
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    if (format.toLower() == QLatin1String("gif")) {
        if (!writeGif(pixels, pixels.hasAlphaChannel(), &buffer))
            return false;
        buffer.close();
        return true;
    }

    const int q = qualityFor(format, quality);
    if (pixels.isNull() || !pixels.save(&buffer, format.toUtf8().constData(), q))
        return false;
    buffer.close();
    if (!metadata.isEmpty())
        MetadataFiles::saveForImage(metadata, out, pixels.width(), pixels.height(), true);
    return true;
}

bool writeImageFile(const Image& image, const QString& path, const QString& format, int quality)
{
    QByteArray bytes;
    if (!encodeImage(image, bytes, format, qualityFor(format, quality)))
        return false;
    return FS::writeFileAtomically(path, bytes);
}

void installQualityEncoder()
{
    setImageQualityEncoder([](const QImage& picture, const QString& format, int quality, QByteArray* out) {
        return encodeImage(Image(picture), *out, format, quality);
    });
}

} // namespace IMG
