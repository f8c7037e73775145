#include "image/ReaderSetup.h"

#include "image/DecodeBudget.h"
#include "image/DecodeLimits.h"
#include "image/IconDirectory.h"
#include "image/PixelDataBound.h"
#include "image/PngChunks.h"
#include "image/PngReader.h"
#include "image/TargetSize.h"
#include "image/TiffReader.h"

#include "common/graphics/SvgGuard.h"
#include "common/shell/AppLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QString>
#include <QtEndian>

#include <tiffio.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

QString tiffMessage(const char* module, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    const QString text = QString::fromLocal8Bit(buffer);
    return module && *module ? QString::fromLocal8Bit(module) + QStringLiteral(": ") + text : text;
}

// Warnings come by the dozen for the private tags of camera files; nobody can act on them.
void quietWarning(const char*, const char*, va_list) {}

// The program's log is kept whole for the life of the process, and every damaged TIFF a
// browser passes adds lines: only the first errors are kept, so browsing cannot grow it forever.
constexpr int kLoggedTiffErrors = 100;
std::atomic<int> g_tiffErrors{0};

void loggedError(const char* module, const char* format, va_list args)
{
    const int n = g_tiffErrors.fetch_add(1, std::memory_order_relaxed);
    if (n < kLoggedTiffErrors)
        appendLog(QStringLiteral("libtiff"), tiffMessage(module, format, args));
    else if (n == kLoggedTiffErrors)
        appendLog(QStringLiteral("libtiff"), QStringLiteral("further errors are not logged"));
}

} // namespace

