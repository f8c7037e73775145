/*
 * Encodes a picture into a byte array, an open device or a file. The three encoders first ask
 * refusalOf, then let imageForEncoding fit pixels and metadata to the format and hand the pixels
 * to encodePixels. encodeImage also embeds the metadata and reads its result back. writeImageFile
 * uses mostEncodedBytes to choose between going through encodeImage and encoding straight into the
 * temporary file, and commits only after that file has been read back. Errors travel through an
 * optional string, which may be null throughout.
 */
#include "image/encode/ImageEncoder.h"

#include "image/DecodeLimits.h"
#include "image/encode/FormatLimits.h"
#include "image/encode/WrittenPicture.h"

#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/JpegReader.h"
#include "image/gif/GifWriter.h"
#include "image/metafile/MetadataFiles.h"
#include "common/dialogs/ImageQualityEncoder.h"
#include "common/fs/AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>

namespace IMG {

namespace {

// The match is case-sensitive. Applying it twice changes nothing, which writeImageFile relies on:
// "jpeg" at 80 stays 80, while "png" at 80 becomes -1 and stays -1. QImage::save takes -1 as its
// default quality.
int qualityFor(const QString& format, int quality)
{
    return (format == QLatin1String("jpeg") || format == QLatin1String("webp")) ? quality : -1;
}

// Every alpha is 0 or 255 and at least one is 0.
bool hasOnOffTransparency(const QImage& pixels)
{
    // One 32-bit layout lets the loop read QRgb values whatever the source format; the conversion
    // keeps the alpha values.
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

// False covers both an unknown format and one that can only be read. name is set for a known row
// even when the result is false.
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
    // Cleared first, so the metadata names a profile only if the pixels were really converted to
    // it below.
    if (metadata)
        metadata->setIccProfile(QByteArray());

    if ((format == QLatin1String("jpeg") || format == QLatin1String("png")
         || format == QLatin1String("tiff"))
        && !image.iccProfile.isEmpty()) {
        // The conversion works on a copy: if it fails, the pixels stay as they were and no profile
        // is recorded, so the two still agree.
        QImage converted = pixels;
        if (convertToProfile(converted, image.iccProfile)) {
            pixels = converted;
            if (metadata)
                metadata->setIccProfile(image.iccProfile);
        }
    }
    if (format == QLatin1String("tiff") && metadata)
        metadata->removeSubImageTags();

    // Formats outside these three keep their alpha channel and leave here.
    if (format != QLatin1String("jpeg") && format != QLatin1String("gif")
        && format != QLatin1String("bmp"))
        return pixels;
    if (!pixels.hasAlphaChannel())
        return pixels;
    // The alpha channel left in place here is what later makes encodePixels ask writeGif for
    // transparency.
    if (format == QLatin1String("gif") && hasOnOffTransparency(pixels))
        return pixels;

    // RGB32 has no alpha channel, so a flattened GIF is written without transparency. If the
    // allocation fails, flat is null and the callers report it as no picture.
    QImage flat(pixels.size(), QImage::Format_RGB32);
    flat.fill(backgroundColor());
    {
        // The braces end the painter before flat is changed and returned. Over a white background,
        // pure red at alpha 128 comes out near (255, 127, 127).
        QPainter painter(&flat);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, pixels);
    }
    // A new QImage starts with a default resolution, so the source's must be carried over or the
    // file would state the wrong one.
    flat.setDotsPerMeterX(pixels.dotsPerMeterX());
    flat.setDotsPerMeterY(pixels.dotsPerMeterY());
    return flat;
}

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("IMG::ImageEncoder", key);
}

QString describedFormat(const QString& format)
{
    // A format without a row in the limits table is shown by its name in capitals, "ppm" as "PPM".
    for (const FormatLimit& limit : formatLimits()) {
        if (format.compare(QLatin1String(limit.format), Qt::CaseInsensitive) == 0)
            return QLatin1String(limit.description);
    }
    return format.toUpper();
}

