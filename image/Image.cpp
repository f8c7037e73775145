#include "image/Image.h"

#include "image/DecodeControl.h"
#include "image/BoundedDevice.h"
#include "image/DecodeLimits.h"
#include "image/ReaderSetup.h"
#include "image/ImageFormat.h"
#include "image/ImageRoutes.h"
#include "image/JpegReader.h"
#include "image/PixelDataBound.h"
#include "image/PngReader.h"
#include "image/TargetSize.h"
#include "image/TiffReader.h"
#include "image/WebpReader.h"
#include "image/heif/HeifReader.h"
#include "image/gif/GifReader.h"
#include "common/fs/RegularFile.h"
#include "common/graphics/PictureFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QStringList>

#include <atomic>
#include <climits>
#include <cmath>

namespace IMG {

namespace {

std::atomic<QRgb> g_background{0xFFFFFFFFu};

bool isProjectPath(const QString& path)
{
    return path.endsWith(QLatin1String(".dmxprj"), Qt::CaseInsensitive);
}

QString text(const char* key)
{
    return QCoreApplication::translate("IMG::Image", key);
}

// A format's name as users know it; empty for none.
QString formatName(const QString& format)
{
    if (format.isEmpty())
        return QString();
    if (format.endsWith(QLatin1String("heif")) || format.endsWith(QLatin1String("heic")))
        return QStringLiteral("HEIF");
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg"))
        return QStringLiteral("JPEG");
    if (format == QLatin1String("tif") || format == QLatin1String("tiff"))
        return QStringLiteral("TIFF");
    if (format == QLatin1String("svgz"))
        return QStringLiteral("SVG");
    return format.section(QLatin1Char('.'), -1).toUpper();
}

// Why a decode gave no picture: the reason its decoder stopped with, else the fallback.
QString failure(const char* fallback)
{
    const char* reason = DecodeControl::stopReason();
    return text(reason ? reason : fallback);
}

// A request cancelled before its decode begins is not decoded at all.
bool cancelledBeforeDecode()
{
    if (!DecodeControl::cancelled())
        return false;
    DecodeControl::stop("image/cancelled");
    return true;
}

const int registered = qRegisterMetaType<IMG::Image>("IMG::Image");

} // namespace

int dpiFromDotsPerMeter(int dotsPerMeter)
{
    return int(std::lround(dotsPerMeter * 2.54 / 100.0));
}

Image::Image() = default;

Image::Image(const QString& path_) : path(path_)
{
    load(path_, QSize(), 0u, 0);
}

Image::Image(const QByteArray& data)
{
    loadFromData(data, QSize(), 0u, 0);
}

Image::Image(const QImage& picture)
{
    setFromImage(picture, QSize());
}

void Image::clear()
{
    m_image = QImage();
    format.clear();
    m_exif.clear();
    m_fullSize = QSize(0, 0);
    m_sourceType = SourceDecoder;
    m_frameCount = 1;
    m_dpiX = 0;
    m_dpiY = 0;
    m_duration = 0;
    m_status = LoadNone;
    m_errorText.clear();
    m_dataBytes = m_leastBytes = m_work = m_statedWork = 0;
    m_upright = false;
    m_formatName.clear();
}

void Image::fail(const QString& why)
{
    m_image = QImage();
    m_status = LoadFailed;
    if (m_errorText.isEmpty()) {
        m_errorText = why;
        const DecodeControl::Figures figures = DecodeControl::figures();
        m_dataBytes = figures.dataBytes;
        m_leastBytes = figures.leastBytes;
        m_work = figures.work;
        m_statedWork = figures.statedWork;
    }
}

QString Image::refusalText() const
{
    if (m_status != LoadFailed || m_errorText.isEmpty() || m_errorText == text("image/cancelled"))
        return m_errorText;
    QStringList parts{m_errorText};
    // A sentence whose words are not loaded (no place for its figures) is left out.
    const auto add = [&parts](const char* key, const QStringList& figures) {
        QString sentence = text(key);
        if (!sentence.contains(QLatin1String("%1")))
            return;
        for (const QString& figure : figures)
            sentence = sentence.arg(figure);
        parts << sentence;
    };
    const QString kind = m_formatName.isEmpty() ? formatName(format) : m_formatName;
    if (!kind.isEmpty() && m_fullSize.width() > 0 && m_fullSize.height() > 0) {
        // "an AVIF file", "an SVG file", "a JPEG file".
        const bool an = QStringLiteral("AEIOU").contains(kind.at(0)) || kind == QLatin1String("SVG");
        add(an ? "image/statedsizean" : "image/statedsize",
            {kind, QString::number(m_fullSize.width()), QString::number(m_fullSize.height())});
    }
    const QLocale locale;
    if (m_leastBytes > m_dataBytes)
        add("image/datafigures", {locale.formattedDataSize(qint64(m_dataBytes), 1, QLocale::DataSizeSIFormat),
                                  locale.formattedDataSize(qint64(m_leastBytes), 1, QLocale::DataSizeSIFormat)});
    if (m_work > m_statedWork) {
        // A walk past its allowance stops counting: the scans' figure is a least.
        const auto millions = [&locale](quint64 steps) {
            const double m = double(steps) / 1e6;
            return locale.toString(m, 'f', m < 10 ? 1 : 0);
        };
        add("image/workfigures", {millions(m_work), millions(m_statedWork), millions(JpegSlackWork)});
    }
    return parts.join(QLatin1Char(' '));
}

void Image::setFromImage(const QImage& picture, const QSize& fullSize)
{
    clear();
    m_image = picture;
    format = QStringLiteral("jpeg");
    m_fullSize = fullSize.isValid() ? fullSize : picture.size();
    m_sourceType = SourceDecoder;
    m_frameCount = 1;
    m_dpiX = dpiFromDotsPerMeter(picture.dotsPerMeterX());
    m_dpiY = dpiFromDotsPerMeter(picture.dotsPerMeterY());
    m_status = picture.isNull() ? LoadNone : LoadOk;
}

bool Image::load(const QString& filePath, const QSize& size, int options)
{
    return load(filePath, size, 0u, options);
}

bool Image::load(const QString& filePath, uint maxPixels, int options)
{
    return load(filePath, QSize(), maxPixels, options);
}

bool Image::load(const QString& filePath, const QSize& size, uint maxPixels, int options)
{
    clear();
    DecodeControl::clearStop();
    if (cancelledBeforeDecode()) {
        fail(failure("image/cancelled"));
        return false;
    }
    const ImageRoutes& r = routes();
    // Every route opens the file: a FIFO would block it for good and a device never ends. A
    // missing file is left to the routes, which answer for it.
    RegularFile::Refusal why = RegularFile::Refusal::None;
    if (!RegularFile::check(filePath, MaxPictureFileBytes, &why)
        && (why == RegularFile::Refusal::NotRegular || why == RegularFile::Refusal::TooLarge)) {
        fail(RegularFile::refusalText(why));
        return false;
    }

    // Raw route.
    if (((options & ProbeRaw) && r.probeRaw && r.probeRaw(filePath)) || isRawFile(filePath)) {
        if (!r.decodeRaw) {
            fail(text("image/noreader"));
            return false;
        }
        bool builtIn = false;
        QString rawFormat;
        const QImage picture = r.decodeRaw(filePath, &rawFormat, &builtIn);
        format = rawFormat;
        // An AVIF file goes by the HEIF reader's name, but users know it as AVIF.
        if (format == QLatin1String("raw.heif"))
            m_formatName = HEIF::formatName(RegularFile::read(filePath, 64, true));
        if (picture.isNull()) {
            fail(failure("image/decodefailed"));
            // A refusal tells the size the file states; the header answers at once.
            if (DecodeControl::stopReason() && r.rawImageSize)
                m_fullSize = r.rawImageSize(filePath);
            return false;
        }
        m_image = picture;
        m_fullSize = picture.size();
        m_sourceType = builtIn ? SourceRawEngine : SourceSystemRaw;
        m_frameCount = 1;
        m_exif.load(filePath);
        finishLoad(size, maxPixels, false);
        return true;
    }

    // Project route.
    if (isProjectPath(filePath)) {
        if (!r.readProjectImage) {
            fail(text("image/noreader"));
            return false;
        }
        QByteArray metadata;
        const QImage picture = r.readProjectImage(filePath, &metadata);
        if (picture.isNull()) {
            fail(text("image/decodefailed"));
            return false;
        }
        m_image = picture;
        format = QStringLiteral("dmxprj");
        m_fullSize = picture.size();
        m_sourceType = SourceProject;
        m_frameCount = 1;
        m_exif.load(metadata);
        finishLoad(size, maxPixels, false);
        return true;
    }

    // System imaging engine: it turns pictures upright itself.
    if (r.systemImageFormat && r.systemReadImage) {
        const QString container = r.systemImageFormat(filePath);
        if (container == QLatin1String("jpeg") || container == QLatin1String("png")
            || container == QLatin1String("tiff")) {
            QString systemFormat;
            const QImage picture = r.systemReadImage(filePath, &systemFormat);
            if (!picture.isNull()) {
                format = systemFormat;
                m_image = picture;
                m_fullSize = picture.size();
                m_sourceType = SourceDecoder;
                m_frameCount = 1;
                m_exif.load(filePath);
                finishLoad(size, maxPixels, false);
                return true;
            }
            format.clear();
        }
    }

    // Built-in readers.
    QFile file;
    if (!RegularFile::open(file, filePath, MaxPictureFileBytes, &why)) {
        fail(why == RegularFile::Refusal::NotRegular || why == RegularFile::Refusal::TooLarge
                 ? RegularFile::refusalText(why)
                 : text("image/cannotopen"));
        return false;
    }
    // Decoding from the mapped file lets libjpeg-turbo take its fast Huffman path throughout
    // (it wants several kilobytes ahead) without copying the file; the device is the fallback.
    const qint64 fileSize = file.size();
    // TIFF (BigTIFF too) and PNG are read by their strips and rows through the device: mapped,
    // every page of the file their reading passed would stay in the process's memory beside
    // the picture.
    const QByteArray head = file.peek(4);
    const bool byDevice = head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4)
        || head == QByteArray("II+\0", 4) || head == QByteArray("MM\0+", 4) || head == QByteArray("\x89PNG", 4);
    uchar* mapped = !byDevice && fileSize > 0 && fileSize < qint64(INT_MAX) ? file.map(0, fileSize) : nullptr;
    if (mapped) {
        QBuffer buffer;
        buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(fileSize)));
        if (buffer.open(QIODevice::ReadOnly))
            readDevice(&buffer, size, maxPixels, options);
        buffer.close();
        file.unmap(mapped);
    } else {
        readDevice(&file, size, maxPixels, options);
    }
    file.close();
    if (m_image.isNull()) {
        fail(failure("image/decodefailed"));
        return false;
    }
    m_exif.load(filePath);
    finishLoad(size, maxPixels, !(options & KeepOrientation));
    return true;
}

