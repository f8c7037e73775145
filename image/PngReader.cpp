#include "image/PngReader.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PixelDataBound.h"
#include "image/RowScaler.h"

#include <algorithm>
#include <QColorSpace>
#include <QIODevice>
#include <QPointF>
#include <QStringList>
#include <QSysInfo>

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <memory>

namespace IMG {

namespace {

// The state the libpng callbacks share with the read; it lives in memory, so what they change
// survives the jump out of libpng.
// What one chunk other than the image data may state when the device's size does not bound it:
// an embedded profile or a text.
constexpr qint64 PngChunkBytes = qint64(32) << 20;

struct PngRead {
    QIODevice* device = nullptr;
    // Where the stream is, where the next chunk begins, its header as far as it has come, and
    // the most any chunk but the image data may state.
    qint64 at = 0;
    qint64 nextChunk = 8;
    int headerBytes = 0;
    uchar header[8] = {};
    qint64 chunkLimit = PngChunkBytes;
    QImage image;
    // Rows libpng decodes (each row of each pass that has pixels) and those seen so far.
    quint64 decodedRows = 0;
    quint64 seenRows = 0;
    // Bytes the rows may take from the device, and what they took.
    quint64 rowByteCeiling = 0;
    quint64 rowBytesRead = 0;
    bool readingRows = false;
    // Every row is in the picture: whatever libpng asks for after it is the rest of the stream.
    bool allRows = false;
    // The device ended before libpng had what it asked for.
    bool truncated = false;
    bool interlaced = false;
    const char* stopped = nullptr;
    // The size asked for; when the rows are reduced to it as they come, image holds one row.
    QSize reduced;
    std::unique_ptr<RowScaler> scaler;
    // An interlaced picture reduced from its first passes: every grid-th pixel of every grid-th
    // row is in image, a pass row at a time through passRow (1: all passes, image the picture).
    int grid = 1;
    QImage passRow;
    // libpng reads the image data this many bytes at a time; near the end of the device a byte
    // at a time, so a cut file's last bytes still reach the rows.
    bool byteByByte = false;
};

constexpr size_t PngDataReadBytes = 8192;

// Once what the device has left is shorter than one of libpng's reads of image data, it is
// read a byte at a time: libpng drops a read it cannot fill, and with it the rows it holds.
void readRestBytewise(png_structp png, PngRead* read)
{
    if (read->byteByByte || !read->readingRows || read->device->isSequential())
        return;
    if (read->device->size() - read->device->pos() < qint64(PngDataReadBytes) + 12) {
        png_set_compression_buffer_size(png, 1);
        read->byteByByte = true;
    }
}

// Follows the chunks through the bytes handed to libpng: a chunk other than the image data that
// states more than chunkLimit stops the read before libpng takes its length.
void checkChunkHeaders(png_structp png, PngRead* read, const png_bytep data, qint64 n)
{
    const qint64 end = read->at + n;
    while (read->nextChunk < end) {
        const qint64 from = std::max(read->at, read->nextChunk + read->headerBytes);
        const qint64 upTo = std::min(end, read->nextChunk + 8);
        for (qint64 i = from; i < upTo; ++i)
            read->header[read->headerBytes++] = data[i - read->at];
        if (read->headerBytes < 8)
            break;
        const qint64 length = (qint64(read->header[0]) << 24) | (read->header[1] << 16) | (read->header[2] << 8)
            | read->header[3];
        if (std::memcmp(read->header + 4, "IDAT", 4) != 0 && length > read->chunkLimit)
            png_error(png, "a chunk states more than the file holds");
        read->nextChunk += 12 + length;
        read->headerBytes = 0;
    }
    read->at = end;
}

void readFromDevice(png_structp png, png_bytep data, size_t length)
{
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    // The rows are in: the stream's rest would only be inflated to be thrown away.
    if (read->allRows)
        png_error(png, "all rows read");
    if (read->readingRows) {
        read->rowBytesRead += length;
        if (read->rowBytesRead > read->rowByteCeiling) {
            read->stopped = "image/toocostly";
            png_error(png, "rows take more data than they can hold");
        }
    }
    while (length > 0) {
        const qint64 n = read->device->read(reinterpret_cast<char*>(data), qint64(length));
        if (n <= 0) {
            read->truncated = read->device->atEnd();
            png_error(png, "read error");
        }
        checkChunkHeaders(png, read, data, n);
        data += n;
        length -= size_t(n);
    }
    readRestBytewise(png, read);
}

// Called for each row libpng decodes, after its transformations and before it is copied into
// the picture: the request's cancel is checked here, and the last row marks the end.
void rowDecoded(png_structp png, png_row_infop, png_bytep)
{
    auto* read = static_cast<PngRead*>(png_get_user_transform_ptr(png));
    if (DecodeControl::cancelled()) {
        read->stopped = "image/cancelled";
        png_error(png, "cancelled");
    }
    if (++read->seenRows > read->decodedRows) {
        read->stopped = "image/toocostly";
        png_error(png, "more rows than the picture has");
    }
    if (read->seenRows == read->decodedRows)
        read->allRows = true;
}

[[noreturn]] void failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp) {}

// Rows libpng decodes: those of the passes that have pixels.
quint64 decodedRowCount(quint32 w, quint32 h, bool interlaced)
{
    if (!interlaced)
        return h;
    quint64 rows = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(w, pass) > 0)
            rows += PNG_PASS_ROWS(h, pass);
    }
    return rows;
}