namespace IMG {

namespace {

// What Qt's handler of the format holds at its peak while it decodes a picture of this size at
// full size, as measured per format and depth: the picture (16-bit PNG and TIFF samples in
// 64-bit pixels, a grey TIFF in one or two bytes a pixel), the copy a TIFF or WebP handler
// converts it into, the strip or tile libtiff decodes into, a progressive JPEG's coefficients, a
// PSD's planes.
quint64 decodePeakBytes(QIODevice* device, const QByteArray& format, const QSize& size)
{
    const quint64 picture = DecodeBudget::pictureBytes(size);
    if (!size.isValid() || size.isEmpty())
        return picture;
    const quint64 w = quint64(size.width()), h = quint64(size.height());
    QByteArray head;
    if (device && !device->isSequential()) {
        const qint64 saved = device->pos();
        if (device->seek(0))
            head = device->peek(26);
        device->seek(saved);
    }
    if (format == "png")
        return head.size() >= 25 && uchar(head.at(24)) == 16 ? 2 * picture : picture;
    if (format == "webp")
        return 2 * picture;
    // A progressive file's coefficients of the whole picture, 128 bytes a block of each of its
    // (at most three full-size) components.
    if (format == "jpeg" || format == "jpg") {
        bool progressive = false;
        jpegFrameSize(device, &progressive);
        return progressive ? picture + w * h * 6 : picture;
    }
    if (format == "psd" || format == "psb") {
        if (head.size() < 26)
            return picture;
        const quint64 channels = qFromBigEndian<quint16>(head.constData() + 12);
        const quint64 depth = qMax<quint64>(1, qFromBigEndian<quint16>(head.constData() + 22));
        return picture + channels * h * ((w * depth + 7) / 8);
    }
    if (format == "tif" || format == "tiff") {
        const TiffLayout t = tiffLayout(device, 0, true);
        if (tiffReaderTakesPage(device, 0))
            return tiffPageReadBytes(t, QSize());
        if (!t.read)
            return 2 * picture;
        const bool grey = t.samples == 1 && t.photometric <= 1;
        const quint64 pixelBytes = grey ? (t.bits > 8 ? 2 : 1) : (t.bits > 8 ? 8 : 4);
        const quint64 sampleBytes = (t.bits + 7) / 8;
        const quint64 strip = t.tileWidth > 0 && t.tileLength > 0
            ? qMin<quint64>(t.tileWidth, 1 << 20) * qMin<quint64>(t.tileLength, 1 << 20) * t.samples * sampleBytes
            : qMin(t.rowsPerStrip == 0 ? h : t.rowsPerStrip, h) * ((w * t.samples * t.bits + 7) / 8);
        return 2 * w * h * pixelBytes + strip;
    }
    return picture;
}

// Whether the picture's own reader can reduce it as its rows come (readPng, by rows or by the
// first passes of interlaced rows; readTiffPage), so that a reduced decode never holds the
// picture.
bool reducesByRows(QIODevice* device, const QByteArray& format)
{
    if (!device || device->isSequential())
        return false;
    if (format == "png")
        return true;
    if (format == "tif" || format == "tiff")
        return tiffReaderTakesPage(device, 0);
    return false;
}

// What such a reduced decode holds at its peak.
quint64 reducedPeakBytes(QIODevice* device, const QByteArray& format, const QSize& size, const QSize& reduced)
{
    if (format == "png") {
        const qint64 saved = device->pos();
        const QByteArray head = device->seek(0) ? device->peek(29) : QByteArray();
        device->seek(saved);
        const int depth = head.size() == 29 ? uchar(head.at(24)) : 16;
        const bool interlaced = head.size() != 29 || head.at(28) != 0;
        // Interlaced rows too fine for any grid of passes are read whole and then scaled.
        if (interlaced && pngPassGrid(size, reduced) == 1)
            return decodePeakBytes(device, format, size) + DecodeBudget::pictureBytes(reduced);
        return pngReducedReadBytes(size, depth, interlaced, reduced);
    }
    return tiffPageReadBytes(tiffLayout(device, 0, true), reduced);
}

// A raster inside a drawing is held to what a file of its format is held to, before Qt's SVG
// handler decodes it; it costs what that decode takes at its peak. Qt's PNG handler inflates a
// raster's stream to its end: one whose data goes on after its rows is refused (found by
// inflating the rows, which a count of headers alone leaves to the drawing's own check).
qint64 embeddedRasterBytes(const QByteArray& bytes, const char** why)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return -1;
    QImageReader reader(&buffer, QByteArray());
    reader.setDecideFormatFromContent(true);
    const QByteArray format = readerFormat(reader).toLower();
    // Nothing reads it: Qt's handler draws nothing either.
    if (format.isEmpty())
        return 0;
    // Drawings are counted by the guard itself; one it did not take for a drawing is not read.
    if (format.startsWith("svg"))
        return -1;
    const QSize size = readerSize(reader);
    if (!size.isValid())
        return -1;
    if (exceedsDecodeLimit(size.width(), size.height())) {
        *why = "image/toolarge";
        return -1;
    }
    if (const char* short_ = pixelDataRefusal(&buffer, format, size)) {
        *why = short_;
        return -1;
    }
    // Qt's handler would inflate what follows the rows.
    if (format == "png" && !SvgGuard::countingHeadersOnly() && !pngDataEndsWithItsRows(&buffer)) {
        *why = "image/toocostly";
        return -1;
    }
    return qint64(qMin<quint64>(decodePeakBytes(&buffer, format, size), quint64(LLONG_MAX)));
}

// The guard's total of a drawing's rasters is one picture at the decode limit.
static_assert(SvgGuard::MaxRasterBytes == qint64(MaxDecodePixels * 4), "one total for a drawing's rasters");

// Filled before any reader runs: every drawing the guard checks from here on has its rasters
// checked too.
[[maybe_unused]] const bool g_rasterCheckSet = (SvgGuard::setRasterCheck(embeddedRasterBytes), true);

} // namespace

void setUpReaders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetWarningHandler(quietWarning);
        TIFFSetErrorHandler(loggedError);
    });
}

