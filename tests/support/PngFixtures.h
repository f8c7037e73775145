#pragma once
// PNGs written with libpng for the tests of the roads that read them: every colour type, depth
// and chunk the reader takes, and streams that go on past their last row.

#include <QByteArray>
#include <QImage>
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QPair>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

namespace PngFixtures {

inline quint32 chunkCrc(const QByteArray& chunk)
{
    return quint32(::crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size())));
}

// What a PNG written with libpng holds: its header, a pattern of samples, and the chunks asked.
struct PngLayout {
    int w = 16, h = 12, colourType = PNG_COLOR_TYPE_RGB, depth = 8;
    bool interlaced = false;
    int paletteSize = 0;      // palette entries, a ramp
    int paletteAlphas = 0;    // tRNS entries of a palette
    bool transparentKey = false; // tRNS of one grey or colour
    double gamma = 0.0;
    bool srgb = false;
    QByteArray profile;
    QList<QPair<QByteArray, QByteArray>> texts; // before the image data
    int dotsPerMeter = 0;
    bool flushEachRow = false; // as a streaming writer does
};

inline void pngToBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), int(length));
}

inline void pngFlushed(png_structp) {}

// The picture as an interlaced RGBA PNG of 8 or 16 bits a sample (16: each 8-bit value doubled
// into both bytes).
inline QByteArray pngInterlacedOf(const QImage& picture, int depth)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &out, pngToBytes, pngFlushed);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), depth, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(size_t(rgba.width()) * 4 * size_t(depth / 8));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < rgba.height(); ++y) {
            const uchar* from = rgba.constScanLine(y);
            for (size_t i = 0; i < size_t(rgba.width()) * 4; ++i) {
                if (depth == 16)
                    row[2 * i] = row[2 * i + 1] = from[i];
                else
                    row[i] = from[i];
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline QByteArray pngWritten(const PngLayout& layout)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &out, pngToBytes, pngFlushed);
    png_set_IHDR(png, info, png_uint_32(layout.w), png_uint_32(layout.h), layout.depth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(size_t(qMax(1, layout.paletteSize)));
    for (int i = 0; i < layout.paletteSize; ++i)
        palette[size_t(i)] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5)};
    if (layout.paletteSize > 0)
        png_set_PLTE(png, info, palette.data(), layout.paletteSize);
    std::vector<png_byte> alphas(size_t(qMax(1, layout.paletteAlphas)));
    for (int i = 0; i < layout.paletteAlphas; ++i)
        alphas[size_t(i)] = png_byte(i * 61);
    png_color_16 key = {};
    key.gray = 1;
    key.red = 3;
    key.green = 5;
    key.blue = 7;
    if (layout.paletteAlphas > 0)
        png_set_tRNS(png, info, alphas.data(), layout.paletteAlphas, nullptr);
    else if (layout.transparentKey)
        png_set_tRNS(png, info, nullptr, 0, &key);
    if (layout.gamma > 0)
        png_set_gAMA(png, info, layout.gamma);
    if (layout.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (!layout.profile.isEmpty())
        png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(layout.profile.constData()), png_uint_32(layout.profile.size()));
    std::vector<png_text> texts(size_t(qMax(1, int(layout.texts.size()))));
    for (int i = 0; i < layout.texts.size(); ++i) {
        png_text& t = texts[size_t(i)];
        t = png_text();
        t.compression = i % 2 ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(layout.texts[i].first.constData());
        t.text = const_cast<char*>(layout.texts[i].second.constData());
        t.text_length = size_t(layout.texts[i].second.size());
    }
    if (!layout.texts.isEmpty())
        png_set_text(png, info, texts.data(), int(layout.texts.size()));
    if (layout.dotsPerMeter > 0)
        png_set_pHYs(png, info, png_uint_32(layout.dotsPerMeter), png_uint_32(layout.dotsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (layout.flushEachRow)
        png_set_flush(png, 1);
    const int channels = layout.colourType == PNG_COLOR_TYPE_RGB ? 3 : layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
        : layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const size_t rowBytes = (size_t(layout.w) * size_t(channels) * size_t(layout.depth) + 7) / 8;
    std::vector<png_byte> row(rowBytes);
    const int passes = layout.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < layout.h; ++y) {
            quint32 noise = quint32(y * 7919 + 17);
            for (size_t i = 0; i < rowBytes; ++i) {
                noise = noise * 1664525u + 1013904223u;
                row[i] = png_byte(noise >> 24);
                // Palette indices stay within the palette.
                if (layout.colourType == PNG_COLOR_TYPE_PALETTE && layout.depth == 8)
                    row[i] = png_byte(row[i] % layout.paletteSize);
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The PNG without its end chunk: its rows are all there.
inline QByteArray withoutEnd(const QByteArray& png)
{
    return png.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)) ? png.left(png.size() - 12) : QByteArray();
}

// The text chunks ImageMagick writes after the last image data (before IEND): its dates.
inline QByteArray textAfterData()
{
    QByteArray out;
    for (const char* text : {"date:create", "date:modify", "date:timestamp"}) {
        const QByteArray body = QByteArray("tEXt") + text + QByteArray(1, '\0') + "2024-05-01T10:20:30+00:00";
        char length[4] = {0, 0, 0, char(body.size() - 4)};
        const quint32 crc = chunkCrc(body);
        const char check[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        out += QByteArray(length, 4) + body + QByteArray(check, 4);
    }
    return out;
}

// The PNG with those texts after its image data.
inline QByteArray withTextAfterData(const QByteArray& png)
{
    const QByteArray rest = withoutEnd(png);
    return rest.isEmpty() ? QByteArray() : rest + textAfterData() + png.right(12);
}

// A grey PNG of side x side whose stream goes on past its last row: the rows (zeros) in a stored
// block or deflated, then blocks of a MiB of zeros each (deflated at their best and flushed, so
// they repeat) until the stream inflates to this many MiB more, in chunks of 1 MiB.
inline QByteArray pngInflatingPastItsRows(int mebibytes, int side = 64, bool deflatedRows = false)
{
    QByteArray png = pngWritten([side] {
        PngLayout s;
        s.w = s.h = side;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        return s;
    }());
    const int idat = png.indexOf("IDAT") - 4;
    const QByteArray head = png.left(idat);
    // Raw deflate of the bytes, flushed so that more blocks may follow.
    const auto deflated = [](const QByteArray& bytes) {
        z_stream z = {};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray out(int(deflateBound(&z, uLong(bytes.size()))) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        z.avail_in = uInt(bytes.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.resize(out.size() - int(z.avail_out));
        deflateEnd(&z);
        return out;
    };
    QByteArray stream("\x78\x01", 2);
    const int rows = side * (side + 1);
    if (deflatedRows) {
        stream += deflated(QByteArray(rows, '\0'));
    } else {
        stream += char(0x00);
        stream += char(rows & 0xFF);
        stream += char(rows >> 8);
        stream += char(~rows & 0xFF);
        stream += char((~rows >> 8) & 0xFF);
        stream += QByteArray(rows, '\0');
    }
    stream += deflated(QByteArray(1 << 20, '\0')).repeated(mebibytes);
    QByteArray out = head;
    for (int at = 0; at < stream.size(); at += 1 << 20) {
        const QByteArray part = stream.mid(at, 1 << 20);
        const QByteArray chunk = "IDAT" + part;
        QDataStream(&out, QIODevice::Append) << quint32(part.size());
        out += chunk;
        QDataStream(&out, QIODevice::Append) << chunkCrc(chunk);
    }
    QDataStream(&out, QIODevice::Append) << quint32(0);
    out += "IEND";
    QDataStream(&out, QIODevice::Append) << chunkCrc("IEND");
    return out;
}

inline void pngToFile(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<QFile*>(png_get_io_ptr(png));
    if (file->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "write error");
}

// A PNG of w x h written to path a row at a time, so that no picture of its size is ever held:
// row(y, bytes) fills row y as stored (8-bit samples of the colour type). Deflated fast, each row
// filtered against the one above. False when it could not be written.
template <typename Row>
inline bool pngStreamed(const QString& path, int w, int h, int colourType, const Row& row)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
        : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<png_byte> bytes(size_t(w) * size_t(channels));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, pngToFile, pngFlushed);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        row(y, bytes.data());
        png_write_row(png, bytes.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file.error() == QFile::NoError;
}

} // namespace PngFixtures