// The colour space Qt's handler gives: the profile's, else sRGB's, else the gamma chunk's with
// the chromaticities where they are valid. The pixels are not converted.
QColorSpace colourSpaceOf(png_structp png, png_infop info)
{
    QColorSpace space;
    int state = 0; // 1 gamma, 2 sRGB, 3 profile
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0) {
        const QColorSpace fromProfile =
            QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(profile), int(length)));
        if (fromProfile.isValid()) {
            space = fromProfile;
            state = 3;
        }
    }
    int intent = -1;
    if (png_get_sRGB(png, info, &intent) && intent >= 0 && intent <= 3 && state <= 2) {
        space = QColorSpace::SRgb;
        state = 2;
    }
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma) && gamma > 0.0 && state <= 1) {
        double wx = 0, wy = 0, rx = 0, ry = 0, gx = 0, gy = 0, bx = 0, by = 0;
        QColorSpace chromatic;
        if (png_get_cHRM(png, info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by))
            chromatic = QColorSpace(QPointF(wx, wy), QPointF(rx, ry), QPointF(gx, gy), QPointF(bx, by),
                                    QColorSpace::TransferFunction::Gamma, float(1.0 / gamma));
        space = chromatic.isValid()
            ? chromatic
            : QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, float(1.0 / gamma));
        state = 1;
    }
    return state > 0 ? space : QColorSpace();
}