std::unique_ptr<QIODevice> Image::openAccepted(const QString& path, QString* error, QImage* picture)
{
    auto file = std::make_unique<EndAwareFile>(QString());
    RegularFile::Refusal why = RegularFile::Refusal::None;
    Image first;
    DecodeControl::clearStop();
    if (!RegularFile::open(*file, path, MaxPictureFileBytes, &why)) {
        first.fail(why == RegularFile::Refusal::NotRegular || why == RegularFile::Refusal::TooLarge
                       ? RegularFile::refusalText(why)
                       : text("image/cannotopen"));
    } else {
        first.readDevice(file.get(), QSize(), 0u, 0);
        if (first.m_image.isNull())
            first.fail(failure("image/decodefailed"));
    }
    if (first.m_status == LoadFailed || !file->seek(0)) {
        if (error)
            *error = first.m_errorText.isEmpty() ? text("image/decodefailed") : first.m_errorText;
        return nullptr;
    }
    if (error)
        error->clear();
    if (picture)
        picture->swap(first.m_image);
    return file;
}

bool Image::loadFromData(const QByteArray& data, uint maxPixels, int options)
{
    return loadFromData(data, QSize(), maxPixels, options);
}

bool Image::loadFromData(const QByteArray& data, const QSize& size, uint maxPixels, int options)
{
    clear();
    DecodeControl::clearStop();
    QBuffer buffer;
    buffer.setData(data);
    if (buffer.open(QIODevice::ReadOnly))
        readDevice(&buffer, size, maxPixels, options);
    m_exif.load(data);
    if (m_image.isNull())
        fail(failure("image/decodefailed"));
    finishLoad(size, maxPixels, !(options & KeepOrientation));
    return !m_image.isNull();
}