namespace {

// True after readerFormat found no handler for the file: then each further question to the
// reader probes every plugin again, and each answers nothing.
bool noHandler(const QImageReader& reader, const QByteArray& format)
{
    return format.isEmpty()
        && (reader.error() == QImageReader::UnsupportedFormatError || reader.error() == QImageReader::DeviceError);
}

} // namespace

QByteArray readerFormat(QImageReader& reader)
{
    const QByteArray format = reader.format();
    if (!format.isEmpty())
        reader.setFormat(format);
    return format;
}

bool statedLengthsFit(QImageReader& reader, quint64* embedded)
{
    if (embedded)
        *embedded = 0;
    QIODevice* device = reader.device();
    if (!device)
        return true;
    const QByteArray format = readerFormat(reader);
    if (format == "png")
        return pngChunksFit(device, true);
    if (format == "ico" || format == "cur")
        return iconEntriesFit(device);
    // Qt's SVG reader builds and draws its tree recursively: a drawing nested deeper than
    // SvgGuard allows would overflow the stack, and one whose references expand past its
    // budget would be drawn for ever.
    if (format == "svg" || format == "svgz") {
        const qint64 bytes = SvgGuard::deviceEmbeddedBytes(device);
        if (embedded && bytes > 0)
            *embedded = quint64(bytes);
        return bytes >= 0;
    }
    return true;
}

QSize reportedSize(QImageReader& reader)
{
    setUpReaders();
    const QByteArray format = readerFormat(reader);
    if (noHandler(reader, format))
        return QSize();
    // The size comes from the header the decoder reads, not from Qt's handler: its WebP reader
    // allocates an animation's canvas when asked, its JPEG reader takes time growing faster than
    // the file (seconds for an 8 x 8 picture after many markers), its GIF reader may state a
    // frame's size for a screen it decodes much larger.
    if (readsStatedSize(format))
        return statedSize(reader.device(), format);
    QSize size = reader.size();
    if (!size.isValid() && format == "icns")
        size = icnsLargestSize(reader.device());
    if (size.width() > 0 && size.height() < 0 && size.height() != INT_MIN)
        size.setHeight(-size.height());
    return size;
}

QSize readerSize(QImageReader& reader)
{
    setUpReaders();
    if (noHandler(reader, readerFormat(reader)))
        return QSize();
    return statedLengthsFit(reader) ? reportedSize(reader) : QSize();
}

bool isDecodedFormat(const QByteArray& format)
{
    static const char* const formats[] = {"jpeg", "jpg", "png", "gif", "bmp", "tiff", "tif",
                                          "webp", "svg", "svgz", "psd", "psb"};
    const QByteArray name = format.toLower();
    for (const char* f : formats) {
        if (name == f)
            return true;
    }
    return false;
}

const char* HeaderCheck::errorKey() const
{
    switch (verdict) {
    case Decodable:
        return "";
    case NotAPicture:
        return "image/unknownformat";
    case Damaged:
        return "image/decodefailed";
    case TooLarge:
        return "image/toolarge";
    case DataShort:
        return "image/datashort";
    case TooCostly:
        return "image/toocostly";
    }
    return "image/decodefailed";
}