// Sets libpng's output to the layout of the format Qt's handler gives for the colour type and
// depth, and allocates the picture in it (with its colour table).
bool setUpPicture(png_structp png, png_infop info, PngRead* read)
{
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparentColour = nullptr;
    QImage::Format format = QImage::Format_Invalid;
    QVector<QRgb> colours;
    if (colourType == PNG_COLOR_TYPE_GRAY) {
        if (depth == 1) {
            png_set_invert_mono(png);
            format = QImage::Format_Mono;
            colours = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
            if (png_get_tRNS(png, info, &alphas, &alphaCount, &transparentColour) && transparentColour) {
                // White is first in the table, black second; the chunk names black as 0.
                if (transparentColour->gray == 0)
                    colours[1] = qRgba(0, 0, 0, 0);
                else if (transparentColour->gray == 1)
                    colours[0] = qRgba(255, 255, 255, 0);
            }
        } else if (depth == 16 && !transparent) {
            if (little)
                png_set_swap(png);
            format = QImage::Format_Grayscale16;
        } else if (depth == 16) {
            png_set_expand(png);
            png_set_gray_to_rgb(png);
            if (little)
                png_set_swap(png);
            format = QImage::Format_RGBA64;
        } else if (depth == 8 && !transparent) {
            format = QImage::Format_Grayscale8;
        } else {
            if (depth < 8)
                png_set_packing(png);
            const int count = depth < 8 ? 1 << depth : 256;
            format = QImage::Format_Indexed8;
            colours.resize(count);
            for (int i = 0; i < count; ++i) {
                const int c = i * 255 / (count - 1);
                colours[i] = qRgba(c, c, c, 0xff);
            }
            if (png_get_tRNS(png, info, &alphas, &alphaCount, &transparentColour) && transparentColour
                && transparentColour->gray < count)
                colours[transparentColour->gray] = 0;
        }
    } else if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &palette, &count) || count > 256)
            return false;
        if (depth != 1)
            png_set_packing(png);
        format = depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
        colours.resize(format == QImage::Format_Mono ? 2 : count);
        int i = 0;
        if (png_get_tRNS(png, info, &alphas, &alphaCount, &transparentColour) && alphas) {
            for (; i < alphaCount && i < colours.size(); ++i)
                colours[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, alphas[i]);
        }
        for (; i < count && i < colours.size(); ++i)
            colours[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
    } else if (depth == 16) {
        format = QImage::Format_RGBA64;
        if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparent) {
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
            format = QImage::Format_RGBX64;
        } else if (transparent) {
            png_set_tRNS_to_alpha(png);
        }
        if (!(colourType & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        if (little)
            png_set_swap(png);
    } else {
        png_set_expand(png);
        if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        format = QImage::Format_ARGB32;
        if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparent) {
            png_set_filler(png, 0xff, little ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
            format = QImage::Format_RGB32;
        }
        if (!little)
            png_set_swap_alpha(png);
        if (little)
            png_set_bgr(png);
    }
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const bool reduces = !read->reduced.isEmpty() && read->reduced.width() <= int(width)
        && read->reduced.height() <= int(height) && read->reduced != QSize(int(width), int(height));
    // Reduced, an interlaced picture needs only the passes whose grid is as fine as the size asked.
    read->grid = interlaced && reduces ? pngPassGrid(QSize(int(width), int(height)), read->reduced) : 1;
    if (interlaced && read->grid == 1)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (exceedsDecodeLimit(qint64(width), qint64(height)))
        return false;
    // Rows reduced as they come need only the row being decoded; Adam7's passes need the picture
    // at the grid of the passes read.
    const bool reducing = !interlaced && reduces;
    const int g = read->grid;
    if (g > 1) {
        read->passRow = QImage(int(width), 1, format);
        if (read->passRow.isNull() || png_get_rowbytes(png, info) > size_t(read->passRow.bytesPerLine()))
            return false;
        read->image = QImage((int(width) + g - 1) / g, (int(height) + g - 1) / g, format);
    } else {
        read->image = QImage(int(width), reducing ? 1 : int(height), format);
    }
    if (read->image.isNull() || (g == 1 && png_get_rowbytes(png, info) > size_t(read->image.bytesPerLine())))
        return false;
    if (!colours.isEmpty()) {
        read->image.setColorTable(colours);
        if (g > 1)
            read->passRow.setColorTable(colours);
    }
    if (reducing) {
        read->scaler = std::make_unique<RowScaler>(QSize(int(width), int(height)), read->reduced, read->image);
        if (read->scaler->isNull())
            return false;
    }
    // The passes of an interlaced picture fill in each row bit by bit: what a cut file never
    // reaches is left blank, not as the memory was.
    read->interlaced = interlaced;
    if (interlaced)
        read->image.fill(0);
    read->decodedRows = decodedRowCount(width, height, interlaced);
    read->rowByteCeiling = pngRowByteCeiling(width, height, depth, colourType, interlaced);
    return true;
}

// Resolution, offset, texts and colour space, as Qt's handler sets them; only what comes before
// the image data is known.
void setFacts(png_structp png, png_infop info, QImage* image)
{
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        image->setDotsPerMeterX(int(qMin<png_uint_32>(resX, INT_MAX)));
        image->setDotsPerMeterY(int(qMin<png_uint_32>(resY, INT_MAX)));
    }
    png_int_32 offsetX = 0, offsetY = 0;
    if (png_get_oFFs(png, info, &offsetX, &offsetY, &unit) && unit == PNG_OFFSET_PIXEL)
        image->setOffset(QPoint(offsetX, offsetY));
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i) {
        const png_text& t = texts[i];
        const QString key = QString::fromLatin1(t.key);
        const QString value = t.itxt_length ? QString::fromUtf8(t.text, int(t.itxt_length))
                                            : QString::fromLatin1(t.text, int(t.text_length));
        image->setText(key, value);
    }
    const QColorSpace space = colourSpaceOf(png, info);
    if (space.isValid())
        image->setColorSpace(space);
}