void Image::readDevice(QIODevice* device, const QSize& size, uint maxPixels, int options)
{
    const QByteArray head = device->peek(2);
    if (head.size() < 2) {
        fail(text("image/unknownformat"));
        return;
    }

    if (cancelledBeforeDecode()) {
        fail(failure("image/cancelled"));
        return;
    }
    if (uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8) {
        format = QStringLiteral("jpeg");
        JpegReadInfo info;
        QImage picture;
        QSize full;
        const bool ok = readJpeg(device, size, maxPixels, &full, &picture, options, &info);
        m_fullSize = full;
        m_sourceType = SourceDecoder;
        m_frameCount = 1;
        // A decode refused for its cost, its data or a cancel says why.
        if (info.stopped) {
            fail(text(DecodeControl::stopReason()));
            return;
        }
        // A stream that broke after its picture was allocated keeps what it decoded, marked
        // damaged like a cut-off file; only one that never got a picture fails.
        if (!ok && (info.tooLarge || picture.isNull())) {
            fail(info.tooLarge ? text("image/toolarge") : failure("image/decodefailed"));
            return;
        }
        m_image = picture;
        if (!ok) {
            m_status = LoadPartial;
            m_errorText = text("image/damaged");
        } else if (info.truncated || info.damaged) {
            m_status = LoadPartial;
            m_errorText = info.truncated ? text("image/truncated") : text("image/damaged");
        } else {
            m_status = LoadOk;
        }
        return;
    }

    // HEIF and AVIF are told by their brands, whatever the file is called.
    if (HEIF::isHeifData(device->peek(64))) {
        readHeif(device);
        return;
    }

    if (isWebpData(device->peek(12))) {
        format = QStringLiteral("webp");
        WebpReadInfo info;
        QImage picture;
        readWebp(device, size, maxPixels, &picture, &info);
        m_fullSize = info.fullSize.isValid() ? info.fullSize : QSize(0, 0);
        m_sourceType = SourceDecoder;
        m_frameCount = qMax(1, info.frameCount);
        if (picture.isNull()) {
            fail(text(*info.errorKey ? info.errorKey : "image/decodefailed"));
            return;
        }
        m_image = picture;
        m_status = LoadOk;
        return;
    }

    QImageReader reader(device, QByteArray());
    reader.setDecideFormatFromContent(true);
    reader.setQuality(100);
    // Only the formats of the format table are decoded, told by their content, and only once
    // the header has said what the decoder will allocate.
    const HeaderCheck check = checkHeader(reader, size, maxPixels);
    format = QString::fromLatin1(check.format);
    m_fullSize = check.fullSize.isValid() ? check.fullSize : QSize(0, 0);
    if (check.verdict != HeaderCheck::Decodable) {
        if (check.verdict == HeaderCheck::NotAPicture)
            format.clear();
        fail(text(check.errorKey()));
        return;
    }
    if (cancelledBeforeDecode()) {
        fail(failure("image/cancelled"));
        return;
    }
    const char* why = nullptr;
    const bool png = check.format == "png";
    bool truncated = false;
    const QImage picture = decodeChecked(reader, check, &why, &truncated);
    m_sourceType = SourceDecoder;
    m_frameCount = png ? 1 : qMax(1, check.format == "gif" ? GifReader::frameCount(device) : reader.imageCount());
    if (picture.isNull()) {
        fail(why ? text(why) : failure("image/decodefailed"));
        return;
    }
    m_image = picture;
    // A PNG cut inside its rows shows those it has, incomplete as a cut JPEG is.
    if (truncated) {
        m_status = LoadPartial;
        m_errorText = text("image/truncated");
    } else {
        m_status = LoadOk;
    }
}

