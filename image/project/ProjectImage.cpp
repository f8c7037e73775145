/*
 * Reads and writes project containers, which are zip archives whose "dmxinfo.json" entry gives the
 * picture's size and the names of the entries holding picture, thumbnail and metadata. Reading
 * opens the archive, checks that info, then follows a name to its entry and decodes the bytes
 * either as the raw pixel stream defined here or as an ordinary picture file. Other functions
 * encode pictures for storage and work out, from a picture or from the first bytes of an entry,
 * how large it may get before it is written or unpacked. Replacing metadata works on a temporary
 * copy that takes the project's place only at the final commit. The raw header layout is shared by
 * writer, decoder and size estimates, so its offsets must change together.
 */
#include "image/project/ProjectImage.h"

#include "image/DecodeLimits.h"
#include "image/Image.h"
#include "image/ImageRoutes.h"
#include "image/PixelDataBound.h"
#include "image/ReaderSetup.h"
#include "image/project/ZipArchive.h"
#include "common/fs/AtomicFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <zip.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace IMG {

namespace {

// Exactly 16 characters; MagicSize leaves out the terminating zero, which is not part of the
// stream.
const char RawMagic[] = "DUSKMEADOW-IMAGE";
constexpr int MagicSize = 16;
// Magic 16, format 4, width 8, height 8 and 12 zero bytes make 48. Width therefore starts at 20
// and height at 28.
constexpr int HeaderSize = 48;
constexpr int FormatAlpha8 = 23;        // QImage::Format_Alpha8
constexpr int FormatPremultiplied = 6;  // QImage::Format_ARGB32_Premultiplied

// These numbers are stored in files, so a Qt that renumbered its formats must stop the build
// rather than misread older streams.
static_assert(int(QImage::Format_Alpha8) == FormatAlpha8, "stream format numbers are Qt's");
static_assert(int(QImage::Format_ARGB32_Premultiplied) == FormatPremultiplied,
              "stream format numbers are Qt's");

// The info entry of an opened container, checked.
struct ProjectInfo {
    zip_t* archive = nullptr;
    QVariantMap map;
    int width = 0;
    int height = 0;

    // Closing writes pending changes to the archive, so a holder that has changed something and
    // then fails must call discard() before it goes out of scope.
    ~ProjectInfo() { close(); }
    void close()
    {
        if (archive)
            zip_close(archive);
        archive = nullptr;
    }
    // Frees the handle without writing any change. Like close(), it nulls the pointer, so the
    // destructor then does nothing.
    void discard()
    {
        if (archive)
            zip_discard(archive);
        archive = nullptr;
    }
    QString text(const char* key) const { return map.value(QLatin1String(key)).toString(); }
    // The entry the info names under key; false when it names none or it cannot be read.
    bool readEntry(const char* key, QByteArray& bytes) const
    {
        // Entry names are not fixed: the info maps a role such as "image" to the entry that holds
        // it.
        const QString name = text(key);
        return !name.isEmpty() && readZipEntryByName(archive, name, bytes);
    }
};

// On success the archive stays open and belongs to info; on failure it is already closed. Flags go
// to the zip opening: ZIP_RDONLY for readers, 0 for the metadata writer.
bool readInfo(const QString& path, int flags, ProjectInfo& info)
{
    info.archive = openZipArchive(path, flags);
    if (!info.archive)
        return false;
    QByteArray json;
    if (!readZipEntryByName(info.archive, QStringLiteral("dmxinfo.json"), json)) {
        info.close();
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::NoError)
        info.map = doc.object().toVariantMap();
    info.width = info.map.value(QStringLiteral("width")).toInt();
    info.height = info.map.value(QStringLiteral("height")).toInt();
    // Unparsable JSON leaves the map empty and is refused here. A missing version reads as 0 and
    // passes, while 2 and above is refused as a layout this code does not read.
    if (info.map.isEmpty() || info.map.value(QStringLiteral("version")).toInt() >= 2
        || info.width <= 0 || info.height <= 0) {
        info.close();
        return false;
    }
    return true;
}

void appendBigEndian32(QByteArray& out, quint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    out.append(b, 4);
}

void appendBigEndian64(QByteArray& out, qint64 value)
{
    char b[8];
    qToBigEndian(value, b);
    out.append(b, 8);
}

// Callers must have checked that more than HeaderSize bytes are present, since the header fields
// are read without a length test.
QImage decodeRawStream(const QByteArray& bytes)
{
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 format = qFromBigEndian<quint32>(p + 16);
    // The low 32 bits of each 8-byte field, as signed numbers.
    const qint32 width = qint32(qFromBigEndian<quint32>(p + 24));
    const qint32 height = qint32(qFromBigEndian<quint32>(p + 32));
    if (width <= 0 || height <= 0)
        return QImage();
    if (format != quint32(FormatAlpha8) && format != quint32(FormatPremultiplied))
        return QImage();
    // The limit is tested before the image is allocated, so a header with huge sides costs no
    // memory.
    if (exceedsDecodeLimit(width, height))
        return QImage();
    const quint64 bpp = format == quint32(FormatAlpha8) ? 1 : 4;
    const quint64 rowBytes = quint64(width) * bpp;
    const quint64 payload = rowBytes * quint64(height);
    // Extra bytes after the pixels are tolerated; a short payload is refused before any row is
    // copied.
    if (quint64(bytes.size()) < quint64(HeaderSize) + payload)
        return QImage();
    QImage image(width, height, QImage::Format(format));
    if (image.isNull())
        return QImage();
    const uchar* src = p + HeaderSize;
    // Stream rows are packed while QImage pads its rows to 4 bytes, so each is copied on its own:
    // an Alpha8 row of width 5 takes 5 bytes in the stream and 8 in the image.
    for (int y = 0; y < height; ++y, src += rowBytes) {
        uchar* dst = image.scanLine(y);
        if (bpp == 1) {
            std::memcpy(dst, src, rowBytes);
        } else {
            // Header numbers are big-endian but pixels are little-endian words, converted here so
            // the stream reads alike on any machine.
            quint32* words = reinterpret_cast<quint32*>(dst);
            for (qint32 x = 0; x < width; ++x)
                words[x] = qFromLittleEndian<quint32>(src + 4 * x);
        }
    }
    return image;
}

} // namespace