// What Qt's scaling keeps of a picture's facts, onto its reduced picture.
void copyFacts(const QImage& from, QImage* to)
{
    to->setDotsPerMeterX(from.dotsPerMeterX());
    to->setDotsPerMeterY(from.dotsPerMeterY());
    to->setOffset(from.offset());
    const QStringList keys = from.textKeys();
    for (const QString& key : keys)
        to->setText(key, from.text(key));
    to->setColorSpace(from.colorSpace());
}

// Indices past the palette read as its first colour.
void clearIndicesPastPalette(QImage* image, int y)
{
    if (image->format() != QImage::Format_Indexed8)
        return;
    const int colours = image->colorCount();
    uchar* p = image->scanLine(y);
    for (int x = 0; x < image->width(); ++x) {
        if (p[x] >= colours)
            p[x] = 0;
    }
}

// The read itself, with no object of its own that the jump out of libpng would skip.
bool decode(png_structp png, png_infop info, PngRead* read)
{
    if (setjmp(png_jmpbuf(png)))
        return read->allRows;
    png_set_read_fn(png, read, readFromDevice);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // As Qt's handler: files whose streams reach further back than their window said still read.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_set_read_user_transform_fn(png, rowDecoded);
    png_set_user_transform_info(png, read, 0, 0);
    png_read_info(png, info);
    if (!setUpPicture(png, info, read))
        return false;
    setFacts(png, info, &read->image);
    const int passes = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ? PNG_INTERLACE_ADAM7_PASSES : 1;
    const int height = read->image.height();
    read->readingRows = true;
    png_set_compression_buffer_size(png, PngDataReadBytes);
    readRestBytewise(png, read);
    if (read->scaler) {
        const int rows = int(png_get_image_height(png, info));
        for (int y = 0; y < rows; ++y) {
            png_read_row(png, read->image.scanLine(0), nullptr);
            clearIndicesPastPalette(&read->image, 0);
            read->scaler->addRow(read->image);
        }
        return read->allRows;
    }
    if (read->grid > 1) {
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        const int g = read->grid;
        const int last = g == 8 ? 0 : g == 4 ? 2 : 4;
        const int bits = read->image.depth();
        for (int pass = 0; pass <= last; ++pass) {
            const png_uint_32 columns = PNG_PASS_COLS(w, pass), rows = PNG_PASS_ROWS(h, pass);
            // libpng skips the passes without pixels.
            if (columns == 0)
                continue;
            for (png_uint_32 j = 0; j < rows; ++j) {
                png_read_row(png, read->passRow.scanLine(0), nullptr);
                const uchar* from = read->passRow.constScanLine(0);
                uchar* to = read->image.scanLine(int((PNG_PASS_START_ROW(pass) + j * PNG_PASS_ROW_OFFSET(pass)) / g));
                for (png_uint_32 i = 0; i < columns; ++i) {
                    const png_uint_32 x = (PNG_PASS_START_COL(pass) + i * PNG_PASS_COL_OFFSET(pass)) / png_uint_32(g);
                    if (bits == 1) {
                        const int bit = (from[i >> 3] >> (7 - (i & 7))) & 1;
                        to[x >> 3] = uchar((to[x >> 3] & ~(0x80 >> (x & 7))) | (bit << (7 - (x & 7))));
                    } else {
                        std::memcpy(to + size_t(x) * size_t(bits / 8), from + size_t(i) * size_t(bits / 8),
                                    size_t(bits / 8));
                    }
                }
            }
        }
        // The passes asked for are in: the rest of the stream is not read.
        read->allRows = true;
        return true;
    }
    for (int pass = 0; pass < passes && !read->allRows; ++pass) {
        for (int y = 0; y < height; ++y)
            png_read_row(png, read->image.scanLine(y), nullptr);
    }
    return read->allRows;
}

} // namespace