void setError(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

// The writer of the format over the device; the pixels already prepared for it.
bool encodePixels(const QImage& pixels, QIODevice* device, const QString& format, int quality, QString* error)
{
    // GIF has its own writer because Qt can only read that format.
    const bool written = format.toLower() == QLatin1String("gif")
        ? writeGif(pixels, pixels.hasAlphaChannel(), device)
        : pixels.save(device, format.toUtf8().constData(), qualityFor(format, quality));
    if (!written)
        setError(error, text("image/encodefailed").arg(describedFormat(format)));
    return written;
}

// The reason a picture of this size cannot be written, before anything is prepared.
QString refusalOf(const Image& image, const QString& format)
{
    // The format is checked before the picture, so an unwritable format is reported even for a
    // null image, and the size check sees only a real picture in a writable format. The name found
    // is not needed here.
    QString name;
    if (!findWritableRow(format, &name))
        return text("image/notwritable").arg(format.isEmpty() ? QStringLiteral("?") : describedFormat(format));
    if (image.isNull())
        return text("image/nopicture");
    return formatLimitRefusal(image.image(), format);
}

} // namespace

QString encodingRefusal(const Image& image, const QString& format)
{
    // The encoders run the same check themselves, so asking first is optional.
    return refusalOf(image, format);
}

bool encodeImage(const Image& image, QByteArray& out, const QString& format, int quality, QString* error)
{
    // Refused before out is touched.
    const QString refused = refusalOf(image, format);
    if (!refused.isEmpty()) {
        setError(error, refused);
        return false;
    }
    // The estimate is an upper bound, so a picture that would have compressed to far less can be
    // refused here too. The limit is 2^31 - 2^24 = 2130706432 bytes.
    const quint64 most = mostEncodedBytes(image.image(), format);
    if (most > MaxEncodedBufferBytes) {
        setError(error, text("image/bufferlimit")
                            .arg(QLocale().formattedDataSize(qint64(most), 1, QLocale::DataSizeSIFormat)));
        return false;
    }

    // A copy, because imageForEncoding edits it while the image stays unchanged.
    Exif metadata = image.exif();
    const QImage pixels = imageForEncoding(image, format, &metadata);

    // From here on the old contents of out are gone; after a later failure it may hold a partial
    // or rejected encoding.
    out.clear();
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setError(error, text("image/encodefailed").arg(describedFormat(format)));
        return false;
    }
    // encodePixels words its own failure, so only the null picture needs a message here.
    if (pixels.isNull() || !encodePixels(pixels, &buffer, format, quality, error)) {
        if (pixels.isNull())
            setError(error, text("image/nopicture"));
        return false;
    }
    // The buffer works directly on out and must be closed before the metadata step rewrites those
    // bytes. That step comes before the read-back, so the check covers the final bytes.
    buffer.close();
    if (format.toLower() != QLatin1String("gif") && !metadata.isEmpty())
        MetadataFiles::saveForImage(metadata, out, pixels.width(), pixels.height(), true);

    // Taken only once it reads back whole.
    QBuffer written(&out);
    written.open(QIODevice::ReadOnly);
    const QString why = WrittenPicture::refusal(&written, format, pixels.size());
    if (!why.isEmpty()) {
        setError(error, why);
        return false;
    }
    return true;
}

namespace {

// The image prepared for the format and encoded into device; metadata, when given, receives the
// image's metadata adjusted for it.
bool encodeInto(const Image& image, QIODevice* device, const QString& format, int quality, Exif* metadata,
                QString* error)
{
    // Repeated here because encodeImageTo arrives without any earlier check.
    const QString refused = refusalOf(image, format);
    if (!refused.isEmpty()) {
        setError(error, refused);
        return false;
    }
    if (!device || !device->isWritable()) {
        setError(error, QCoreApplication::translate("FS", "error/write"));
        return false;
    }
    // Filled before the pixels are prepared, since imageForEncoding then sets the profile and
    // removes tags in it. After a failure it may already be overwritten.
    if (metadata)
        *metadata = image.exif();
    const QImage pixels = imageForEncoding(image, format, metadata);
    if (pixels.isNull()) {
        setError(error, text("image/nopicture"));
        return false;
    }
    return encodePixels(pixels, device, format, quality, error);
}

} // namespace