QImage decodeChecked(QImageReader& reader, const HeaderCheck& check, const char** why, bool* truncated)
{
    if (why)
        *why = nullptr;
    if (truncated)
        *truncated = false;
    QIODevice* device = reader.device();
    // Qt's PNG handler inflates a stream to its end after the last row: PNGs are read by rows.
    // Both read by their rows reduce as the rows come when a smaller size is asked.
    const QSize reduced = check.decodeSize != check.fullSize ? check.decodeSize : QSize();
    if (check.format == "png" && device)
        return readPng(device, why, reduced, truncated);
    // WebP has one road, libwebp fed in pieces, scaling as it decodes.
    if (check.format == "webp" && device && !device->isSequential()) {
        const qint64 start = device->pos();
        QImage picture;
        WebpReadInfo info;
        readWebp(device, check.decodeSize != check.fullSize ? check.decodeSize : QSize(), 0u, &picture, &info);
        if (why && picture.isNull() && *info.errorKey)
            *why = info.errorKey;
        device->seek(start);
        return picture;
    }
    // libtiff reads strips and tiles through a device whose reads end once the request is
    // cancelled or the page's strips have been read several times over.
    if ((check.format == "tiff" || check.format == "tif") && device && !device->isSequential()) {
        const qint64 start = device->pos();
        BoundedDevice bounded(device, BoundedDevice::tiffPageCeiling(device, 0));
        // libtiff reads the page by rows, strips or tiles, reducing as they come; the layouts it
        // does not read (tiffReaderTakesPage, as the header pass asked) are left to Qt's handler,
        // and so is a page it declines when it opens it, over the same bound.
        if (tiffReaderTakesPage(device, 0)) {
            bool declined = false;
            const QImage picture = readTiffPage(&bounded, 0, why, reduced, &declined);
            if (!declined) {
                device->seek(start);
                return picture;
            }
            if (why)
                *why = nullptr;
            bounded.setCeiling(BoundedDevice::tiffPageCeiling(device, 0));
            bounded.seek(0);
        }
        QImageReader tiff(&bounded, "tiff");
        const QImage picture = tiff.read();
        if (why)
            *why = bounded.refusal();
        device->seek(start);
        return picture;
    }
    // Every GIF is read by the program's own decoder: Qt's handler decodes a frame's every row,
    // those off the screen too, with no point where a cancel reaches it, and refuses a screen at
    // the decode limit that the GIF writer makes.
    if (check.format == "gif" && device) {
        const qint64 start = device->pos();
        const QImage picture = readGifFirstFrame(device);
        if (why && picture.isNull())
            *why = DecodeControl::stopReason();
        device->seek(start);
        return picture;
    }
    return reader.read();
}