namespace {

// Grayscale16 counts as wide although it takes 2 bytes in memory, so estimates built on this err
// on the high side.
bool isWideFormat(QImage::Format format)
{
    return format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64
           || format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

QByteArray rawHeader(QImage::Format format, int width, int height)
{
    QByteArray out;
    out.append(RawMagic, MagicSize);
    appendBigEndian32(out, quint32(format));
    appendBigEndian64(out, width);
    appendBigEndian64(out, height);
    out.append(12, '\0');
    return out;
}

// The raw stream, one row converted and written at a time: a whole converted copy beside the
// picture would double what the save holds.
bool writeRawStream(const QImage& image, QIODevice* device)
{
    // Everything but Alpha8 is narrowed to 8 bits a channel, which is why the raw estimates ignore
    // wide formats.
    const QImage::Format format =
        image.format() == QImage::Format_Alpha8 ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied;
    const int bpp = format == QImage::Format_Alpha8 ? 1 : 4;
    const int width = image.width();
    if (device->write(rawHeader(format, width, image.height())) != HeaderSize)
        return false;
    // One packed row, reused for every line; its length leaves out the padding of the image's own
    // rows.
    QByteArray out(int(qint64(width) * bpp), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y) {
        const QImage row = image.copy(0, y, width, 1);
        const QImage pixels = row.format() == format ? row : row.convertToFormat(format);
        const uchar* line = pixels.constScanLine(0);
        if (bpp == 1) {
            std::memcpy(out.data(), line, size_t(width));
        } else {
            const quint32* words = reinterpret_cast<const quint32*>(line);
            for (int x = 0; x < width; ++x)
                qToLittleEndian(words[x], out.data() + 4 * x);
        }
        if (device->write(out) != out.size())
            return false;
    }
    return true;
}

} // namespace

// An upper bound rather than the exact size, except for raw. A 100 x 100 ARGB32 picture gives
// 40048 raw; as PNG its rows take 100 * 401 = 40100, plus 156 and 65536, so 105792. The extra byte
// in each row is PNG's filter byte.
qint64 imageBytesBound(const QImage& image, bool raw)
{
    const qint64 width = image.width();
    const qint64 height = image.height();
    if (raw)
        return HeaderSize + width * height * (image.format() == QImage::Format_Alpha8 ? 1 : 4);
    const qint64 rows = height * (width * (isWideFormat(image.format()) ? 8 : 4) + 1);
    // Stored deflate blocks and 8 KiB IDAT chunks add a few bytes in a thousand; the other
    // chunks (header, resolution, text) a few hundred bytes.
    return rows + rows / 256 + 64 * 1024;
}

// What the picture takes once decoded again. Alpha8 is counted at 4 bytes a pixel too, so the
// figure may be high but not low for it.
qint64 imageDecodedBytes(const QImage& image, bool raw)
{
    const qint64 pixels = qint64(image.width()) * image.height();
    return pixels * (!raw && isWideFormat(image.format()) ? 8 : 4);
}

bool writeImageBytes(const QImage& image, bool raw, QIODevice* device, QString* reason)
{
    if (reason)
        reason->clear();
    if (image.isNull()) {
        if (reason)
            *reason = QStringLiteral("no picture");
        return false;
    }
    if (raw) {
        const bool ok = writeRawStream(image, device);
        if (!ok && reason)
            *reason = device->errorString();
        return ok;
    }
    QImageWriter writer(device, "png");
    // Rows stored as they are: deflate's slowest levels spend many seconds on a photo, and the
    // archive compresses the member after.
    writer.setQuality(100);
    const bool ok = writer.write(image);
    if (!ok && reason)
        *reason = writer.errorString();
    return ok;
}

QByteArray imageToBytes(const QImage& image, bool raw)
{
    // Refused before encoding, because the result must fit the int lengths used below, with 1 MiB
    // to spare.
    if (imageBytesBound(image, raw) > qint64(INT_MAX) - 1024 * 1024)
        return QByteArray();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (raw)
        out.reserve(int(imageBytesBound(image, raw)));
    if (!writeImageBytes(image, raw, &buffer, nullptr))
        return QByteArray();
    return out;
}

QImage imageFromBytes(const QByteArray& bytes)
{
    // A stream of exactly HeaderSize bytes has no pixels and falls through to the ordinary picture
    // loader.
    if (bytes.size() > HeaderSize && bytes.startsWith(QByteArray::fromRawData(RawMagic, MagicSize)))
        return decodeRawStream(bytes);
    // Every bound of a picture file: the stored picture is one.
    return loadImageData(bytes);
}

QSize imageSizeFromBytes(const QByteArray& bytes)
{
    if (bytes.size() > HeaderSize && bytes.startsWith(QByteArray::fromRawData(RawMagic, MagicSize))) {
        const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
        const qint32 width = qint32(qFromBigEndian<quint32>(p + 24));
        const qint32 height = qint32(qFromBigEndian<quint32>(p + 32));
        return width > 0 && height > 0 ? QSize(width, height) : QSize();
    }
    return imageSizeOfData(bytes);
}

namespace {

const char PngSignature[] = "\x89PNG\r\n\x1a\n";
// The signature takes 8 bytes, the chunk length 4 and the type 4, so width lies at 16, height at
// 20, bit depth at 24, colour type at 25 and the interlace method at 28.
constexpr int PngHeadSize = 29; // signature, IHDR length and type, the IHDR fields
// What a PNG holds besides its rows: palette, profile, text and metadata chunks.
constexpr double PngChunkRoom = 16.0 * 1024 * 1024;

bool isRawHead(const QByteArray& head)
{
    // Accepts a bare header, unlike imageFromBytes, because only the first bytes of an entry are
    // needed to state its size.
    return head.size() >= HeaderSize && head.startsWith(QByteArray::fromRawData(RawMagic, MagicSize));
}

bool isPngHead(const QByteArray& head)
{
    return head.size() >= PngHeadSize && head.startsWith(QByteArray::fromRawData(PngSignature, 8))
           && head.mid(12, 4) == "IHDR";
}

// Bits a PNG pixel takes by its IHDR's bit depth and colour type; 64 for a pair no PNG has.
int pngBitsPerPixel(int depth, int colourType)
{
    const int channels = colourType == 0 || colourType == 3 ? 1
                         : colourType == 2                   ? 3
                         : colourType == 4                   ? 2
                         : colourType == 6                   ? 4
                                                             : 0;
    const bool depthKnown = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    // An 8-bit RGBA pixel gives 4 * 8 = 32. The fallback of 64 equals the widest real pixel, 4
    // channels of 16 bits, so an odd header raises the estimate instead of lowering it.
    return channels && depthKnown ? channels * depth : 64;
}

qint64 saturated(double bytes)
{
    // Converting a double beyond the qint64 range is undefined, so values are capped a little
    // below 2^63, about 9.22e18.
    return bytes >= 9.0e18 ? std::numeric_limits<qint64>::max() : qint64(bytes);
}

} // namespace

// Trusts neither side: zero, negative or larger than INT_MAX gives an invalid size, which the
// three estimates below take as "unknown".
QSize statedPictureSize(const QByteArray& head)
{
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    if (isRawHead(head)) {
        const qint32 width = qint32(qFromBigEndian<quint32>(p + 24));
        const qint32 height = qint32(qFromBigEndian<quint32>(p + 32));
        return width > 0 && height > 0 ? QSize(width, height) : QSize();
    }
    if (isPngHead(head)) {
        const quint32 width = qFromBigEndian<quint32>(p + 16);
        const quint32 height = qFromBigEndian<quint32>(p + 20);
        const bool fits = width > 0 && height > 0 && width <= quint32(INT_MAX) && height <= quint32(INT_MAX);
        return fits ? QSize(int(width), int(height)) : QSize();
    }
    return QSize();
}

qint64 statedDecodedBytes(const QByteArray& head)
{
    const QSize size = statedPictureSize(head);
    if (!size.isValid())
        return 0;
    // Qt keeps 16-bit PNG samples in 64-bit pixels.
    const bool wide = isPngHead(head) && uchar(head.at(24)) == 16;
    const quint64 pixels = quint64(size.width()) * quint64(size.height());
    // The division tests for overflow before the multiplication can happen.
    const quint64 perPixel = wide ? 8 : 4;
    // Sides up to 2^31 each: a product past the range is past every budget.
    return pixels > quint64(std::numeric_limits<qint64>::max()) / perPixel ? std::numeric_limits<qint64>::max()
                                                                          : qint64(pixels * perPixel);
}

// Unpacked pixel rows only, without the raw header or PNG chunks. A 1-bit greyscale PNG of 10 x 4
// needs ceil(10 / 8) + 1 = 3 bytes a row, so 12. An unknown head gives 0.
qint64 statedRowBytes(const QByteArray& head)
{
    const QSize size = statedPictureSize(head);
    if (!size.isValid())
        return 0;
    const double width = size.width();
    const double height = size.height();
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    if (isRawHead(head)) {
        const int bytesPerPixel = qFromBigEndian<quint32>(p + 16) == quint32(FormatAlpha8) ? 1 : 4;
        return saturated(width * height * bytesPerPixel);
    }
    return saturated(height * (std::ceil(width * pngBitsPerPixel(p[24], p[25]) / 8) + 1));
}

// The most bytes an entry that starts with this head should unpack to. A head that states no size
// gets the general limit, MaxPlainEntryBytes.
qint64 entryByteBound(const QByteArray& head)
{
    const QSize size = statedPictureSize(head);
    if (!size.isValid())
        return MaxPlainEntryBytes;
    const double width = size.width();
    const double height = size.height();
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    if (isRawHead(head)) {
        const int bytesPerPixel = qFromBigEndian<quint32>(p + 16) == quint32(FormatAlpha8) ? 1 : 4;
        return saturated(HeaderSize + width * height * bytesPerPixel);
    }
    // Rows with their filter bytes; an interlaced picture has up to four more bytes a row.
    const double bits = pngBitsPerPixel(p[24], p[25]);
    // Computed in double so that huge sides cannot wrap around; saturated() caps the result
    // afterwards.
    const double rows = height * (std::ceil(width * bits / 8) + 1 + (p[28] ? 4 : 0));
    // Stored deflate blocks and IDAT chunks add a few bytes in a thousand.
    return saturated(rows + rows / 256 + PngChunkRoom);
}

QByteArray variantMapToJson(const QVariantMap& map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
}

QImage readProjectImage(const QString& path, QByteArray& meta)
{
    ProjectInfo info;
    if (!readInfo(path, ZIP_RDONLY, info))
        return QImage();
    QByteArray bytes;
    if (!info.readEntry("image", bytes))
        return QImage();
    const QImage image = imageFromBytes(bytes);
    if (image.isNull())
        return QImage();
    // Read last and its result ignored: a project without metadata still gives its picture, and
    // meta is not touched when the picture fails.
    info.readEntry("meta", meta);
    return image;
}

QByteArray readProjectMetadata(const QString& path)
{
    ProjectInfo info;
    if (!readInfo(path, ZIP_RDONLY, info))
        return QByteArray();
    QByteArray bytes;
    info.readEntry("meta", bytes);
    return bytes;
}

QSize readProjectSize(const QString& path)
{
    ProjectInfo info;
    if (!readInfo(path, ZIP_RDONLY, info))
        return QSize();
    // Width and height are plain members, so they outlast the archive; the destructor then finds
    // nothing to close.
    info.close();
    return QSize(info.width, info.height);
}

QImage readProjectThumbnail(const QString& path, int maxPixels, QSize& fullSize, QByteArray& meta)
{
    ProjectInfo info;
    if (!readInfo(path, ZIP_RDONLY, info))
        return QImage();
    // Set before the thumbnail is looked up, so the caller learns the full size even when the
    // project has no thumbnail.
    fullSize = QSize(info.width, info.height);
    QByteArray bytes;
    if (!info.readEntry("thumbnail", bytes))
        return QImage();
    Image decoded;
    decoded.loadFromData(bytes, uint(qMax(0, maxPixels)), 0);
    const QImage image = decoded.image();
    if (image.isNull())
        return QImage();
    info.readEntry("meta", meta);
    return image;
}

// The order matters: copy the project, replace the entry inside the copy, close the archive so
// libzip writes it out, then commit. A failure before the commit returns without having replaced
// the project.
bool writeProjectMetadata(const QString& path, const QByteArray& bytes, QString* error)
{
    // A copy of the project beside it takes the new entry and replaces it once synced.
    FS::AtomicFile file(path, QStringLiteral("metadata"));
    if (!file.open(error) || !file.fillFrom(path, error) || !file.finish(error))
        return false;
    ProjectInfo info;
    if (!readInfo(file.temporaryPath(), 0, info))
        return false;
    const QByteArray metaName = info.text("meta").toUtf8();
    // Only an entry that the info names and the archive already holds can be replaced; none is
    // added.
    const zip_int64_t index = metaName.isEmpty() ? -1 : zip_name_locate(info.archive, metaName.constData(), 0);
    if (index < 0) {
        info.discard();
        return false;
    }
    // The bytes outlive the archive: the source does not free them.
    zip_source_t* source = zip_source_buffer(info.archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source) {
        info.discard();
        return false;
    }
    // The archive owns the source once this succeeds; on failure it is still ours and must be
    // freed here. The bytes themselves are read only at zip_close, so they must stay alive until
    // then.
    if (zip_file_replace(info.archive, zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) != 0) {
        zip_source_free(source);
        info.discard();
        return false;
    }
    // The handle is taken out of info first, so its destructor cannot close the archive a second
    // time.
    zip_t* archive = info.archive;
    info.archive = nullptr;
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so the cause is read before zip_discard
        // frees it. The code is 0 when the failure was not a system error, and EIO stands in then.
        const int cause = zip_error_code_system(zip_get_error(archive));
        zip_discard(archive);
        if (error)
            *error = FS::AtomicFile::writeFailure(cause ? cause : EIO);
        return false;
    }
    // libzip renamed its own file over the copy: that one is synced before it replaces the project.
    file.rewritten();
    return file.commit(error);
}

namespace {

// Adapts the reference parameter to the route's optional pointer. On failure the caller's metadata
// is overwritten with empty bytes, so nothing from an earlier picture stays behind.
QImage routeImage(const QString& path, QByteArray* metadata)
{
    QByteArray meta;
    const QImage image = readProjectImage(path, meta);
    if (metadata)
        *metadata = meta;
    return image;
}

} // namespace

// Fills the shared route table, through which code elsewhere can reach these readers without
// including this module.
void installProjectRoutes()
{
    ImageRoutes& r = routes();
    r.readProjectImage = routeImage;
    r.readProjectSize = readProjectSize;
    r.readProjectMetadata = readProjectMetadata;
}

} // namespace IMG