HeaderCheck checkHeader(QImageReader& reader, const QSize& box, quint64 maxPixels)
{
    HeaderCheck check;
    setUpReaders();
    check.format = readerFormat(reader).toLower();
    if (check.format == "svgz")
        check.format = "svg";
    if (!isDecodedFormat(check.format))
        return check;
    // A chunk or icon entry stating more bytes than the file has would be allocated first.
    // A drawing is held to the guard of every road that draws one, its rasters to its one total.
    quint64 embedded = 0;
    if (!statedLengthsFit(reader, &embedded)) {
        // A drawing refused for a picture it holds takes that picture's verdict.
        const QString why = check.format == "svg" ? SvgGuard::deviceRefusal(reader.device()) : QString();
        const auto is = [&why](const char* key) { return why == QCoreApplication::translate("SvgGuard", key); };
        check.verdict = is("image/toolarge")    ? HeaderCheck::TooLarge
                        : is("image/toocostly") ? HeaderCheck::TooCostly
                        : is("image/datashort") ? HeaderCheck::DataShort
                                                : HeaderCheck::Damaged;
        return check;
    }
    // Without its canvas nothing tells what the decoder would allocate.
    if (!reader.supportsOption(QImageIOHandler::Size)) {
        check.verdict = HeaderCheck::NotAPicture;
        return check;
    }
    check.fullSize = reportedSize(reader);
    check.decodeSize = check.fullSize;
    // A picture without area is damaged, not too large (the SVG handler would still draw one
    // at a size of its own).
    if (!check.fullSize.isValid() || check.fullSize.isEmpty()) {
        check.verdict = HeaderCheck::Damaged;
        return check;
    }
    // libwebp scales as it decodes (decodeChecked), though Qt's handler does not.
    const bool scalesItself = reader.supportsOption(QImageIOHandler::ScaledSize);
    // The readers that reduce by rows do so too.
    const bool byRows = reducesByRows(reader.device(), check.format);
    if (scalesItself || check.format == "webp" || byRows) {
        QSize scaled = box.isEmpty() ? fitInPixels(check.fullSize, maxPixels) : fitInBox(check.fullSize, box);
        // The picture is turned upright after it is read: it is read large enough to fill the
        // box either way.
        if (byRows && !box.isEmpty()) {
            const QSize turned = fitInBox(check.fullSize, box.transposed());
            if (turned.width() > scaled.width())
                scaled = turned;
        }
        if (scaled != check.fullSize) {
            if (scalesItself)
                reader.setScaledSize(scaled);
            check.decodeSize = scaled;
        }
    }
    // Raster handlers may decode at full size before they scale, so the full size counts too;
    // drawings are drawn at the asked size only.
    const bool vector = check.format == "svg";
    const QSize limited = vector ? check.decodeSize : check.fullSize;
    if (exceedsDecodeLimit(limited.width(), limited.height())) {
        check.verdict = HeaderCheck::TooLarge;
        return check;
    }
    // A header stating more than its data can hold is refused before the picture is allocated.
    if (const char* why = pixelDataRefusal(reader.device(), check.format, check.fullSize)) {
        check.verdict = qstrcmp(why, "image/toocostly") == 0 ? HeaderCheck::TooCostly : HeaderCheck::DataShort;
        return check;
    }
    if (vector) {
        check.cost = embedded + DecodeBudget::pictureBytes(check.decodeSize);
    } else if (byRows && check.decodeSize != check.fullSize) {
        check.cost = reducedPeakBytes(reader.device(), check.format, check.fullSize, check.decodeSize);
    } else {
        check.cost = decodePeakBytes(reader.device(), check.format, check.fullSize);
        if (check.decodeSize != check.fullSize)
            check.cost += DecodeBudget::pictureBytes(check.decodeSize);
    }
    check.verdict = HeaderCheck::Decodable;
    return check;
}

HeaderCheck checkHeader(QIODevice* device, const QSize& box, quint64 maxPixels)
{
    if (!device || device->isSequential())
        return HeaderCheck();
    const qint64 saved = device->pos();
    device->seek(0);
    HeaderCheck check;
    {
        QImageReader reader(device, QByteArray());
        reader.setDecideFormatFromContent(true);
        check = checkHeader(reader, box, maxPixels);
    }
    device->seek(saved);
    return check;
}

bool EndAwareFile::seek(qint64 offset)
{
    m_atEnd = false;
    return QFile::seek(offset);
}

qint64 EndAwareFile::readData(char* data, qint64 maxSize)
{
    if (m_atEnd)
        return 0;
    const qint64 n = QFile::readData(data, maxSize);
    if (n == 0 && maxSize > 0)
        m_atEnd = true;
    return n;
}

} // namespace IMG