bool encodeImageTo(const Image& image, QIODevice* device, const QString& format, int quality, QString* error)
{
    return encodeInto(image, device, format, quality, nullptr, error);
}

namespace {

// The finished temporary, read back whole, taken only when it holds the picture.
bool commitChecked(FS::AtomicFile& file, const QString& format, const QSize& size, QString* error)
{
    // The order matters: finish completes the temporary, the read-back opens it by path, and only
    // then may commit replace the target.
    QString why;
    if (!file.finish(&why)) {
        setError(error, why);
        return false;
    }
    why = WrittenPicture::fileRefusal(file.temporaryPath(), format, size);
    if (!why.isEmpty()) {
        setError(error, why);
        return false;
    }
    return file.commit(error);
}

bool writeBytes(FS::AtomicFile& file, const QByteArray& bytes, QString* error)
{
    // True means only that the bytes were handed to the device. Both callers go on to
    // commitChecked, which judges what reached the file.
    if (!file.open(error))
        return false;
    file.device()->write(bytes);
    return true;
}

} // namespace

bool writeImageFile(const Image& image, const QString& path, const QString& format, int quality, QString* error)
{
    const QString refused = refusalOf(image, format);
    if (!refused.isEmpty()) {
        setError(error, refused);
        return false;
    }
    const int q = qualityFor(format, quality);
    // Preparation keeps the dimensions, so the source's size serves as the expected size in the
    // read-back.
    const QSize size = image.image().size();
    FS::AtomicFile file(path, QStringLiteral("save"));

    // The picture is checked twice on this road: in memory by encodeImage, then on disk by
    // commitChecked.
    if (mostEncodedBytes(image.image(), format) <= MaxEncodedBufferBytes) {
        QByteArray bytes;
        if (!encodeImage(image, bytes, format, q, error))
            return false;
        if (!writeBytes(file, bytes, error))
            return false;
        return commitChecked(file, format, size, error);
    }

    // Straight into the file: no byte array holds it.
    Exif metadata;
    if (!file.open(error))
        return false;
    if (!encodeInto(image, file.device(), format, q, &metadata, error)) {
        // A writer stops at the file's failed write: the file's reason (a full disk) is the one.
        const QString failed = file.failedWrite();
        if (!failed.isEmpty())
            setError(error, QCoreApplication::translate("FS", "error/writereason").arg(failed));
        return false;
    }
    // With nothing to embed, the streamed file is already final.
    if (format.toLower() == QLatin1String("gif") || metadata.isEmpty())
        return commitChecked(file, format, size, error);
    QString why;
    // Finished before its size is asked and before it is reopened by path, so that both see the
    // complete encoding.
    if (!file.finish(&why)) {
        setError(error, why);
        return false;
    }
    if (QFileInfo(file.temporaryPath()).size() > qint64(MaxMetadataBytes)) {
        // Too large to rewrite in memory: written without its metadata.
        why = WrittenPicture::fileRefusal(file.temporaryPath(), format, size);
        if (!why.isEmpty()) {
            setError(error, why);
            return false;
        }
        // finish has already run, so the check and the commit are made directly instead of through
        // commitChecked.
        return file.commit(error);
    }
    QFile encoded(file.temporaryPath());
    QByteArray bytes;
    if (encoded.open(QIODevice::ReadOnly))
        bytes = encoded.readAll();
    encoded.close();
    // The encoding now lives in bytes, so the first temporary is given up and a second one carries
    // the version with metadata. The target is untouched until that one is committed.
    file.discard();
    MetadataFiles::saveForImage(metadata, bytes, size.width(), size.height(), true);
    FS::AtomicFile rewritten(path, QStringLiteral("save"));
    if (!writeBytes(rewritten, bytes, error))
        return false;
    return commitChecked(rewritten, format, size, error);
}

void installQualityEncoder()
{
    // No error string is passed: the widgets learn only whether the encoding worked.
    setImageQualityEncoder([](const QImage& picture, const QString& format, int quality, QByteArray* out) {
        return encodeImage(Image(picture), *out, format, quality);
    });
}

} // namespace IMG