quint64 pngRowByteCeiling(quint64 w, quint64 h, int depth, int colourType, bool interlaced)
{
    // The most a stream of the rows takes, with room for the chunks' framing.
    return 2 * mostPngImageDataBytes(w, h, depth, colourType, interlaced) + (quint64(1) << 20);
}

int pngPassGrid(const QSize& full, const QSize& reduced)
{
    if (reduced.isEmpty() || full.isEmpty())
        return 1;
    for (const int g : {8, 4, 2}) {
        if ((full.width() + g - 1) / g >= reduced.width() && (full.height() + g - 1) / g >= reduced.height())
            return g;
    }
    return 1;
}

quint64 pngReducedReadBytes(const QSize& full, int depth, bool interlaced, const QSize& reduced)
{
    // libpng's row and the one before it as stored (at most eight bytes a pixel), the row
    // decoded and the inflate window.
    const quint64 width = quint64(qMax(0, full.width())), height = quint64(qMax(0, full.height()));
    const quint64 pixel = depth > 8 ? 8 : 4;
    const quint64 rows = 3 * width * pixel + (quint64(64) << 10);
    if (!interlaced)
        return rows + RowScaler::heldBytes(width, reduced, depth > 8);
    // The passes' grid and its reduction, or the whole picture.
    const quint64 g = quint64(pngPassGrid(full, reduced));
    const quint64 gw = (width + g - 1) / g, gh = (height + g - 1) / g;
    return rows + gw * gh * pixel + RowScaler::heldBytes(gw, reduced, depth > 8);
}


QImage readPng(QIODevice* device, const char** why, const QSize& reduced, bool* truncated)
{
    if (why)
        *why = nullptr;
    if (truncated)
        *truncated = false;
    if (!device)
        return QImage();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, warned);
    if (!png)
        return QImage();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return QImage();
    }
    PngRead read;
    read.device = device;
    // libpng takes a chunk's stated length before it reads a byte of it (its own limit only
    // warns): no chunk but the image data may state more than the file still has, or than a
    // profile or a text takes where a forward-only device does not say.
    read.chunkLimit = device->isSequential() ? PngChunkBytes : std::max<qint64>(0, device->size() - device->pos());
    read.reduced = reduced;
    const bool ok = decode(png, info, &read);
    png_destroy_read_struct(&png, &info, nullptr);
    if (read.stopped) {
        DecodeControl::stop(read.stopped);
        if (why)
            *why = read.stopped;
    }
    if (read.stopped)
        return QImage();
    if (!ok) {
        // A file that ends inside its rows keeps those it has, for a caller that takes them.
        if (!truncated || !read.truncated || !read.readingRows || read.seenRows == 0 || read.image.isNull())
            return QImage();
        *truncated = true;
        if (!read.scaler) {
            for (int y = read.interlaced ? read.image.height() : int(read.seenRows); y < read.image.height(); ++y)
                std::memset(read.image.scanLine(y), 0, size_t(read.image.bytesPerLine()));
        }
    }
    if (read.scaler) {
        // The last row is in the picture when libpng stops on what follows it, before it is added;
        // rows a cut file never reached stay transparent black.
        if (ok && read.seenRows > quint64(read.scaler->rowsAdded()))
            read.scaler->addRow(read.image);
        QImage picture = read.scaler->result();
        copyFacts(read.image, &picture);
        return picture;
    }
    for (int y = 0; y < read.image.height(); ++y)
        clearIndicesPastPalette(&read.image, y);
    if (read.grid > 1) {
        // The passes' grid, reduced the rest of the way as Qt's smooth scaling would.
        QImage picture;
        RowScaler scaler(read.image.size(), reduced, read.image);
        if (scaler.isNull()) {
            picture = read.image.convertToFormat(RowScaler::reducedFormat(read.image));
        } else {
            for (int y = 0; y < read.image.height(); ++y)
                scaler.addRow(read.image, y);
            picture = scaler.result();
        }
        copyFacts(read.image, &picture);
        return picture;
    }
    return read.image;
}

} // namespace IMG
