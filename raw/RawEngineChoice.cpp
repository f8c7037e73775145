/*
 * Identifies, decodes, measures and thumbnails raw files by trying the system codec, the HEIF
 * reader and the built-in engine in turn. A stored setting, read on each call, puts the system
 * codec either first or last; the HEIF reader comes before the built-in engine in both orders.
 * Decoding, sizing and thumbnails keep the first usable result and fill the optional outputs at
 * the end. When decoding or making a thumbnail, a refusal by the HEIF reader ends the search.
 */
#include "raw/RawEngineChoice.h"

#include "common/shell/CoConfigStore.h"
#include "image/DecodeControl.h"
#include "image/Exif.h"
#include "image/ImageFormat.h"
#include "image/heif/HeifReader.h"
#include "image/platform/SystemImaging.h"
#include "raw/RawDevelopment.h"
#include "raw/RawImage.h"
#include "raw/RawSystemCodec.h"
#include "common/fs/RegularFile.h"

#include <QFile>

#include <cmath>

namespace IMG {

namespace {

bool systemFirst()
{
    return CoConfigStore::value(QStringLiteral("System/RawEngineSystem"), true).toBool();
}

bool isHeif(const QString& path)
{
    // The format lookup comes first, so a file it names otherwise never reaches the HEIF reader's
    // check.
    return formatOfFile(path) == QLatin1String("raw.heif") && HEIF::isHeifFile(path);
}

QString builtInName()
{
    return QStringLiteral("raw.general");
}

// Whether the HEIF reader refused the file (it gave its reason): no other reader is asked then,
// and the file keeps the HEIF reader's name, so its refusal names it as users know it ("an AVIF
// file", "a HEIF file"), not as the raw engine's.
bool heifRefused(const QString& path)
{
    // The stop reason is not asked for by path, so this is meaningful only after a HEIF read of
    // the same file.
    return isHeif(path) && DecodeControl::stopReason() != nullptr;
}

} // namespace

int sniffContainer(const QString& path)
{
    const QByteArray head = RegularFile::read(path, 10, true);
    // A shorter file counts as no container, even if its first bytes match one.
    if (head.size() < 10)
        return ContainerNone;
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (b[0] == 0xFF && b[1] == 0xD8)
        return ContainerJpeg;
    if (head.startsWith("GIF"))
        return ContainerGif;
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return ContainerPng;
    // Only the byte-order mark is compared, not the number after it, so raw formats that begin
    // like TIFF but carry another number land here too.
    if (head.startsWith("II") || head.startsWith("MM"))
        return ContainerTiff;
    if (head.startsWith("BM"))
        return ContainerBmp;
    return ContainerNone;
}

bool probeRaw(const QString& path)
{
    if (systemFirst()) {
        if (SYS::imageFormat(path).startsWith(QLatin1String("raw.")))
            return true;
        // The system codec that turned the file down is this engine's own identification.
        if (RAW::systemCodecIdentifies(path))
            return false;
    }
    // The other known containers are turned away before a decoder is opened; TIFF goes on, since
    // many raw formats are built on it.
    const int container = sniffContainer(path);
    if (container != ContainerNone && container != ContainerTiff)
        return false;
    initRawEngine();
    RawImage raw(path.toUtf8());
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return false;
    // Identification alone does not make a TIFF raw: the decoder must also have found a data
    // offset.
    return container != ContainerTiff || raw.dataOffset != 0;
}

QImage decodeRaw(const QString& path, QString* format, bool* builtInEngine)
{
    QString name;
    bool builtIn = false;
    QImage picture;
    if (systemFirst()) {
        picture = SYS::readImage(path, &name);
        if (picture.isNull() && isHeif(path)) {
            picture = HEIF::readImage(path);
            if (!picture.isNull() || heifRefused(path))
                name = QStringLiteral("raw.heif");
        }
        if (picture.isNull() && !heifRefused(path)) {
            // The built-in engine is the last resort in this order, so its name and flag are set
            // even if development then fails.
            builtIn = true;
            name = builtInName();
            picture = developRawImage(path, QSize());
        }
    } else {
        if (isHeif(path)) {
            picture = HEIF::readImage(path);
            if (!picture.isNull() || heifRefused(path))
                name = QStringLiteral("raw.heif");
        }
        if (picture.isNull() && !heifRefused(path)) {
            picture = developRawImage(path, QSize());
            // Here the system codec may still follow, so the name and flag are set only on
            // success.
            if (!picture.isNull()) {
                builtIn = true;
                name = builtInName();
            }
        }
        if (picture.isNull() && !heifRefused(path))
            picture = SYS::readImage(path, &name);
    }
    if (format)
        *format = name;
    if (builtInEngine)
        *builtInEngine = builtIn;
    return picture;
}

QSize rawImageSize(const QString& path)
{
    const auto heifSize = [&path]() {
        return isHeif(path) ? HEIF::readImageSize(path) : QSize();
    };
    QSize size;
    if (systemFirst()) {
        size = SYS::readImageSize(path);
        if (size.isEmpty())
            size = heifSize();
        if (size.isEmpty())
            size = readRawImageSize(path);
    } else {
        size = heifSize();
        if (size.isEmpty())
            size = readRawImageSize(path);
        // This engine's own codec would identify the file again and find the same.
        if (size.isEmpty() && !RAW::systemCodecIdentifies(path))
            size = SYS::readImageSize(path);
    }
    // A size such as 0 x 5 is empty yet not equal to QSize(); callers get the same invalid size
    // for every failure.
    return size.isEmpty() ? QSize() : size;
}

QImage rawThumbnail(const QString& path, int maxPixels, QString* format, QSize* fullSize,
                    qint64* takenMs, ExifGpsTag* position)
{
    QString name;
    // Starts at 0 x 0, not as the invalid QSize(), and is reported that way if no reader fills it.
    QSize full(0, 0);
    qint64 taken = 0;
    ExifGpsTag gps;
    QImage picture;
    // A negative budget becomes 0 here; converted directly to unsigned it would turn into a huge
    // one.
    const uint budget = uint(qMax(0, maxPixels));
    const auto heifThumbnail = [&]() {
        if (!isHeif(path))
            return QImage();
        QImage image = HEIF::readThumbnail(path, budget, &full);
        if (image.isNull())
            return image;
        name = QStringLiteral("raw.heif");
        // A file without an embedded thumbnail gives its full picture: keep to the budget.
        const qint64 pixels = qint64(image.width()) * image.height();
        if (maxPixels > 0 && pixels > maxPixels) {
            // The factor applies to both sides, hence the square root: 4000 x 3000 against a
            // budget of 3,000,000 gives 0.5 and so 2000 x 1500. The lower bound of 1 keeps a very
            // narrow picture from losing a side.
            const double f = std::sqrt(double(maxPixels) / double(pixels));
            image = image.scaled(qMax(1, int(image.width() * f)), qMax(1, int(image.height() * f)),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return image;
    };
    if (systemFirst()) {
        // Only the system reader is handed the time taken, so it stays 0 when another reader
        // supplies the picture.
        picture = SYS::readThumbnail(path, budget, &name, &full, &taken, &gps);
        if (picture.isNull())
            picture = heifThumbnail();
        if (picture.isNull() && heifRefused(path)) {
            name = QStringLiteral("raw.heif");
        } else if (picture.isNull()) {
            name = builtInName();
            picture = developRawImageAtSize(path, maxPixels, &gps, &full);
        }
    } else {
        picture = heifThumbnail();
        if (picture.isNull() && heifRefused(path))
            name = QStringLiteral("raw.heif");
        if (picture.isNull() && !heifRefused(path)) {
            picture = developRawImageAtSize(path, maxPixels, &gps, &full);
            if (!picture.isNull())
                name = builtInName();
        }
        if (picture.isNull() && !heifRefused(path))
            picture = SYS::readThumbnail(path, budget, &name, &full, &taken, &gps);
    }
    if (format)
        *format = name;
    if (fullSize)
        *fullSize = full;
    if (takenMs)
        *takenMs = taken;
    if (position)
        *position = gps;
    return picture;
}

// Expects at least 31 words: three numerator and denominator pairs for latitude from word 0, three
// for longitude from word 6, and the reference letters in words 29 and 30. The position is written
// only after every check has passed, so a failure leaves it untouched.
void gpsFromRawData(const quint32* words, ExifGpsTag* position)
{
    if (!words || !position)
        return;
    const auto angle = [words](int first, bool* ok) {
        float value = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const quint32 num = words[first + 2 * i];
            const quint32 den = words[first + 2 * i + 1];
            // A zero denominator rejects the whole position, since both angles share the same
            // flag.
            if (den == 0) {
                *ok = false;
                return 0.0f;
            }
            // Degrees, minutes and seconds are divided by 1, 60 and 3600: 48/1, 30/1, 36/1 gives
            // 48 + 0.5 + 0.01 = 48.51.
            value += float(num) / float(den) / float(std::pow(60.0, i));
        }
        return value;
    };
    bool ok = true;
    float latitude = angle(0, &ok);
    float longitude = angle(6, &ok);
    if (!ok)
        return;
    const quint32 latRef = words[29];
    const quint32 lonRef = words[30];
    if ((latRef != 'N' && latRef != 'S') || (lonRef != 'E' && lonRef != 'W'))
        return;
    // The stored angles carry no sign; south and west become negative.
    if (latRef == 'S')
        latitude = -latitude;
    if (lonRef == 'W')
        longitude = -longitude;
    position->latitude = latitude;
    position->longitude = longitude;
    position->valid = true;
}

} // namespace IMG
