#include "image/metafile/WmfToSvg.h"

#include "common/fs/RegularFile.h"

#include <QMutex>
#include <QtEndian>

#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cmath>

namespace IMG {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr int PlaceableSize = 22;
// The Windows metafile header that follows the placeable one, in 16-bit words.
constexpr quint32 MetaHeaderWords = 9;
// A record: its size in words (32 bits), its function (16 bits), then its parameters.
constexpr quint32 MinRecordWords = 3;
constexpr quint16 EofFunction = 0;

quint16 half(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

qint16 signedHalf(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<qint16>(bytes.constData() + offset);
}

quint32 word(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

QRect fail(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
    return QRect();
}

// The standard PostScript names libwmf asks for, served by the DejaVu faces: without a font
// it refuses every metafile, text or not.
wmfMapping g_fonts[] = {
    {const_cast<char*>("Times-Roman"), const_cast<char*>("DejaVuSerif.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Times-Italic"), const_cast<char*>("DejaVuSerif-Italic.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Times-Bold"), const_cast<char*>("DejaVuSerif-Bold.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Times-BoldItalic"), const_cast<char*>("DejaVuSerif-BoldItalic.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Helvetica"), const_cast<char*>("DejaVuSans.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Helvetica-Oblique"), const_cast<char*>("DejaVuSans-Oblique.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Helvetica-Bold"), const_cast<char*>("DejaVuSans-Bold.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Helvetica-BoldOblique"), const_cast<char*>("DejaVuSans-BoldOblique.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Courier"), const_cast<char*>("DejaVuSansMono.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Courier-Oblique"), const_cast<char*>("DejaVuSansMono-Oblique.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Courier-Bold"), const_cast<char*>("DejaVuSansMono-Bold.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Courier-BoldOblique"), const_cast<char*>("DejaVuSansMono-BoldOblique.ttf"), FT_ENCODING_NONE},
    {const_cast<char*>("Symbol"), const_cast<char*>("DejaVuSans.ttf"), FT_ENCODING_NONE},
    {nullptr, nullptr, FT_ENCODING_NONE}};
char g_fontDir[] = "/usr/share/fonts/truetype/dejavu";
char* g_fontDirs[] = {g_fontDir, nullptr};

} // namespace

QRect WmfToSvg::checkedBounds(const QByteArray& wmf, QString* error)
{
    const qint64 size = wmf.size();
    if (size <= 40)
        return fail(error, "The metafile is too short");
    if (size > MaxBytes)
        return fail(error, "The metafile is too large");
    if (word(wmf, 0) != PlaceableKey)
        return fail(error, "No placeable metafile header");
    // The metafile proper follows the placeable header; its size field counts 16-bit words.
    const qint64 metaBytes = 2 * qint64(word(wmf, 28));
    if (metaBytes > size - PlaceableSize)
        return fail(error, "The metafile is shorter than its header says");
    const quint16 type = half(wmf, PlaceableSize);
    if ((type != 1 && type != 2) || half(wmf, PlaceableSize + 2) != MetaHeaderWords)
        return fail(error, "No Windows metafile header");
    const quint32 maxRecord = word(wmf, PlaceableSize + 12);

    // Every record must lie inside the metafile and within its largest record, so libwmf
    // never reads past the end.
    const qint64 end = PlaceableSize + metaBytes;
    qint64 offset = PlaceableSize + 2 * MetaHeaderWords;
    bool ended = false;
    while (offset + 6 <= end) {
        const quint32 words = word(wmf, offset);
        const quint16 function = half(wmf, offset + 4);
        if (words < MinRecordWords || words > maxRecord || 2 * qint64(words) > end - offset)
            return fail(error, "A metafile record size is wrong");
        offset += 2 * qint64(words);
        if (function == EofFunction) {
            ended = true;
            break;
        }
    }
    if (!ended)
        return fail(error, "The metafile has no end record");

    const qint64 left = signedHalf(wmf, 6);
    const qint64 top = signedHalf(wmf, 8);
    const qint64 right = signedHalf(wmf, 10);
    const qint64 bottom = signedHalf(wmf, 12);
    const quint16 unitsPerInch = half(wmf, 14);
    if (unitsPerInch == 0)
        return fail(error, "The metafile has no units per inch");
    const auto pixels = [unitsPerInch](qint64 units) { return qint64(std::lround(units * 96.0 / unitsPerInch)); };
    const qint64 width = pixels(right - left);
    const qint64 height = pixels(bottom - top);
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        return fail(error, "The metafile bounds are empty or too large");
    if (error)
        error->clear();
    return QRect(int(pixels(left)), int(pixels(top)), int(width), int(height));
}

QByteArray WmfToSvg::convert(const QByteArray& wmf, QString* error)
{
    const QRect bounds = checkedBounds(wmf, error);
    if (!bounds.isValid())
        return {};
    // Only the checked metafile goes on, not what may trail it.
    QByteArray input = wmf.left(int(PlaceableSize + 2 * qint64(word(wmf, 28))));
    const double unitsPerInch = half(wmf, 14);

    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    options.fontdirs = g_fontDirs;
    options.font.ps = g_fonts;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP | WMF_OPT_IGNORE_NONFATAL
                                | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    // Several pool threads may convert at once (and callers that wait, in line); libwmf's font
    // tables are not known to be safe at once.
    static QMutex converting;
    const QMutexLocker lock(&converting);
    wmfAPI* api = nullptr;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        if (error)
            *error = QStringLiteral("The metafile converter cannot start");
        return {};
    }
    QByteArray svg;
    wmfD_Rect box;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None
        && wmf_scan(api, 0, &box) == wmf_E_None) {
        // The drawing is mapped from the header's box (in points), not from the extent of what
        // it paints, so the picture keeps the bounds the header gives.
        const double points = 72.0 / unitsPerInch;
        box.TL.x = float(signedHalf(wmf, 6) * points);
        box.TL.y = float(signedHalf(wmf, 8) * points);
        box.BR.x = float(signedHalf(wmf, 10) * points);
        box.BR.y = float(signedHalf(wmf, 12) * points);
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        device->Description = nullptr;
        device->bbox = box;
        device->width = unsigned(bounds.width());
        device->height = unsigned(bounds.height());
        // Pictures go inline; the device would otherwise write them to files.
        device->flags |= WMF_SVG_INLINE_IMAGES;
        const bool played = device->out && wmf_play(api, 0, &box) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        if (device->out)
            wmf_stream_destroy(api, device->out, &text, &length);
        if (played && text && length > 0)
            svg = QByteArray(text, int(qMin<unsigned long>(length, MaxBytes)));
    }
    wmf_api_destroy(api);
    if (svg.isEmpty() && error)
        *error = QStringLiteral("The metafile could not be converted");
    return svg;
}

QByteArray WmfToSvg::readFile(const QString& path, QString* error)
{
    if (error)
        *error = QStringLiteral("The metafile cannot be opened");
    // Only a regular file is read: a FIFO named here would otherwise wait for a writer.
    const QByteArray bytes = RegularFile::read(path, MaxBytes, false);
    if (bytes.isNull())
        return {};
    if (!checkedBounds(bytes, error).isValid())
        return {};
    return bytes;
}

} // namespace IMG