void Image::readHeif(QIODevice* device)
{
    format = QStringLiteral("raw.heif");
    auto* buffer = qobject_cast<QBuffer*>(device);
    const QByteArray bytes = buffer ? buffer->data() : device->readAll();
    m_formatName = HEIF::formatName(bytes.left(64));
    const QImage picture = HEIF::readImageData(bytes);
    // The same picture as the HEIF reader gives on the raw route of a ".heic" path.
    m_sourceType = SourceSystemRaw;
    m_frameCount = 1;
    if (picture.isNull()) {
        fail(failure("image/decodefailed"));
        if (DecodeControl::stopReason())
            m_fullSize = HEIF::readImageSizeData(bytes);
        return;
    }
    m_image = picture;
    m_fullSize = picture.size();
    // libheif has applied the file's rotation and mirroring already.
    m_upright = true;
    m_status = LoadOk;
}

void Image::finishLoad(const QSize& size, uint maxPixels, bool withOrientation)
{
    const QPoint exifDpi = m_exif.dpi();
    if (exifDpi.x() > 0 && exifDpi.y() > 0) {
        m_dpiX = exifDpi.x();
        m_dpiY = exifDpi.y();
    } else {
        m_dpiX = dpiFromDotsPerMeter(m_image.dotsPerMeterX());
        m_dpiY = dpiFromDotsPerMeter(m_image.dotsPerMeterY());
    }
    if (m_image.isNull()) {
        // A failed load reports no resolution.
        m_dpiX = m_dpiY = 0;
        return;
    }
    if (m_status == LoadNone)
        m_status = LoadOk;

    if (withOrientation && !m_upright) {
        const int orientation = m_exif.value(22).toInt();
        if (Exif::applyOrientation(m_image, orientation))
            m_fullSize.transpose();
    }

    const int w = m_image.width(), h = m_image.height();
    if (size.isValid() && !size.isEmpty()) {
        if (w > size.width() || h > size.height())
            m_image = m_image.scaled(fitInBox(m_image.size(), size), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    } else if (maxPixels != 0 && quint64(w) * quint64(h) > maxPixels) {
        m_image = m_image.scaled(fitInPixels(m_image.size(), maxPixels), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
}

void Image::setDpi(int x, int y)
{
    m_dpiX = x < 1 ? 72 : x;
    m_dpiY = y < 1 ? 72 : y;
    m_image.setDotsPerMeterX(int(m_dpiX * 100 / 2.54));
    m_image.setDotsPerMeterY(int(m_dpiY * 100 / 2.54));
    if (!m_exif.isEmpty())
        m_exif.setDpi(m_dpiX, m_dpiY);
}

QSize imageSize(const QString& path)
{
    const ImageRoutes& r = routes();
    RegularFile::Refusal why = RegularFile::Refusal::None;
    if (!RegularFile::check(path, MaxPictureFileBytes, &why)
        && (why == RegularFile::Refusal::NotRegular || why == RegularFile::Refusal::TooLarge))
        return QSize();
    if (isRawFile(path))
        return r.rawImageSize ? r.rawImageSize(path) : QSize();
    if (isProjectPath(path))
        return r.readProjectSize ? r.readProjectSize(path) : QSize();
    // Only the file itself is read: given a name, Qt's reader would try it with each format's
    // suffix added, and open whatever it finds there (a FIFO for good).
    EndAwareFile file(path);
    if (why != RegularFile::Refusal::None || !RegularFile::open(file, path, MaxPictureFileBytes))
        return QSize();
    // HEIF and AVIF by their brands, as the reader tells them: Qt has no handler for them, and
    // libheif states the size upright.
    if (HEIF::isHeifData(file.peek(64))) {
        file.close();
        const QSize size = HEIF::readImageSize(path);
        return size.isEmpty() ? QSize() : size;
    }
    QImageReader reader(&file, QByteArray());
    reader.setDecideFormatFromContent(true);
    if (!isDecodedFormat(readerFormat(reader)))
        return QSize();
    QSize size = readerSize(reader);
    // Turning a square (or the unknown size) changes nothing: its metadata need not be read.
    if (size.width() == size.height())
        return size;
    const Exif exif(path);
    const int orientation = exif.value(22).toInt();
    if (orientation >= 5 && orientation <= 8)
        size.transpose();
    return size;
}

QColor backgroundColor()
{
    return QColor::fromRgba(g_background.load());
}

void setBackgroundColor(const QColor& color)
{
    g_background.store(color.rgba());
}

QImage loadImage(const QString& path)
{
    Image image;
    image.load(path, QSize(), 0u, 0);
    return image.image();
}

QImage loadImageData(const QByteArray& bytes)
{
    Image image;
    image.loadFromData(bytes, QSize(), 0u, Image::KeepOrientation | Image::IgnoreColorProfile);
    return image.image();
}

QSize imageSizeOfData(const QByteArray& bytes)
{
    if (HEIF::isHeifData(bytes.left(64))) {
        const QSize size = HEIF::readImageSizeData(bytes);
        return size.isEmpty() ? QSize() : size;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer, QByteArray());
    reader.setDecideFormatFromContent(true);
    if (!isDecodedFormat(readerFormat(reader)))
        return QSize();
    return readerSize(reader);
}

namespace {

// The lower layers read pictures through this reader only.
[[maybe_unused]] const bool g_pictureFileReaderSet =
    (PictureFile::setReader(&loadImage), PictureFile::setSizeReader(&imageSize),
     PictureFile::setDataReader(&loadImageData), true);

} // namespace

} // namespace IMG
