#include "image/DecodeControl.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFrameReader.h"
#include "image/ImageRoutes.h"
#include "image/PixelDataBound.h"
#include "image/PngReader.h"
#include "ForwardDevice.h"
#include "image/ReaderSetup.h"
#include "image/TargetSize.h"
#include "image/TiffReader.h"
#include "image/DecodeControl.h"
#include "JpegFixtures.h"
#include "DamagedJpeg.h"
#include "GifStreams.h"
#include "HostilePictures.h"
#include "PngFixtures.h"
#include "PlanarTiff.h"
#include "TiffLayouts.h"
#include "image/DecodeBudget.h"
#include "ImageTexts.h"
#include "TestSupport.h"
#include "image/DecodeControl.h"
#include "common/shell/CoConfigStore.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <QTranslator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace JpegFixtures;
using namespace PngFixtures;

namespace {

using TestSupport::encodeWithQt;

namespace {

// The largest difference of two pictures of one size in 8-bit levels, their stored values
// compared premultiplied as both are: a faint pixel's colours are not magnified.
int worstPremultipliedLevel(const QImage& got, const QImage& expected)
{
    const QImage a = got.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgba64*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgba64*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst = std::max({worst, qAbs(p[x].red8() - q[x].red8()), qAbs(p[x].green8() - q[x].green8()),
                              qAbs(p[x].blue8() - q[x].blue8()), qAbs(p[x].alpha8() - q[x].alpha8())});
    }
    return worst;
}

} // namespace

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A flat frame over a screen: 65535 x 65535 coded for its first rows rows where rows is given,
// else as large as the screen and coded for pixels pixels.
QByteArray farGif(QSize screen, int rows, qint64 pixels = 0)
{
    QByteArray bytes = GifStreams::header(screen, {qRgb(250, 250, 250), qRgb(30, 140, 220)});
    const QSize frame = rows > 0 ? QSize(65535, 65535) : screen;
    bytes += GifStreams::imageDescriptor(0, 0, frame.width(), frame.height());
    bytes += GifStreams::flatNeverClearing(quint64(rows > 0 ? qint64(65535) * rows : pixels));
    bytes += ';';
    return bytes;
}

// An animated GIF of the given number of 16 x 12 frames, written with giflib.
bool writeAnimatedGif(const QString& path, int frames)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, 16, 12, 2, 0, map) == GIF_OK;
    for (int f = 0; ok && f < frames; ++f) {
        GraphicsControlBlock gcb;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 5;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK
            && EGifPutImageDesc(gif, 0, 0, 16, 12, false, nullptr) == GIF_OK;
        GifPixelType line[16];
        for (int y = 0; ok && y < 12; ++y) {
            for (int x = 0; x < 16; ++x)
                line[x] = GifPixelType((x + y + f) % 4);
            ok = EGifPutLine(gif, line, 16) == GIF_OK;
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return ok;
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims the given size, with almost no pixel data behind it.
QByteArray pngHeaderOnly(quint32 w, quint32 h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    auto be32 = [](QByteArray& b, quint32 v) {
        b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    be32(chunk, w);
    be32(chunk, h);
    chunk.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    be32(png, 13);
    png.append(chunk);
    be32(png, crc32(chunk));
    // A tiny data chunk and the end, so that readers get past the header.
    const QByteArray idat = QByteArray("IDAT") + QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
    be32(png, quint32(idat.size() - 4));
    png.append(idat);
    be32(png, crc32(idat));
    be32(png, 0);
    png.append("IEND");
    be32(png, crc32("IEND"));
    return png;
}

QByteArray jpegWithOrientation(int w, int h, int orientation)
{
    QByteArray data = encode(gradient(w, h));
    IMG::Exif exif;
    exif.load(data);
    if (!exif.setValue(22, QString::number(orientation)))
        return QByteArray();
    if (!exif.save(data))
        return QByteArray();
    return data;
}

// One of the kept damaged inputs of the readers (written by scripts/gen_reader_inputs.py).
QByteArray keptInput(const char* target, const char* name)
{
    QFile f(TestSupport::sourceDir() + QStringLiteral("/tests/fuzz-inputs/") + QLatin1String(target)
            + QLatin1Char('/') + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A BMP of the old layout (the kept fuzz input's), 8 bits a pixel run-length coded, of the
// given side with only an end-of-picture escape for its data.
QByteArray rleBmp(int side)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('B') << quint8('M') << quint32(54 + 1024 + 2) << quint32(0) << quint32(54 + 1024);
    out << quint32(40) << qint32(side) << qint32(side) << quint16(1) << quint16(8) << quint32(1) << quint32(2)
        << qint32(2835) << qint32(2835) << quint32(256) << quint32(0);
    for (int i = 0; i < 256; ++i)
        out << quint32(qRgb(i, i, i));
    out << quint8(0) << quint8(1);
    return bytes;
}

// A TrueVision 2.0 TGA, uncompressed 24 bits a pixel, with the pixel bytes given.
QByteArray tga(int w, int h, const QByteArray& pixels)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8(0) << quint8(0) << quint8(2) << quint16(0) << quint16(0) << quint8(0) << quint16(0)
        << quint16(0) << quint16(w) << quint16(h) << quint8(24) << quint8(0x20);
    bytes += pixels;
    bytes += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
    return bytes;
}

// A little-endian TIFF of one 8-bit grey strip with the given compression and strip bytes.
QByteArray tiffStrip(quint32 w, quint32 h, quint16 compression, const QByteArray& strip)
{
    const quint32 count = compression == 1 ? w * h : quint32(strip.size());
    const QList<QList<quint32>> entries = {{256, 4, w}, {257, 4, h}, {258, 3, 8}, {259, 3, compression}, {262, 3, 1},
                                           {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, 1}, {278, 4, h}, {279, 4, count}};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('I') << quint8('I') << quint16(42) << quint32(8) << quint16(entries.size());
    for (const QList<quint32>& e : entries) {
        out << quint16(e[0]) << quint16(e[1]) << quint32(1);
        if (e[1] == 3)
            out << quint16(e[2]) << quint16(0);
        else
            out << quint32(e[2]);
    }
    out << quint32(0);
    return bytes + strip;
}

// A grey 16384 x 16384 TIFF of 16 JPEG-coded strips, each a flat arithmetic progressive JPEG
// of 1024 rows whose last scan repeats until it has this many, after comments of 34,000 bytes.
QByteArray tiffOfArithmeticScanStrips(int scans)
{
    QImage flat(16384, 1024, QImage::Format_RGB32);
    flat.fill(qRgb(120, 120, 120));
    HostilePictures::JpegCoding coding;
    coding.progressive = coding.arithmetic = coding.grey = true;
    QByteArray strip = HostilePictures::withLastScanRepeated(HostilePictures::jpeg(flat, coding), scans);
    QByteArray comments;
    for (int left = 34000; left > 0; left -= 17000)
        comments += QByteArray("\xFF\xFE", 2) + char((17002 >> 8) & 0xFF) + char(17002 & 0xFF) + QByteArray(17000, ' ');
    strip = strip.left(2) + comments + strip.mid(2);
    HostilePictures::TiffPage page;
    page.width = page.height = 16384;
    page.rowsPerStrip = 1024;
    page.compression = 7;
    for (int k = 0; k < 16; ++k)
        page.strips << strip;
    return HostilePictures::tiffOfPages({page});
}

// A grey TIFF of JPEG-coded pieces, each this whole JPEG: count tiles of its size over a square
// page, or (strips) count strips of its size down a page as wide, all naming its one copy when
// shared.
QByteArray tiffOfJpegSegments(const QByteArray& jpeg, int count, bool shared)
{
    const int sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    const quint32 h = quint32(uchar(jpeg[sof + 5]) << 8 | uchar(jpeg[sof + 6]));
    const quint32 w = quint32(uchar(jpeg[sof + 7]) << 8 | uchar(jpeg[sof + 8]));
    HostilePictures::TiffPage page;
    page.compression = 7;
    page.shared = shared;
    if (w == h && count > 1) {
        const quint32 across = quint32(std::lround(std::sqrt(double(count))));
        page.width = page.height = w * across;
        page.tileWidth = page.tileLength = w;
    } else {
        page.width = w;
        page.height = h * quint32(count);
        page.rowsPerStrip = h;
    }
    for (int k = 0; k < count; ++k)
        page.strips << jpeg;
    return HostilePictures::tiffOfPages({page});
}

// A 16384 x 16384 RGBA TIFF whose 1024 strips of 16 rows are each the strip libtiff codes for a
// flat one (or, shared, all name one copy of it), with tail bytes after them that code nothing.
QByteArray tiffOfFlatStrips(const QString& scratch, int compression, int tail, bool shared = false)
{
    const QByteArray strip = HostilePictures::codedStrip(scratch, 16384, 16, 4, compression);
    if (strip.isEmpty())
        return QByteArray();
    HostilePictures::TiffPage page;
    page.width = page.height = 16384;
    page.rowsPerStrip = 16;
    page.samples = 4;
    page.photometric = 2;
    page.compression = quint16(compression);
    page.shared = shared;
    for (int k = 0; k < 1024; ++k)
        page.strips << strip;
    return HostilePictures::tiffOfPages({page}, QByteArray(tail, '\0'));
}

// A flat TIFF written by libtiff, its codec at its best (ZSTD at level 22, LZMA at preset 9,
// deflate at level 9), in strips of the given rows; empty when libtiff cannot write it.
QByteArray flatTiffAtBest(const QString& path, int w, int h, int samples, int compression, int rowsPerStrip)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return QByteArray();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    bool ok = TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(compression)) == 1;
    if (compression == COMPRESSION_ZSTD)
        ok = ok && TIFFSetField(t, TIFFTAG_ZSTD_LEVEL, 22) == 1;
    else if (compression == COMPRESSION_LZMA)
        ok = ok && TIFFSetField(t, TIFFTAG_LZMAPRESET, 9) == 1;
    else if (compression == COMPRESSION_ADOBE_DEFLATE)
        ok = ok && TIFFSetField(t, TIFFTAG_ZIPQUALITY, 9) == 1;
    const std::vector<unsigned char> row(size_t(w) * size_t(samples), 200);
    for (int y = 0; ok && y < h; ++y)
        ok = TIFFWriteScanline(t, const_cast<unsigned char*>(row.data()), uint32_t(y), 0) == 1;
    TIFFClose(t);
    QFile f(path);
    const QByteArray bytes = ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.remove();
    return bytes;
}

// A JPEG whose frame header states w x h over the scan of a 16 x 16 picture.
QByteArray jpegStating(int w, int h)
{
    QByteArray jpeg = encode(gradient(16, 16));
    const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w);
    return jpeg;
}

// A drawing whose one <image> holds the picture as a data: address.
QByteArray svgHolding(const QByteArray& picture, const char* mime)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
           "height='10'><image width='10' height='10' xlink:href='data:" + QByteArray(mime) + ";base64,"
           + picture.toBase64() + "'/></svg>";
}

QByteArray readBack(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage fakeRaw(const QString&, QString* format, bool* builtIn)
{
    if (format)
        *format = QStringLiteral("raw.general");
    if (builtIn)
        *builtIn = true;
    return solid(600, 400, qRgb(10, 20, 30));
}

QImage fakeProject(const QString& path, QByteArray* metadata)
{
    if (metadata)
        metadata->clear();
    return path.contains(QLatin1String("good")) ? solid(320, 200, qRgb(1, 2, 3)) : QImage();
}


// Bits written from the lowest up, as a lossless WebP's bitstream holds them.
class LsbBits {
public:
    void put(quint32 value, int count)
    {
        for (int k = 0; k < count; ++k) {
            if (m_used == 0)
                m_bytes.append('\0');
            if (value >> k & 1)
                m_bytes[m_bytes.size() - 1] = char(uchar(m_bytes.back()) | 1 << m_used);
            m_used = (m_used + 1) % 8;
        }
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_used = 0;
};

QByteArray riffChunk(const char* fourcc, const QByteArray& payload)
{
    QByteArray chunk(fourcc, 4);
    char size[4];
    qToLittleEndian<quint32>(quint32(payload.size()), size);
    chunk.append(size, 4).append(payload);
    if (payload.size() & 1)
        chunk.append('\0');
    return chunk;
}

// A lossless WebP of w x h in one colour, as an encoder codes a flat picture: every prefix code
// has a single symbol, so its pixels take no bits at all. Extended (VP8X) and followed by a chunk
// of junk bytes when junk is not 0.
QByteArray flatLosslessWebp(int w, int h, QRgb colour, int junk)
{
    LsbBits bits;
    bits.put(0x2F, 8);
    bits.put(quint32(w - 1), 14);
    bits.put(quint32(h - 1), 14);
    bits.put(0, 1); // no alpha
    bits.put(0, 3); // version
    bits.put(0, 1); // no transform
    bits.put(0, 1); // no colour cache
    bits.put(0, 1); // one group of prefix codes
    for (const int sample : {qGreen(colour), qRed(colour), qBlue(colour), 255}) {
        bits.put(1, 1); // simple code
        bits.put(0, 1); // of one symbol
        bits.put(1, 1); // of eight bits
        bits.put(quint32(sample), 8);
    }
    bits.put(1, 1); // the distance code: one symbol of one bit
    bits.put(0, 1);
    bits.put(0, 1);
    bits.put(0, 1);
    QByteArray chunks;
    if (junk > 0) {
        QByteArray vp8x(10, '\0');
        qToLittleEndian<quint32>(quint32(w - 1), vp8x.data() + 4);
        qToLittleEndian<quint32>(quint32(h - 1), vp8x.data() + 7);
        chunks = riffChunk("VP8X", vp8x);
    }
    chunks += riffChunk("VP8L", bits.bytes());
    if (junk > 0)
        chunks += riffChunk("JUNK", QByteArray(junk, '\x5a'));
    return riffChunk("RIFF", "WEBP" + chunks);
}

// An animation of frames on a canvas of w x h, each frame a square of side at (8, 8) in its
// colour, encoded by libwebp.
QByteArray animatedWebp(int w, int h, const QVector<QRgb>& colours)
{
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        return QByteArray();
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
    int time = 0;
    for (const QRgb colour : colours) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.width = w;
        picture.height = h;
        picture.use_argb = 1;
        WebPPictureAlloc(&picture);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.argb[y * picture.argb_stride + x] = x >= 8 && y >= 8 && x < w / 2 && y < h / 2 ? colour : 0u;
        WebPConfig config;
        WebPConfigInit(&config);
        config.lossless = 1;
        WebPAnimEncoderAdd(encoder, &picture, time, &config);
        WebPPictureFree(&picture);
        time += 100;
    }
    WebPAnimEncoderAdd(encoder, nullptr, time, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    const QByteArray bytes(reinterpret_cast<const char*>(data.bytes), int(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

// A lossless WebP of the picture, as libwebp's fastest method codes it.
QByteArray losslessWebp(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
        return QByteArray();
    config.lossless = 1;
    config.method = 0;
    config.quality = 0;
    picture.use_argb = 1;
    picture.width = argb.width();
    picture.height = argb.height();
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPPictureImportBGRA(&picture, argb.constBits(), int(argb.bytesPerLine()))
        && WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    const QByteArray bytes = ok ? QByteArray(reinterpret_cast<const char*>(writer.mem), int(writer.size)) : QByteArray();
    WebPMemoryWriterClear(&writer);
    return bytes;
}

} // namespace

// A buffer that cancels the request once a read reaches the byte at the given offset.
class CancellingBuffer : public QBuffer {
public:
    CancellingBuffer(const QByteArray& data, qint64 at, std::atomic<bool>* cancel) : m_at(at), m_cancel(cancel)
    {
        setData(data);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* out, qint64 most) override
    {
        if (pos() <= m_at && pos() + most > m_at)
            m_cancel->store(true);
        return QBuffer::readData(out, most);
    }

private:
    qint64 m_at;
    std::atomic<bool>* m_cancel;
};

class TestImage : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void decodesEveryCommonFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("format");
        const QImage img = gradient(120, 80);
        QTest::newRow("jpeg") << "a.jpg" << encode(img) << "jpeg";
        QTest::newRow("png") << "a.png" << encodeWithQt(img, "PNG") << "png";
        QTest::newRow("bmp") << "a.bmp" << encodeWithQt(img, "BMP") << "bmp";
        QTest::newRow("tiff") << "a.tif" << encodeWithQt(img, "TIFF") << "tiff";
        QTest::newRow("webp") << "a.webp" << encodeWithQt(img, "WEBP") << "webp";
        QTest::newRow("svg") << "a.svg"
                             << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>"
                                           "<rect width='120' height='80' fill='#336699'/></svg>")
                             << "svg";
        QTest::newRow("png named jpg") << "wrong.jpg" << encodeWithQt(img, "PNG") << "png";
    }

    void decodesEveryCommonFormat()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, format);
        QVERIFY(!data.isEmpty());
        QVERIFY(writeFile(file(name), data));
        IMG::Image image(file(name));
        QVERIFY2(!image.isNull(), qPrintable(image.errorText()));
        QCOMPARE(image.format, format);
        QCOMPARE(image.size(), QSize(120, 80));
        QCOMPARE(image.fullSize(), QSize(120, 80));
        QCOMPARE(image.frameCount(), 1);
        QCOMPARE(image.sourceType(), int(IMG::Image::SourceDecoder));
        QCOMPARE(image.loadStatus(), IMG::Image::LoadOk);
        QCOMPARE(image.path, file(name));
    }

    // PNGs are read by rows, into the picture Qt's handler gives: its format for each colour
    // type and depth, colour table, texts, resolution and colour space. The reading stops after
    // the last row, so a file whose end chunk is missing reads whole too.
    void pngReadAsQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("data");
        const auto layoutOf = [](int colourType, int depth, bool interlaced) {
            PngLayout s;
            s.w = 37;
            s.h = 23;
            s.colourType = colourType;
            s.depth = depth;
            s.interlaced = interlaced;
            return s;
        };
        for (const bool interlaced : {false, true}) {
            const char* laced = interlaced ? " interlaced" : "";
            QTest::addRow("rgb 8%s", laced) << pngWritten(layoutOf(PNG_COLOR_TYPE_RGB, 8, interlaced));
            QTest::addRow("rgba 8%s", laced) << pngWritten(layoutOf(PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced));
            QTest::addRow("rgb 16%s", laced) << pngWritten(layoutOf(PNG_COLOR_TYPE_RGB, 16, interlaced));
            QTest::addRow("rgba 16%s", laced) << pngWritten(layoutOf(PNG_COLOR_TYPE_RGB_ALPHA, 16, interlaced));
            QTest::addRow("grey alpha 8%s", laced) << pngWritten(layoutOf(PNG_COLOR_TYPE_GRAY_ALPHA, 8, interlaced));
            QTest::addRow("grey alpha 16%s", laced) << pngWritten(layoutOf(PNG_COLOR_TYPE_GRAY_ALPHA, 16, interlaced));
            for (const int depth : {1, 2, 4, 8, 16})
                QTest::addRow("grey %d%s", depth, laced) << pngWritten(layoutOf(PNG_COLOR_TYPE_GRAY, depth, interlaced));
            PngLayout keyed = layoutOf(PNG_COLOR_TYPE_GRAY, 1, interlaced);
            keyed.transparentKey = true;
            for (const int depth : {1, 2, 8, 16}) {
                keyed.depth = depth;
                QTest::addRow("grey %d with a transparent grey%s", depth, laced) << pngWritten(keyed);
            }
            // (Qt's handler packs a 16-bit colour key's three samples into pixels of four.)
            keyed.colourType = PNG_COLOR_TYPE_RGB;
            keyed.depth = 8;
            QTest::addRow("rgb 8 with a transparent colour%s", laced) << pngWritten(keyed);
            PngLayout palette = layoutOf(PNG_COLOR_TYPE_PALETTE, 8, interlaced);
            palette.paletteSize = 200;
            QTest::addRow("palette 8%s", laced) << pngWritten(palette);
            palette.paletteAlphas = 5;
            QTest::addRow("palette 8 with alphas%s", laced) << pngWritten(palette);
            palette.paletteSize = 2;
            palette.paletteAlphas = 1;
            palette.depth = 1;
            QTest::addRow("palette 1 with an alpha%s", laced) << pngWritten(palette);
            palette.paletteSize = 16;
            palette.depth = 4;
            QTest::addRow("palette 4 with an alpha%s", laced) << pngWritten(palette);
        }
        // Small interlaced pictures leave passes without pixels.
        for (const QSize side : {QSize(1, 1), QSize(3, 1), QSize(1, 9), QSize(5, 2), QSize(8, 8)}) {
            PngLayout small = layoutOf(PNG_COLOR_TYPE_GRAY_ALPHA, 8, true);
            small.w = side.width();
            small.h = side.height();
            QTest::addRow("interlaced %d x %d", side.width(), side.height()) << pngWritten(small);
        }
        // A stream flushed after each row is far larger than its rows, yet a real file.
        PngLayout flushed = layoutOf(PNG_COLOR_TYPE_GRAY, 8, false);
        flushed.w = 1;
        flushed.h = 4000;
        flushed.flushEachRow = true;
        QTest::newRow("tall grey flushed after each row") << pngWritten(flushed);
        PngLayout facts = layoutOf(PNG_COLOR_TYPE_RGB, 8, false);
        facts.texts = {{"Title", "A title"}, {"Comment", "Deflated words, and more words"}, {"Author", "Someone"}};
        facts.dotsPerMeter = 11811;
        QTest::newRow("texts and resolution") << pngWritten(facts);
        PngLayout gamma = layoutOf(PNG_COLOR_TYPE_RGB, 8, false);
        gamma.gamma = 1 / 1.8;
        QTest::newRow("gamma") << pngWritten(gamma);
        gamma.srgb = true;
        gamma.gamma = 0.45455;
        QTest::newRow("srgb and gamma") << pngWritten(gamma);
        gamma.profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
        QTest::newRow("profile, srgb and gamma") << pngWritten(gamma);
        // What Qt's own writer makes of each format it writes.
        QImage picture = gradient(41, 29);
        picture.setText("Description", "Written by Qt");
        picture.setDotsPerMeterX(5000);
        picture.setDotsPerMeterY(4000);
        for (const QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Grayscale8,
                                       QImage::Format_Grayscale16, QImage::Format_RGBA64, QImage::Format_RGBX64,
                                       QImage::Format_Indexed8, QImage::Format_Mono}) {
            QImage converted = picture.convertToFormat(f);
            if (f == QImage::Format_ARGB32)
                converted.setPixel(3, 4, qRgba(10, 20, 30, 40));
            QTest::addRow("written by qt, format %d", int(f)) << encodeWithQt(converted, "PNG");
        }
    }
    void pngReadAsQtReadsIt()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!data.isEmpty());
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader qt(&buffer, "png");
        const QImage expected = qt.read();
        QVERIFY(!expected.isNull());
        IMG::Image image;
        QVERIFY2(image.loadFromData(data, 0u, IMG::Image::KeepOrientation), qPrintable(image.errorText()));
        const QImage read = image.image();
        QCOMPARE(read.format(), expected.format());
        QCOMPARE(read.colorTable(), expected.colorTable());
        QVERIFY(read == expected);
        QCOMPARE(read.textKeys(), expected.textKeys());
        QCOMPARE(read.text(), expected.text());
        QCOMPARE(read.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(read.dotsPerMeterY(), expected.dotsPerMeterY());
        QVERIFY(read.colorSpace() == expected.colorSpace());
        QCOMPARE(read.colorSpace().iccProfile(), expected.colorSpace().iccProfile());
        // Nothing after the last row is waited for.
        IMG::Image cut;
        QVERIFY2(cut.loadFromData(withoutEnd(data), 0u, IMG::Image::KeepOrientation), qPrintable(cut.errorText()));
        QVERIFY(cut.image() == expected);
    }

    // The reader itself stops after the last row: 4 GiB of stream behind it is not inflated, and
    // a request's cancel stops it with its reason.
    void pngReadingStopsAfterItsLastRow()
    {
        QByteArray data = pngInflatingPastItsRows(4096);
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QElapsedTimer clock;
        clock.start();
        const char* why = "";
        const QImage picture = IMG::readPng(&buffer, &why);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(picture.size(), QSize(64, 64));
        QCOMPARE(picture.format(), QImage::Format_Grayscale8);
        QCOMPARE(picture.pixel(63, 63), qRgb(0, 0, 0));
        QVERIFY(!why);
        QVERIFY(buffer.pos() < 64 * 1024);
    }

    // A chunk before the rows stating nearly 2 GB in a file of a few hundred bytes: libpng takes
    // a chunk's stated length before it reads it, so the reader holds no chunk past what the file
    // has (or 32 MiB where a forward-only device does not say).
    void chunkStatingMoreThanTheFileIsNotHeld_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("file") << false;
        QTest::newRow("forward-only device") << true;
    }
    void chunkStatingMoreThanTheFileIsNotHeld()
    {
        QFETCH(bool, forward);
        const QByteArray png = encodeWithQt(gradient(16, 16), "PNG");
        QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
        QByteArray chunk;
        chunk.append("\x77\x00\x00\x00", 4);
        chunk.append("tEXt");
        chunk.append(QByteArray(200, 'x'));
        QByteArray data = png.left(8 + 25) + chunk + png.mid(8 + 25);
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        TestSupport::ForwardDevice sequential(data);
        const QImage picture = IMG::readPng(forward ? static_cast<QIODevice*>(&sequential) : &buffer);
        if (!measured)
            QSKIP("the peak memory cannot be measured here");
        QVERIFY2(TestSupport::peakMemory() - before < (qint64(64) << 20),
                 qPrintable(QString::number(TestSupport::peakMemory() - before)));
        QVERIFY(picture.isNull());
    }

    // A PNG cut after its rows (inside IEND's check value, its whole last chunk, or the text
    // chunks ImageMagick writes after the image data) opens whole, as Qt's handler opened it; one cut inside its rows shows the rows it has, marked incomplete
    // as a cut JPEG is, the rest left black (transparent where it has alpha). Through the reader and the viewer's road.
    void cutPng_data()
    {
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("wholeRows");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("text");
        const QSize large(400, 300), small(40, 30);
        // ImageMagick's dates after the last image data, cut inside the last of them (with
        // IEND) or inside an earlier one.
        QTest::newRow("text after the data, missing its last 20 bytes") << false << 20 << 300 << large << true;
        QTest::newRow("text after the data, missing its last 100 bytes") << false << 100 << 300 << large << true;
        QTest::newRow("small, text after the data, missing its last 100 bytes") << false << 100 << 30 << small << true;
        QTest::newRow("interlaced, text after the data, missing its last 100 bytes") << true << 100 << 300 << large << true;
        QTest::newRow("text after the data, cut inside the image stream's check value")
            << false << 12 + textAfterData().size() + 6 << 300 << large << true;
        QTest::newRow("missing its last 3 bytes") << false << 3 << 300 << large << false;
        QTest::newRow("missing part of IEND's check value") << false << 2 << 300 << large << false;
        QTest::newRow("missing IEND") << false << 12 << 300 << large << false;
        // The last image data chunk's own check value, then the stream's (the last four bytes of
        // its data): every row is there.
        QTest::newRow("cut inside the last image data's check value") << false << 14 << 300 << large << false;
        QTest::newRow("cut inside the image stream's check value") << false << 18 << 300 << large << false;
        QTest::newRow("small, cut inside the image stream's check value") << false << 18 << 30 << small << false;
        QTest::newRow("interlaced, missing its last 3 bytes") << true << 3 << 300 << large << false;
        QTest::newRow("interlaced, cut inside the image stream's check value") << true << 18 << 300 << large << false;
        QTest::newRow("cut inside its rows") << false << -1 << 90 << large << false;
        QTest::newRow("small, cut inside its rows") << false << -1 << 6 << small << false;
        QTest::newRow("interlaced, cut inside its rows") << true << -1 << 0 << large << false;
    }
    void cutPng()
    {
        QFETCH(bool, interlaced);
        QFETCH(int, cut);
        QFETCH(int, wholeRows);
        QFETCH(QSize, size);
        QFETCH(bool, text);
        // A photo's noise (its stream as long as its rows), or libpng's interlaced pattern.
        QImage photo(size, QImage::Format_RGB32);
        QByteArray whole;
        if (!interlaced) {
            quint32 seed = 7;
            for (int y = 0; y < photo.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    line[x] = 0xff000000u | (seed >> 8);
                }
            }
            whole = encodeWithQt(photo, "PNG");
        } else {
            PngFixtures::PngLayout layout;
            layout.w = size.width();
            layout.h = size.height();
            layout.interlaced = true;
            whole = PngFixtures::pngWritten(layout);
            QBuffer back(&whole);
            QVERIFY(back.open(QIODevice::ReadOnly));
            photo = IMG::readPng(&back).convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!photo.isNull());
        }
        QVERIFY(whole.endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8)));
        if (text)
            whole = withTextAfterData(whole);
        // Cut inside its rows: at a third of its image data.
        const QByteArray data = cut > 0 ? whole.left(whole.size() - cut) : whole.left(whole.size() / 3);
        QBuffer buffer;
        buffer.setData(data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const char* why = nullptr;
        bool truncated = false;
        const QImage read = IMG::readPng(&buffer, &why, QSize(), &truncated);
        QVERIFY(!why);
        QCOMPARE(read.size(), size);
        QCOMPARE(truncated, cut < 0);
        QVERIFY(writeFile(file("cut.png"), data));
        IMG::Image image(file("cut.png"));
        QVERIFY2(!image.image().isNull(), qPrintable(image.errorText()));
        QCOMPARE(image.image().size(), size);
        QCOMPARE(image.loadStatus(), cut > 0 ? IMG::Image::LoadOk : IMG::Image::LoadPartial);
        if (cut < 0)
            QCOMPARE(image.errorText(), QCoreApplication::translate("IMG::Image", "image/truncated"));
        const QImage shown = image.image().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < wholeRows; ++y) {
            for (int x = 0; x < size.width(); x += 7)
                QCOMPARE(shown.pixel(x, y), photo.pixel(x, y));
        }
        if (cut < 0)
            QCOMPARE(shown.pixel(size.width() - 1, size.height() - 1) & 0xffffffu, 0u);
        // Asked smaller, the rows it has are reduced too: the first rows as the picture's.
        IMG::Image smaller;
        QVERIFY2(smaller.load(file("cut.png"), size / 4, 0), qPrintable(smaller.errorText()));
        QCOMPARE(smaller.size(), size / 4);
        // An interlaced one is reduced from its first passes, which are whole here.
        QCOMPARE(smaller.loadStatus(), cut > 0 || interlaced ? IMG::Image::LoadOk : IMG::Image::LoadPartial);
        if (wholeRows >= 8 && !interlaced && (size / 4) * 4 == size) {
            const QImage top = photo.copy(0, 0, size.width(), 4).scaled(size.width() / 4, 1, Qt::IgnoreAspectRatio,
                                                                        Qt::SmoothTransformation);
            const QImage first = smaller.image().convertToFormat(QImage::Format_ARGB32);
            for (int x = 0; x < top.width(); ++x)
                QVERIFY(qAbs(qGreen(first.pixel(x, 0)) - qGreen(top.pixel(x, 0))) <= 2);
        }
        // The listing is given no half picture, as for a cut JPEG.
        if (cut < 0) {
            buffer.seek(0);
            QVERIFY(IMG::readPng(&buffer).isNull());
        }
    }

    // libtiff reads a strip's bytes each time a strip names them: 16384 rows of a grey picture
    // that all name one MiB of LZMA data would be 16 GiB of reading. Its reads stop at a ceiling
    // and the reader says why.
    void tiffStripsReadOverAndOverAreStopped()
    {
        QByteArray strip = HostilePictures::codedStrip(file("row.tif"), 16384, 1, 1, COMPRESSION_LZMA);
        QVERIFY(!strip.isEmpty());
        strip += QByteArray((1 << 20) - strip.size(), '\0');
        HostilePictures::TiffPage page;
        page.width = page.height = 16384;
        page.rowsPerStrip = 1;
        page.compression = COMPRESSION_LZMA;
        page.shared = true;
        for (int k = 0; k < 16384; ++k)
            page.strips << strip;
        const QByteArray data = HostilePictures::tiffOfPages({page});
        QVERIFY(data.size() < (2 << 20));
        QElapsedTimer clock;
        clock.start();
        IMG::Image image;
        QVERIFY(!image.loadFromData(data, 0u, 0));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(image.errorText(), QString("image/toocostly"));
    }

    // A real picture whose strips pack tightly opens: 16-bit grey and alpha of one value.
    // A directory that states its width twice: whatever size each reader takes, the picture
    // opened is the size the header pass bounded, or it is refused in words.
    void tiffWidthStatedTwice_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("small, then larger") << 64 << 153;
        QTest::newRow("larger, then small") << 153 << 64;
    }

    void tiffWidthStatedTwice()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        const auto entry = [](quint16 tag, quint16 type, quint32 value) {
            QByteArray e(12, '\0');
            qToLittleEndian(tag, e.data());
            qToLittleEndian(type, e.data() + 2);
            qToLittleEndian(quint32(1), e.data() + 4);
            if (type == 3)
                qToLittleEndian(quint16(value), e.data() + 8);
            else
                qToLittleEndian(value, e.data() + 8);
            return e;
        };
        const quint32 pixels = 153 * 153, dataAt = 8 + 2 + 10 * 12 + 4;
        QByteArray tiff("II*\0\x08\0\0\0\x0a\0", 10);
        tiff += entry(256, 3, quint32(first)) + entry(256, 3, quint32(second)) + entry(257, 3, 64) + entry(258, 3, 8)
                + entry(259, 3, 1) + entry(262, 3, 1) + entry(273, 4, dataAt) + entry(277, 3, 1) + entry(278, 3, 64)
                + entry(279, 4, pixels);
        tiff += QByteArray(4, '\0');
        tiff += QByteArray(int(pixels), char(90));
        QVERIFY(writeFile(file("twice.tif"), tiff));
        const QSize stated = IMG::imageSize(file("twice.tif"));
        IMG::Image image;
        if (image.load(file("twice.tif"), QSize(), 0)) {
            QCOMPARE(image.size(), stated);
        } else {
            QVERIFY(!image.errorText().isEmpty());
        }
        IMG::Image reduced;
        if (reduced.load(file("twice.tif"), QSize(20, 20), 0))
            QVERIFY(reduced.size().width() <= 20 && reduced.size().height() <= 20);
    }

    void sixteenBitGreyAlphaTiffOpens()
    {
        const QByteArray data =
            HostilePictures::tiff(file("grey-alpha.tif"), 8000, 8000, 2, COMPRESSION_ADOBE_DEFLATE, false, 16, 1000);
        QVERIFY(!data.isEmpty());
        QVERIFY2(data.size() < 400 * 1024, qPrintable(QString::number(data.size())));
        QVERIFY(writeFile(file("grey-alpha.tif"), data));
        IMG::Image image;
        QVERIFY2(image.load(file("grey-alpha.tif"), QSize(), 0), qPrintable(image.errorText()));
        QCOMPARE(image.size(), QSize(8000, 8000));
        QCOMPARE(qGray(image.image().pixel(7999, 7999)), 200);
    }

    // 16-bit samples in separate planes, and grey and alpha however stored, come out as written,
    // alpha kept, whatever their coding and layout, from a file and from its bytes, with the
    // page's resolution.
    void tiffSamplesAsWritten_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("planar");
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("tile");
        const int separate = PLANARCONFIG_SEPARATE, contiguous = PLANARCONFIG_CONTIG;
        const struct {
            const char* name;
            int samples, extra, bits, planar;
        } kinds[] = {{"rgb", 3, EXTRASAMPLE_UNSPECIFIED, 16, separate},
                     {"rgba", 4, EXTRASAMPLE_UNASSALPHA, 16, separate},
                     {"associated rgba", 4, EXTRASAMPLE_ASSOCALPHA, 16, separate},
                     {"grey and alpha", 2, EXTRASAMPLE_UNASSALPHA, 16, separate},
                     {"contiguous grey and alpha", 2, EXTRASAMPLE_UNASSALPHA, 16, contiguous},
                     {"contiguous grey and unspecified extra", 2, EXTRASAMPLE_UNSPECIFIED, 16, contiguous},
                     {"contiguous grey and associated alpha", 2, EXTRASAMPLE_ASSOCALPHA, 16, contiguous},
                     {"8-bit grey and alpha", 2, EXTRASAMPLE_UNASSALPHA, 8, separate},
                     {"8-bit contiguous grey and alpha", 2, EXTRASAMPLE_UNASSALPHA, 8, contiguous},
                     {"8-bit contiguous grey and associated alpha", 2, EXTRASAMPLE_ASSOCALPHA, 8, contiguous}};
        for (const auto& kind : kinds)
            for (const int compression : {COMPRESSION_NONE, COMPRESSION_ADOBE_DEFLATE})
                for (const int tile : {0, 16})
                    QTest::addRow("%s %s %s", kind.name, compression == COMPRESSION_NONE ? "raw" : "deflate",
                                  tile ? "tiles" : "strips")
                        << kind.samples << kind.extra << kind.bits << kind.planar << compression << tile;
    }
    void tiffSamplesAsWritten()
    {
        PlanarTiff::Page page;
        QFETCH(int, samples);
        QFETCH(int, extra);
        QFETCH(int, bits);
        QFETCH(int, planar);
        QFETCH(int, compression);
        QFETCH(int, tile);
        page.samples = samples;
        page.extra = extra;
        page.bits = bits;
        page.planar = planar;
        page.compression = compression;
        page.tile = tile;
        const QByteArray data = PlanarTiff::write(file("planes.tif"), {page});
        QVERIFY(!data.isEmpty());
        QVERIFY(writeFile(file("planes.tif"), data));
        IMG::Image fromFile;
        QVERIFY2(fromFile.load(file("planes.tif"), QSize(), IMG::Image::KeepOrientation), qPrintable(fromFile.errorText()));
        QCOMPARE(PlanarTiff::mismatch(fromFile.image(), page), QString());
        QCOMPARE(fromFile.image().dotsPerMeterX(), qRound(300 * 100 / 2.54));
        QCOMPARE(fromFile.image().dotsPerMeterY(), qRound(150 * 100 / 2.54));
        IMG::Image fromBytes;
        QVERIFY2(fromBytes.loadFromData(data, 0u, IMG::Image::KeepOrientation), qPrintable(fromBytes.errorText()));
        QCOMPARE(PlanarTiff::mismatch(fromBytes.image(), page), QString());
    }

    // Every layout Qt's handler reads is read by libtiff's road with the pixels, format and
    // resolution Qt's handler gives; reduced as its rows come, it is Qt's smooth scaling of
    // that within two levels, and what the listing is charged for it is a band of rows and the
    // thumbnail, not the picture.
    void tiffPageReadAsQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("banded");
        // Read and reduced by the own road (else by Qt's handler, whole, then scaled).
        QTest::addColumn<bool>("byRows");
        const int rgb = PHOTOMETRIC_RGB, black = PHOTOMETRIC_MINISBLACK, white = PHOTOMETRIC_MINISWHITE;
        const int palette = PHOTOMETRIC_PALETTE, cmyk = PHOTOMETRIC_SEPARATED, ycbcr = PHOTOMETRIC_YCBCR;
        const int contig = PLANARCONFIG_CONTIG, planes = PLANARCONFIG_SEPARATE;
        const int unassociated = EXTRASAMPLE_UNASSALPHA, associated = EXTRASAMPLE_ASSOCALPHA;
        const struct {
            const char* name;
            int photometric, bits, samples, planar, extra, h, v;
            bool jpeg;
        } kinds[] = {
            {"bilevel", black, 1, 1, contig, -1, 1, 1, false},
            {"bilevel white zero", white, 1, 1, contig, -1, 1, 1, false},
            {"grey 2", black, 2, 1, contig, -1, 1, 1, false},
            {"grey 4 white zero", white, 4, 1, contig, -1, 1, 1, false},
            {"grey 8", black, 8, 1, contig, -1, 1, 1, false},
            {"grey 8 white zero", white, 8, 1, contig, -1, 1, 1, false},
            {"grey 16", black, 16, 1, contig, -1, 1, 1, false},
            {"grey 16 white zero", white, 16, 1, contig, -1, 1, 1, false},
            {"palette 8", palette, 8, 1, contig, -1, 1, 1, false},
            {"palette 4", palette, 4, 1, contig, -1, 1, 1, false},
            {"rgb 8", rgb, 8, 3, contig, -1, 1, 1, false},
            {"rgb 8 planes", rgb, 8, 3, planes, -1, 1, 1, false},
            {"rgba 8", rgb, 8, 4, contig, unassociated, 1, 1, false},
            {"associated rgba 8 planes", rgb, 8, 4, planes, associated, 1, 1, false},
            {"rgb 8 and an unnamed sample", rgb, 8, 4, contig, -1, 1, 1, false},
            {"rgb 16", rgb, 16, 3, contig, -1, 1, 1, false},
            {"rgba 16", rgb, 16, 4, contig, unassociated, 1, 1, false},
            {"associated rgba 16", rgb, 16, 4, contig, associated, 1, 1, false},
            {"cmyk", cmyk, 8, 4, contig, -1, 1, 1, false},
            {"cmyk planes", cmyk, 8, 4, planes, -1, 1, 1, false},
            {"ycbcr 2x2", ycbcr, 8, 3, contig, -1, 2, 2, false},
            {"ycbcr 2x1", ycbcr, 8, 3, contig, -1, 2, 1, false},
            {"jpeg ycbcr", ycbcr, 8, 3, contig, -1, 2, 2, true},
            {"jpeg grey", black, 8, 1, contig, -1, 1, 1, true},
        };
        const struct {
            const char* name;
            int compression, tile, rowsPerStrip;
        } storages[] = {{"strips", COMPRESSION_ADOBE_DEFLATE, 0, 8},
                        {"one strip", COMPRESSION_LZW, 0, 0},
                        {"raw one strip", COMPRESSION_NONE, 0, 0},
                        {"tiles", COMPRESSION_ADOBE_DEFLATE, 32, 0}};
        // A page of the kind's samples, its storage left to the row.
        const auto kindLayout = [](const auto& kind, int width, int height) {
            TiffLayouts::Layout l;
            l.width = width;
            l.height = height;
            l.photometric = kind.photometric;
            l.bits = kind.bits;
            l.samples = kind.samples;
            l.planar = kind.planar;
            l.extra = kind.extra;
            l.subsampleH = kind.h;
            l.subsampleV = kind.v;
            return l;
        };
        int n = 0;
        for (const auto& kind : kinds) {
            for (const auto& storage : storages) {
                // libtiff writes JPEG rows in strips of whole blocks.
                if (kind.jpeg && storage.compression == COMPRESSION_NONE)
                    continue;
                TiffLayouts::Layout l = kindLayout(kind, 640, 480);
                l.compression = kind.jpeg ? COMPRESSION_JPEG : storage.compression;
                l.tile = storage.tile;
                l.rowsPerStrip = kind.jpeg && storage.rowsPerStrip ? 16 : storage.rowsPerStrip;
                const QByteArray data = TiffLayouts::write(file(QString("layout%1.tif").arg(n++)), l);
                QTest::addRow("%s, %s", kind.name, storage.name) << data << (storage.rowsPerStrip > 0 || storage.tile > 0)
                                                                 << true;
            }
        }
        // Pages shorter or narrower than one tile, as ImageMagick and the TIFF test images tile
        // them: a partial tile each. Their band is the whole page.
        const struct {
            int width, height, tile;
        } shortTiles[] = {{300, 200, 256}, {1000, 240, 256}, {3000, 200, 512}, {32, 32, 256}, {200, 300, 256}, {40, 600, 64}};
        for (const auto& kind : kinds) {
            for (const auto& size : shortTiles) {
                TiffLayouts::Layout l = kindLayout(kind, size.width, size.height);
                l.compression = kind.jpeg ? COMPRESSION_JPEG : COMPRESSION_ADOBE_DEFLATE;
                l.tile = size.tile;
                const QByteArray data = TiffLayouts::write(file(QString("layout%1.tif").arg(n++)), l);
                QTest::addRow("%s, %d x %d in tiles of %d", kind.name, size.width, size.height, size.tile)
                    << data << false << true;
            }
        }
        // 16-bit IEEE samples (half floats), as ImageMagick writes them: Qt's handler takes
        // their bits as they are stored, RGB as RGBX64, RGBA as RGBA64.
        const struct {
            const char* name;
            int samples, extra;
        } halves[] = {{"half-float rgb", 3, -1},
                      {"half-float rgba", 4, unassociated},
                      {"half-float associated rgba", 4, associated}};
        for (const auto& half : halves) {
            for (const auto& storage : storages) {
                TiffLayouts::Layout l;
                l.width = 256;
                l.height = 256;
                l.bits = 16;
                l.samples = half.samples;
                l.extra = half.extra;
                l.sampleFormat = SAMPLEFORMAT_IEEEFP;
                l.compression = storage.compression;
                l.tile = storage.tile;
                l.rowsPerStrip = storage.rowsPerStrip;
                const QByteArray data = TiffLayouts::write(file(QString("layout%1.tif").arg(n++)), l);
                QTest::addRow("%s, %s", half.name, storage.name) << data << false << false;
            }
        }
    }
    void tiffPageReadAsQtReadsIt()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, banded);
        QFETCH(bool, byRows);
        QVERIFY(!data.isEmpty());
        QBuffer qtBytes(&data);
        QVERIFY(qtBytes.open(QIODevice::ReadOnly));
        QImageReader qt(&qtBytes, "tiff");
        const QImage expected = qt.read();
        QVERIFY2(!expected.isNull(), qPrintable(qt.errorString()));
        IMG::Image whole;
        QVERIFY2(whole.loadFromData(data, 0u, IMG::Image::KeepOrientation), qPrintable(whole.errorText()));
        const QImage got = whole.image();
        QCOMPARE(got.format(), expected.format());
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(got.dotsPerMeterY(), expected.dotsPerMeterY());
        const QImage a = got.convertToFormat(QImage::Format_RGBA64);
        const QImage b = expected.convertToFormat(QImage::Format_RGBA64);
        for (int y = 0; y < a.height(); ++y)
            QVERIFY2(std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 8) == 0,
                     qPrintable(QString("row %1").arg(y)));

        const QSize box(64, 64);
        IMG::Image thumbnail;
        QVERIFY2(thumbnail.loadFromData(data, box, 0u, IMG::Image::KeepOrientation), qPrintable(thumbnail.errorText()));
        const QImage scaled = expected.scaled(IMG::fitInBox(expected.size(), box), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
        QCOMPARE(thumbnail.image().size(), scaled.size());
        QCOMPARE(thumbnail.image().format(), scaled.format());
        const int worst = worstPremultipliedLevel(thumbnail.image(), scaled);
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));

        // The charge: a band of rows and the thumbnail; pages in one strip hold their coded strip.
        QBuffer listed(&data);
        QVERIFY(listed.open(QIODevice::ReadOnly));
        QImageReader reader(&listed, QByteArray());
        reader.setDecideFormatFromContent(true);
        const IMG::HeaderCheck check = IMG::checkHeader(reader, box, 0);
        QCOMPARE(check.verdict, IMG::HeaderCheck::Decodable);
        QCOMPARE(check.decodeSize, byRows ? scaled.size() : expected.size());
        QBuffer asked(&data);
        QVERIFY(asked.open(QIODevice::ReadOnly));
        QCOMPARE(IMG::tiffReaderTakesPage(&asked, 0), byRows);
        if (banded)
            QVERIFY2(check.cost < IMG::DecodeBudget::pictureBytes(expected.size()) / 2,
                     qPrintable(QString::number(check.cost)));
    }

    // Half-float pages at 8192 x 8192, as ImageMagick writes them, open whole and as previews:
    // Qt's handler reads them (RGBX64, RGBA64, each half's bits as stored), the own road does not
    // take them.
    void largeHalfFloatTiffOpens_data()
    {
        QTest::addColumn<int>("samples");
        QTest::newRow("rgb") << 3;
        QTest::newRow("rgba") << 4;
    }
    void largeHalfFloatTiffOpens()
    {
        QFETCH(int, samples);
        const int side = 8192;
        const QString path = file("half.tif");
        TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
        QVERIFY(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(side));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(side));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, 1);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
        if (samples == 4) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
        }
        // Blocks of 64 pixels of one colour each, halves between 0 and 1.
        const auto half = [samples](int x, int y, int c) {
            return quint16(c == 3 ? 0x3c00 : 0x2000 + (((x / 64) * 7 + (y / 64) * 13 + c * 5) % 32) * 0x80);
        };
        std::vector<quint16> row(size_t(side) * size_t(samples));
        bool ok = true;
        for (int y = 0; y < side && ok; ++y) {
            for (int x = 0; x < side; ++x)
                for (int c = 0; c < samples; ++c)
                    row[size_t(x) * size_t(samples) + size_t(c)] = half(x, y, c);
            ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
        }
        TIFFClose(t);
        QVERIFY(ok);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!IMG::tiffReaderTakesPage(&written, 0));
        written.close();

        IMG::Image whole;
        QVERIFY2(whole.load(path, QSize(), IMG::Image::KeepOrientation), qPrintable(whole.errorText()));
        QCOMPARE(whole.image().size(), QSize(side, side));
        QCOMPARE(whole.image().format(), samples == 3 ? QImage::Format_RGBX64 : QImage::Format_RGBA64);
        for (const QPoint at : {QPoint(0, 0), QPoint(100, 3000), QPoint(side - 1, side - 1)}) {
            const auto* pixel = reinterpret_cast<const quint16*>(whole.image().constScanLine(at.y())) + size_t(at.x()) * 4;
            for (int c = 0; c < 3; ++c)
                QCOMPARE(pixel[c], half(at.x(), at.y(), c));
            QCOMPARE(pixel[3], samples == 3 ? quint16(0xffff) : half(at.x(), at.y(), 3));
        }
        whole = IMG::Image();
        IMG::Image preview;
        QVERIFY2(preview.load(path, QSize(256, 256), 0u, IMG::Image::KeepOrientation), qPrintable(preview.errorText()));
        QCOMPARE(preview.image().size(), QSize(256, 256));
    }

    // Every TIFF of the conformance files (the TIFF test images and any other .tif or .tiff
    // there) that Qt's handler reads opens with Qt's size, format and pixels, each of its pages,
    // whichever road reads it; reduced, it is Qt's smooth scaling of that within two levels.
    void tiffConformanceFilesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("path");
        const QString root = TestSupport::testDataDir();
        if (root.isEmpty()) {
            QTest::newRow("no conformance files") << QString();
            return;
        }
        QStringList paths;
        QDirIterator it(root, {"*.tif", "*.tiff", "*.TIF", "*.TIFF"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        std::sort(paths.begin(), paths.end());
        for (const QString& path : paths)
            QTest::newRow(qPrintable(QDir(root).relativeFilePath(path))) << path;
        if (paths.isEmpty())
            QTest::newRow("no TIFF among the conformance files") << QString();
    }
    void tiffConformanceFilesReadAsQtReadsThem()
    {
        DMX_REQUIRE_TESTDATA();
        QFETCH(QString, path);
        if (path.isEmpty())
            QSKIP("no TIFF among the conformance files");
        QImageReader qt(path, "tiff");
        const int pages = qMax(1, qt.imageCount());
        const auto same = [](const QImage& got, const QImage& expected) -> QString {
            if (got.isNull())
                return QStringLiteral("not read");
            if (got.size() != expected.size() || got.format() != expected.format())
                return QString("%1 x %2 in format %3, not %4 x %5 in %6")
                    .arg(got.width())
                    .arg(got.height())
                    .arg(int(got.format()))
                    .arg(expected.width())
                    .arg(expected.height())
                    .arg(int(expected.format()));
            const QImage a = got.convertToFormat(QImage::Format_RGBA64);
            const QImage b = expected.convertToFormat(QImage::Format_RGBA64);
            for (int y = 0; y < a.height(); ++y)
                if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 8) != 0)
                    return QString("row %1 differs").arg(y);
            return QString();
        };
        int read = 0;
        for (int page = 0; page < pages; ++page) {
            QImageReader qtPage(path, "tiff");
            if (page > 0 && !qtPage.jumpToImage(page))
                continue;
            const QImage expected = qtPage.read();
            // What Qt's handler does not read is no road's to read as it would.
            if (expected.isNull())
                continue;
            ++read;
            if (page == 0) {
                IMG::Image whole;
                whole.load(path, QSize(), IMG::Image::KeepOrientation);
                QCOMPARE(same(whole.image(), expected), QString());
                QCOMPARE(whole.image().dotsPerMeterX(), expected.dotsPerMeterX());
                QCOMPARE(whole.image().dotsPerMeterY(), expected.dotsPerMeterY());
                const QSize box(64, 64);
                IMG::Image thumbnail;
                QVERIFY2(thumbnail.load(path, box, 0u, IMG::Image::KeepOrientation), qPrintable(thumbnail.errorText()));
                const QImage scaled = expected.scaled(IMG::fitInBox(expected.size(), box), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
                QCOMPARE(thumbnail.image().size(), scaled.size());
                const int worst = worstPremultipliedLevel(thumbnail.image(), scaled);
                QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
            }
            // The viewer's pages.
            ImageFrameReader frames(path);
            QVERIFY(frames.frameCount() > page);
            QCOMPARE(same(frames.frame(page), expected), QString());
        }
        if (read == 0)
            QSKIP("Qt's handler reads no page of it");
    }

    // A cancel that comes while the planes are read stops the read at the next strip: here once
    // the blue plane's first strip is read, whether the page is read whole or reduced by bands.
    void separatePlanesStopWhenCancelled_data()
    {
        QTest::addColumn<quint64>("maxPixels");
        QTest::newRow("whole") << quint64(0);
        QTest::newRow("reduced") << quint64(64);
    }
    void separatePlanesStopWhenCancelled()
    {
        QFETCH(quint64, maxPixels);
        PlanarTiff::Page page;
        page.samples = 4;
        page.height = 64;
        const QByteArray data = PlanarTiff::write(file("cancel.tif"), {page});
        QVERIFY(writeFile(file("cancel.tif"), data));
        TIFF* t = TIFFOpen(QFile::encodeName(file("cancel.tif")).constData(), "r");
        QVERIFY(t);
        uint64_t* offsets = nullptr;
        const int blueStrip = 2 * int(TIFFNumberOfStrips(t) / 4);
        const qint64 blue = TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) && offsets ? qint64(offsets[blueStrip]) : 0;
        TIFFClose(t);
        QVERIFY(blue > 0);
        std::atomic<bool> cancel{false};
        CancellingBuffer device(data, blue, &cancel);
        IMG::DecodeControl::Scope scope(&cancel);
        QImageReader reader(&device, QByteArray());
        reader.setDecideFormatFromContent(true);
        const IMG::HeaderCheck check = IMG::checkHeader(reader, QSize(), maxPixels);
        QCOMPARE(check.verdict, IMG::HeaderCheck::Decodable);
        QCOMPARE(check.decodeSize == check.fullSize, maxPixels == 0);
        QVERIFY(!cancel);
        const char* why = nullptr;
        QVERIFY(IMG::decodeChecked(reader, check, &why).isNull());
        QCOMPARE(QString(why), QString("image/cancelled"));
    }

    // The request's cancel stops the decoder from inside, between its rows or strips, and the
    // reader says why.
    void cancelledDecodeSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("png") << pngWritten(PngLayout());
        QTest::newRow("interlaced png") << pngWritten([] {
            PngLayout s;
            s.interlaced = true;
            return s;
        }());
        QTest::newRow("tiff") << encodeWithQt(gradient(40, 30), "TIFF");
        QTest::newRow("lzma tiff") << HostilePictures::tiff(file("cancel.tif"), 64, 64, 4, COMPRESSION_LZMA, true, 8, 8);
        QTest::newRow("gif of a frame far past its screen") << farGif(QSize(64, 64), 64);
    }
    void cancelledDecodeSaysWhy()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!data.isEmpty());
        QVERIFY(IMG::Image(data).loadStatus() == IMG::Image::LoadOk);
        const std::atomic<bool> cancel{true};
        IMG::DecodeControl::Scope scope(&cancel);
        IMG::Image image;
        QVERIFY(!image.loadFromData(data, 0u, 0));
        QCOMPARE(image.errorText(), QString("image/cancelled"));
    }

    void reduction_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<uint>("maxPixels");
        QTest::addColumn<QSize>("expected");
        for (const char* f : {"jpeg", "png", "svg"}) {
            QTest::addRow("%s box", f) << f << QSize(100, 100) << 0u << QSize(100, 50);
            QTest::addRow("%s budget", f) << f << QSize() << 20000u << QSize(200, 100);
            QTest::addRow("%s never enlarged", f) << f << QSize(800, 800) << 0u << QSize(400, 200);
            QTest::addRow("%s budget above size", f) << f << QSize() << 1000000u << QSize(400, 200);
        }
    }

    void reduction()
    {
        QFETCH(QString, format);
        QFETCH(QSize, box);
        QFETCH(uint, maxPixels);
        QFETCH(QSize, expected);
        QByteArray data;
        if (format == "jpeg")
            data = encode(gradient(400, 200));
        else if (format == "png")
            data = encodeWithQt(gradient(400, 200), "PNG");
        else
            data = "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'><circle cx='200' cy='100' r='90'/></svg>";
        IMG::Image image;
        QVERIFY(image.loadFromData(data, box, maxPixels, 0));
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.fullSize(), QSize(400, 200));
    }

    // A reduced PNG (rows not interlaced) or TIFF page read through libtiff is scaled as its rows
    // come: the result is the one Qt's smooth scaling makes of the whole picture, in its format,
    // within a level or two, whatever the coding, layout and scale.
    void rowsReducedAsQtScales_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<uint>("maxPixels");
        const auto png = [](int colourType, int depth, bool interlaced = false) {
            PngLayout s;
            s.w = 301;
            s.h = 203;
            s.colourType = colourType;
            s.depth = depth;
            s.interlaced = interlaced;
            if (colourType == PNG_COLOR_TYPE_PALETTE) {
                s.paletteSize = 200;
                s.paletteAlphas = 5;
            }
            return pngWritten(s);
        };
        const struct {
            const char* name;
            QByteArray data;
        } pictures[] = {
            {"png rgb 8", png(PNG_COLOR_TYPE_RGB, 8)},
            {"png rgba 8", png(PNG_COLOR_TYPE_RGB_ALPHA, 8)},
            {"png rgb 16", png(PNG_COLOR_TYPE_RGB, 16)},
            {"png rgba 16", png(PNG_COLOR_TYPE_RGB_ALPHA, 16)},
            {"png grey 8", png(PNG_COLOR_TYPE_GRAY, 8)},
            {"png grey 16", png(PNG_COLOR_TYPE_GRAY, 16)},
            {"png grey 1", png(PNG_COLOR_TYPE_GRAY, 1)},
            {"png grey alpha 16", png(PNG_COLOR_TYPE_GRAY_ALPHA, 16)},
            {"png palette with alphas", png(PNG_COLOR_TYPE_PALETTE, 8)},
        };
        // Interlaced rows are reduced from their first passes, not their every pixel: the
        // listing's test compares them on a photo's ramps.
        for (const auto& picture : pictures) {
            QTest::addRow("%s, box", picture.name) << picture.data << QSize(64, 64) << 0u;
            QTest::addRow("%s, budget", picture.name) << picture.data << QSize() << 7000u;
        }
        const struct {
            const char* name;
            int samples, extra, bits, planar, tile, rowsPerStrip;
        } pages[] = {{"tiff rgb 16 planes", 3, EXTRASAMPLE_UNSPECIFIED, 16, PLANARCONFIG_SEPARATE, 0, 7},
                     {"tiff rgba 16 planes", 4, EXTRASAMPLE_UNASSALPHA, 16, PLANARCONFIG_SEPARATE, 0, 5},
                     {"tiff associated rgba 16 planes in tiles", 4, EXTRASAMPLE_ASSOCALPHA, 16, PLANARCONFIG_SEPARATE, 32, 0},
                     {"tiff grey alpha 16 strips", 2, EXTRASAMPLE_UNASSALPHA, 16, PLANARCONFIG_CONTIG, 0, 3},
                     {"tiff grey alpha 16 one strip", 2, EXTRASAMPLE_UNASSALPHA, 16, PLANARCONFIG_CONTIG, 0, 1000},
                     {"tiff grey alpha 16 tiles", 2, EXTRASAMPLE_UNASSALPHA, 16, PLANARCONFIG_CONTIG, 16, 0},
                     {"tiff grey alpha 8 planes", 2, EXTRASAMPLE_UNASSALPHA, 8, PLANARCONFIG_SEPARATE, 0, 4},
                     {"tiff associated grey alpha 8", 2, EXTRASAMPLE_ASSOCALPHA, 8, PLANARCONFIG_CONTIG, 0, 2}};
        for (const auto& kind : pages) {
            PlanarTiff::Page page;
            page.width = 301;
            page.height = 203;
            page.samples = kind.samples;
            page.extra = kind.extra;
            page.bits = kind.bits;
            page.planar = kind.planar;
            page.tile = kind.tile;
            page.rowsPerStrip = kind.rowsPerStrip;
            page.compression = COMPRESSION_ADOBE_DEFLATE;
            const QByteArray data = PlanarTiff::write(file("reduced.tif"), {page});
            QTest::addRow("%s, box", kind.name) << data << QSize(64, 64) << 0u;
            QTest::addRow("%s, budget", kind.name) << data << QSize() << 7000u;
        }
    }
    void rowsReducedAsQtScales()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, box);
        QFETCH(uint, maxPixels);
        QVERIFY(!data.isEmpty());
        IMG::Image whole;
        QVERIFY2(whole.loadFromData(data, 0u, IMG::Image::KeepOrientation), qPrintable(whole.errorText()));
        const QSize size = box.isValid() ? IMG::fitInBox(whole.size(), box) : IMG::fitInPixels(whole.size(), maxPixels);
        const QImage expected = whole.image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        IMG::Image reduced;
        QVERIFY2(reduced.loadFromData(data, box, maxPixels, IMG::Image::KeepOrientation), qPrintable(reduced.errorText()));
        QCOMPARE(reduced.fullSize(), whole.size());
        const QImage got = reduced.image();
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(got.format(), expected.format());
        QCOMPARE(got.dotsPerMeterX(), expected.dotsPerMeterX());
        QVERIFY(got.colorSpace() == expected.colorSpace());
        const int worst = worstPremultipliedLevel(got, expected);
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    // A picture reduced as its rows come is turned upright afterwards: it is read large enough
    // to fill the box once turned, not fitted to the box as stored.
    void reducedPictureFillsTheBoxOnceTurned()
    {
        PlanarTiff::Page page;
        page.width = 400;
        page.height = 200;
        page.samples = 2;
        page.planar = PLANARCONFIG_CONTIG;
        page.orientation = ORIENTATION_RIGHTTOP;
        QVERIFY(writeFile(file("turned.tif"), PlanarTiff::write(file("turned-made.tif"), {page})));
        IMG::Image image;
        QVERIFY2(image.load(file("turned.tif"), QSize(100, 400), 0), qPrintable(image.errorText()));
        QCOMPARE(image.fullSize(), QSize(200, 400));
        QCOMPARE(image.size(), QSize(100, 200));
    }

    void jpegDecodeScaling()
    {
        const QByteArray data = encode(gradient(4000, 3000));
        IMG::Image boxed;
        QVERIFY(boxed.loadFromData(data, QSize(800, 600), 0, 0));
        QCOMPARE(boxed.size(), QSize(800, 600));
        QCOMPARE(boxed.fullSize(), QSize(4000, 3000));
        IMG::Image budget;
        QVERIFY(budget.loadFromData(data, 1000000u, 0));
        QCOMPARE(budget.size(), QSize(1154, 866));
    }

    // A BMP stored from the top down states a negative height; sizes are positive all the same.
    void topDownBmpHasPositiveSize()
    {
        const QString path = m_dir.filePath(QStringLiteral("topdown.bmp"));
        QVERIFY(TestSupport::writeTopDownBmp(path, 16, 12));
        QCOMPARE(IMG::imageSize(path), QSize(16, 12));
        IMG::Image image;
        QVERIFY(image.load(path, QSize(), 0));
        QCOMPARE(image.fullSize(), QSize(16, 12));
        QCOMPARE(image.size(), QSize(16, 12));
        // The first stored row is the top one.
        QCOMPARE(QColor(image.image().pixel(3, 1)), QColor(Qt::red));
        QCOMPARE(QColor(image.image().pixel(3, 10)), QColor(Qt::blue));
    }

    void orientationTurnsPictureAndFullSize()
    {
        const QByteArray data = jpegWithOrientation(400, 300, 6);
        QVERIFY(!data.isEmpty());
        IMG::Image image;
        QVERIFY(image.loadFromData(data, 0u, 0));
        QCOMPARE(image.size(), QSize(300, 400));
        QCOMPARE(image.fullSize(), QSize(300, 400));
        // The left column of the stored picture (x = 0, dark red) is now the top row.
        QVERIFY(qRed(image.image().pixel(150, 0)) < 20);

        QVERIFY(writeFile(file("o8.jpg"), jpegWithOrientation(400, 300, 8)));
        QCOMPARE(IMG::imageSize(file("o8.jpg")), QSize(300, 400));
        QCOMPARE(IMG::Image(file("o8.jpg")).size(), QSize(300, 400));
    }

    void animatedGif()
    {
        QVERIFY(writeAnimatedGif(file("anim.gif"), 12));
        IMG::Image image(file("anim.gif"));
        QVERIFY2(!image.isNull(), qPrintable(image.errorText()));
        QCOMPARE(image.format, QString("gif"));
        QCOMPARE(image.frameCount(), 12);
        QCOMPARE(image.size(), QSize(16, 12));
    }

    void compressedSvgIsSvg()
    {
        const QString plain = file("c.svg");
        QVERIFY(writeFile(plain, "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='40'><rect width='50' height='40'/></svg>"));
        QProcess gzip;
        gzip.start("gzip", {"-k", "-f", plain});
        if (!gzip.waitForFinished(10000) || gzip.exitCode() != 0)
            QSKIP("gzip not available");
        QVERIFY(QFile::rename(plain + ".gz", file("c.svgz")));
        IMG::Image image(file("c.svgz"));
        QVERIFY2(!image.isNull(), qPrintable(image.errorText()));
        QCOMPARE(image.format, QString("svg"));
        QCOMPARE(image.size(), QSize(50, 40));
    }

    void resolution()
    {
        QImage img = gradient(10, 10);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        IMG::Image image(img);
        QCOMPARE(image.format, QString("jpeg"));
        QCOMPARE(image.dpi(), QSize(96, 96));
        image.setDpi(0, 300);
        QCOMPARE(image.dpi(), QSize(72, 300));
        QCOMPARE(image.image().dotsPerMeterX(), 2834);
        QCOMPARE(image.image().dotsPerMeterY(), 11811);

        Options o;
        o.densityUnit = 1;
        o.xDensity = o.yDensity = 300;
        IMG::Image fromJfif;
        QVERIFY(fromJfif.loadFromData(encode(gradient(10, 10), o), 0u, 0));
        QCOMPARE(fromJfif.dpi(), QSize(300, 300));
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray png = encodeWithQt(gradient(64, 64), "PNG");
        const QByteArray jpeg = encode(gradient(64, 64));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("\xFF", 1);
        QTest::newRow("text") << QByteArray("this is no picture at all");
        QTest::newRow("png header cut") << png.left(20);
        QTest::newRow("png absurd size") << pngHeaderOnly(100000, 100000);
        QTest::newRow("png huge width") << pngHeaderOnly(2000000000u, 1);
        QTest::newRow("png over the pixel limit") << pngHeaderOnly(20000, 20000);
        QTest::newRow("jpeg header cut") << jpeg.left(100);
        QTest::newRow("gif header only") << QByteArray("GIF89a\x10\x00\x10\x00", 10);
        QTest::newRow("bmp header only") << QByteArray("BM\x00\x00\x00\x00", 6);
        // Qt's SVG reader would build and draw 30,000 nested groups recursively.
        QTest::newRow("svg nested 30000 deep")
                << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" + QByteArray("<g>").repeated(30000)
                       + "<rect width='10' height='10'/>" + QByteArray("</g>").repeated(30000) + "</svg>";
    }

    void badInput()
    {
        QFETCH(QByteArray, data);
        QVERIFY(writeFile(file("bad.jpg"), data));
        IMG::Image image;
        image.load(file("bad.jpg"), QSize(256, 256), 0);
        QVERIFY(image.isNull());
        QCOMPARE(image.loadStatus(), IMG::Image::LoadFailed);
        QVERIFY(!image.errorText().isEmpty());
        QCOMPARE(image.dpi(), QSize(0, 0));
        QCOMPARE(image.frameCount(), 1);
        QVERIFY(image.exif().isEmpty());

        IMG::Image fromData;
        QVERIFY(!fromData.loadFromData(data, 0u, 0));
        QVERIFY(!fromData.errorText().isEmpty());
    }

    // No side of a reduced picture goes below one pixel.
    void extremeShapesFitBoxAndBudget_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<uint>("maxPixels");
        QTest::addColumn<QSize>("expected");
        const QByteArray tall = keptInput("image_bytes", "png-1x4000.png");
        const QByteArray wide = keptInput("image_bytes", "png-4000x1.png");
        const QByteArray widest = keptInput("image_bytes", "png-65535x1.png");
        const QByteArray tallJpeg = encode(gradient(1, 4000));
        const QByteArray wideJpeg = encode(gradient(4000, 1));
        QTest::newRow("png 1 x 4000 in a box") << tall << QSize(1, 4000) << QSize(256, 256) << 0u << QSize(1, 256);
        QTest::newRow("png 4000 x 1 in a box") << wide << QSize(4000, 1) << QSize(256, 256) << 0u << QSize(256, 1);
        QTest::newRow("png 65535 x 1 in a box") << widest << QSize(65535, 1) << QSize(256, 256) << 0u << QSize(256, 1);
        QTest::newRow("png 65535 x 1 in a budget") << widest << QSize(65535, 1) << QSize() << 1000u << QSize(1000, 1);
        QTest::newRow("png 1 x 4000 in a budget") << tall << QSize(1, 4000) << QSize() << 1000u << QSize(1, 1000);
        QTest::newRow("png 65535 x 1 at full size") << widest << QSize(65535, 1) << QSize() << 0u << QSize(65535, 1);
        QTest::newRow("jpeg 1 x 4000 in a box") << tallJpeg << QSize(1, 4000) << QSize(256, 256) << 0u << QSize(1, 256);
        QTest::newRow("jpeg 4000 x 1 in a box") << wideJpeg << QSize(4000, 1) << QSize(160, 120) << 0u << QSize(160, 1);
        QTest::newRow("jpeg 4000 x 1 in a budget") << wideJpeg << QSize(4000, 1) << QSize() << 500u << QSize(500, 1);
    }

    void extremeShapesFitBoxAndBudget()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, full);
        QFETCH(QSize, box);
        QFETCH(uint, maxPixels);
        QFETCH(QSize, expected);
        QVERIFY(!data.isEmpty());
        IMG::Image image;
        QVERIFY2(image.loadFromData(data, box, maxPixels, 0), qPrintable(image.errorText()));
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.fullSize(), full);
        QCOMPARE(image.loadStatus(), IMG::Image::LoadOk);
    }

    // A picture without area is damaged, not too large.
    void zeroSizedSvgIsDecodeFailure_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("box");
        const QByteArray kept = keptInput("image_bytes", "svg-zero-size.svg");
        QTest::newRow("kept, full size") << kept << QSize();
        QTest::newRow("kept, in a box") << kept << QSize(256, 256);
        QTest::newRow("zero width") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='40'/>") << QSize();
        QTest::newRow("width nan, height inf")
                << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='nan' height='inf'/>") << QSize();
        // The sides the shape reader refuses, refused by the one guard here too.
        QTest::newRow("width nan, height inf over a view box")
                << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='nan' height='inf' viewBox='0 0 10 10'>"
                              "<rect width='10' height='10'/></svg>") << QSize();
        QTest::newRow("sides of 1e9, in a box")
                << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='1e9' height='1e9' viewBox='0 0 10 10'>"
                              "<rect width='10' height='10'/></svg>") << QSize(256, 256);
    }

    void zeroSizedSvgIsDecodeFailure()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, box);
        QVERIFY(!data.isEmpty());
        IMG::Image image;
        QVERIFY(!image.loadFromData(data, box, 0u, 0));
        QCOMPARE(image.loadStatus(), IMG::Image::LoadFailed);
        QCOMPARE(image.errorText(), QString("image/decodefailed"));
    }

    // Every <use> is drawn (and measured) again for each reference to it: a drawing whose
    // references expand past the budget is refused before Qt draws it, by path and as bytes.
    void svgReferencesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("loads");
        const QByteArray kept = keptInput("image_file", "svg-use-chain-40-levels");
        QTest::newRow("40 levels of two uses, full size") << kept << QSize() << false;
        QTest::newRow("40 levels of two uses, thumbnail") << kept << QSize(96, 64) << false;
        QTest::newRow("a use of its own group")
                << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><g id='a'>"
                              "<rect width='8' height='8'/><use href='#a'/></g></svg>")
                << QSize() << false;
        const QByteArray few = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'><defs>"
                               "<g id='g2'><rect width='1' height='1'/></g>"
                               "<g id='g1'><use xlink:href='#g2'/><use xlink:href='#g2' x='1'/></g>"
                               "<g id='g0'><use xlink:href='#g1'/><use xlink:href='#g1' x='1'/></g>"
                               "</defs><use xlink:href='#g0'/></svg>";
        QTest::newRow("2 levels of two uses") << few << QSize() << true;
    }

    void svgReferencesAreBounded()
    {
        QFETCH(QByteArray, data);
        QFETCH(QSize, box);
        QFETCH(bool, loads);
        QVERIFY(!data.isEmpty());
        QVERIFY(writeFile(file("chain.svg"), data));
        IMG::Image byPath;
        byPath.load(file("chain.svg"), box, 0u, 0);
        IMG::Image bytes;
        bytes.loadFromData(data, box, 0u, 0);
        for (const IMG::Image* image : {&byPath, &bytes}) {
            QCOMPARE(image->isNull(), !loads);
            QCOMPARE(image->loadStatus(), loads ? IMG::Image::LoadOk : IMG::Image::LoadFailed);
            if (!loads)
                QCOMPARE(image->errorText(), QString("image/decodefailed"));
        }
        QCOMPARE(IMG::imageSize(file("chain.svg")).isValid(), loads);
    }

    // Qt's handler opened an <image>'s file itself: a FIFO blocked the load for good. Every
    // reference to a file is refused before Qt reads the drawing, at once.
    void svgImageNamingAFifoIsRefused()
    {
        const QString fifo = file("pipe.png");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QFile plain(file("plain.png"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QVERIFY(gradient(8, 8).save(&plain, "PNG"));
        plain.close();
        for (const QString& target : {fifo, plain.fileName()}) {
            const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                   "width='10' height='10'><image width='10' height='10' xlink:href='"
                                   + QFile::encodeName(target) + "'/></svg>";
            QVERIFY(writeFile(file("refers.svg"), svg));
            // On a thread of its own: a load that blocks on the FIFO never returns.
            auto result = std::make_shared<std::promise<QString>>();
            std::future<QString> done = result->get_future();
            std::thread([result, path = file("refers.svg"), svg] {
                IMG::Image byPath;
                IMG::Image bytes;
                const bool loaded = byPath.load(path, QSize(), 0u, 0) || bytes.loadFromData(svg, 0u, 0);
                result->set_value(loaded ? QString("loaded") : byPath.errorText() + " " + bytes.errorText());
            }).detach();
            if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                std::fprintf(stderr, "FAIL: the drawing naming %s did not load\n", qPrintable(target));
                std::fflush(stderr);
                std::_Exit(1);
            }
            QCOMPARE(done.get(), QString("image/decodefailed image/decodefailed"));
        }
    }

    void sizeLimitRefusesBeforeDecoding()
    {
        // Without a translator the error text is its key.
        IMG::Image png;
        QVERIFY(!png.loadFromData(pngHeaderOnly(20000, 20000), QSize(256, 256), 0, 0));
        QCOMPARE(png.errorText(), QString("image/toolarge"));
        QByteArray jpeg = encode(gradient(16, 16));
        const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
        jpeg[sof + 5] = char(0xEA); // 60000 x 60000
        jpeg[sof + 6] = char(0x60);
        jpeg[sof + 7] = char(0xEA);
        jpeg[sof + 8] = char(0x60);
        IMG::Image big;
        QVERIFY(!big.loadFromData(jpeg, 0u, 0));
        QCOMPARE(big.errorText(), QString("image/toolarge"));
        QCOMPARE(big.fullSize(), QSize(60000, 60000));
    }

    // A refusal says why, on every road: a header stating more than its data holds, a request
    // cancelled before its decode. Without a translator the text is its key.
    // For a user, a refusal names the format, the stated size and what it measured: the data
    // against the least the size needs, the work against a real picture of its stated size and
    // layout. Read with the [image] texts of the English file; the tests around read keys.
    void refusalNamesItsFigures_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("words");
        QTest::newRow("jpeg over a 16 x 16 scan")
            << jpegStating(16384, 16384)
            << "The file states a picture larger than its data can hold. It is a JPEG file stating 16384 x 16384 "
               "pixels. Its picture data is 54 bytes; a picture of that size needs at least 786.4 kB.";
        QTest::newRow("png over 9 bytes of data")
            << pngHeaderOnly(12000, 12000)
            << "The file states a picture larger than its data can hold. It is a PNG file stating 12000 x 12000 "
               "pixels. Its picture data is 9 bytes; a picture of that size needs at least 558.2 kB.";
        // A stream past what its rows can take is not short of data.
        QTest::newRow("png inflating to 4 GiB past its rows")
            << pngInflatingPastItsRows(4096)
            << "Decoding this picture would take far more work than a photo of its size. It is a PNG file stating 64 x "
               "64 pixels.";
        // A drawing refused for a picture it holds says what is wrong with that picture.
        QTest::newRow("svg holding the png inflating past its rows")
            << svgHolding(pngInflatingPastItsRows(4096), "image/png")
            << "Decoding this picture would take far more work than a photo of its size.";
        // The walk stops counting once past the file's allowance: its figure is a least. What it
        // is measured against is the dearest scan script real encoders write for that picture.
        QTest::newRow("refinement scans past the allowance")
            << HostilePictures::manyRefinements(4096, 100)
            << "Decoding this picture would take far more work than a photo of its size. It is a JPEG file stating "
               "4096 x 4096 pixels. Its scans would take at least 1,178 million steps to decode; the costliest scan "
               "script real encoders write for a picture of that size and layout takes 102 million, and at most "
               "1,071 million more are allowed.";
        QTest::newRow("one refinement scan past the allowance")
            << HostilePictures::manyRefinements(4096, 70)
            << "Decoding this picture would take far more work than a photo of its size. It is a JPEG file stating "
               "4096 x 4096 pixels. Its scans would take at least 1,178 million steps to decode; the costliest scan "
               "script real encoders write for a picture of that size and layout takes 102 million, and at most "
               "1,071 million more are allowed.";
        {
            // The dearest real script (each coefficient in four passes, bands split per component,
            // a restart at every MCU) and four scans more of 290 million steps each.
            Options o;
            o.fullChroma = true;
            o.script = dearestRealScript(3);
            o.restartInterval = 1;
            const QByteArray small = HostilePictures::withLastScanRepeated(encode(gradient(64, 48), o),
                                                                           int(o.script.size()) + 4);
            QTest::newRow("the dearest real script and four scans more")
                << HostilePictures::statingPadded(small, 16384, 16384, 3)
                << "Decoding this picture would take far more work than a photo of its size. It is a JPEG file "
                   "stating 16384 x 16384 pixels. Its scans would take at least 6,040 million steps to decode; the "
                   "costliest scan script real encoders write for a picture of that size and layout takes 4,882 "
                   "million, and at most 1,071 million more are allowed.";
        }
        QTest::newRow("cancelled: the reason alone")
            << encode(gradient(40, 30)) << "The picture was not read: its reading was stopped.";
    }
    void refusalNamesItsFigures()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, words);
        TestSupport::ImageTexts translator;
        QVERIFY(translator.load());
        QVERIFY(translator.texts.contains(QStringLiteral("image/statedsize")));
        QCoreApplication::installTranslator(&translator);
        std::atomic<bool> cancel{words.contains(QLatin1String("stopped"))};
        const IMG::DecodeControl::Scope scope(&cancel);
        QVERIFY(writeFile(file("figures.img"), data));
        IMG::Image image;
        const bool loaded = image.load(file("figures.img"), QSize(), 0);
        const QString said = image.refusalText();
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(!loaded);
        QCOMPARE(said, words);
    }

    void refusalSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("reason");
        QTest::newRow("png 12000 x 12000 over 9 bytes of data") << pngHeaderOnly(12000, 12000) << false
                                                                << "image/datashort";
        QTest::newRow("bmp 12000 x 12000 over 12 bytes")
            << TestSupport::topDownBmp(12000, 12000, false) + QByteArray(12, '\0') << false << "image/datashort";
        QTest::newRow("whole png of a cancelled request") << encodeWithQt(gradient(40, 30), "PNG") << true
                                                          << "image/cancelled";
        QTest::newRow("whole jpeg of a cancelled request") << encode(gradient(40, 30)) << true << "image/cancelled";
    }
    void refusalSaysWhy()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, cancelled);
        QFETCH(QString, reason);
        QVERIFY(writeFile(file("refused.img"), data));
        std::atomic<bool> cancel{cancelled};
        const IMG::DecodeControl::Scope scope(&cancel);
        IMG::Image fromFile;
        QVERIFY(!fromFile.load(file("refused.img"), QSize(), 0));
        QCOMPARE(fromFile.errorText(), reason);
        IMG::Image fromData;
        QVERIFY(!fromData.loadFromData(data, 0u, 0));
        QCOMPARE(fromData.errorText(), reason);
        QString why;
        QVERIFY(!IMG::Image::openAccepted(file("refused.img"), &why));
        QCOMPARE(why, reason);
        // The same file of a request going on opens.
        cancel = false;
        IMG::Image again;
        QCOMPARE(again.load(file("refused.img"), QSize(), 0), cancelled);
    }

    // A header whose data cannot hold the picture it states is refused before the picture is
    // allocated: the kept BMP of 39 bytes states a gigabyte. The whole files load.
    void headerOverTooLittleDataIsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("refused");
        const QByteArray kept = keptInput("image_bytes", "top-down-bmp-at-the-pixel-limit");
        QCOMPARE(kept.size(), 39);
        QTest::newRow("kept top-down bmp at the pixel limit") << kept << true;
        QTest::newRow("bmp 4000 x 4000 over 12 bytes")
            << TestSupport::topDownBmp(4000, 4000, false) + QByteArray(12, '\0') << true;
        const QByteArray bmp = TestSupport::topDownBmp(16, 12);
        QTest::newRow("bmp without its last row") << bmp.left(bmp.size() - 48) << true;
        QTest::newRow("bmp whole") << bmp << false;
        QTest::newRow("rle bmp 16000 x 16000 ending at once") << rleBmp(16000) << true;
        QTest::newRow("png 8000 x 8000 over 9 bytes of data") << pngHeaderOnly(8000, 8000) << true;
        // A decode of no more than a real photo's cost opens whatever its data; past that a
        // Huffman scan spends a bit a block at least.
        QTest::newRow("jpeg 8000 x 8000 over a 16 x 16 scan") << jpegStating(8000, 8000) << false;
        QTest::newRow("jpeg 16384 x 16384 over a 16 x 16 scan") << jpegStating(16384, 16384) << true;
        QTest::newRow("jpeg 64 x 64 over a 16 x 16 scan") << jpegStating(64, 64) << false;
        // An LZW code stands for 4,096 pixels at most, and a screen no frame covers holds no data.
        QTest::newRow("gif 16383 x 16383 frame of one code") << keptInput("image_file", "gif-16383-frame-of-one-code")
                                                              << true;
        QTest::newRow("gif 16383 x 16383 screen over one pixel")
            << keptInput("image_file", "gif-16383-screen-over-one-pixel") << true;
        // The screen is allocated whatever the frames: two pixels at its corners span it, and a
        // frame of no area holds nothing.
        QTest::newRow("gif 16383 x 16383 frames at far corners")
            << keptInput("image_file", "gif-16383-frames-at-far-corners") << true;
        QTest::newRow("gif 16383 x 16383 frame of no area") << keptInput("image_file", "gif-16383-frame-of-no-area")
                                                             << true;
        // A frame costs what it covers of its screen, only that part decoded: a 65535 square
        // over a 64 x 64 screen needs the codes of its rows on the screen, not of its own area.
        const QByteArray farFrame = farGif(QSize(64, 64), 64);
        QTest::newRow("gif 64 x 64 under a 65535 square frame coded for its rows on it") << farFrame << false;
        QTest::newRow("gif 4096 x 4096 frame coded for 1000 pixels") << farGif(QSize(4096, 4096), 0, 1000) << true;
        QTest::newRow("svg holding the gif under a 65535 square frame") << svgHolding(farFrame, "image/gif") << false;
        // An animation is decoded into its canvas, whatever the size of its frames.
        QTest::newRow("webp canvas 16384 x 16384 over one pixel")
            << keptInput("image_file", "webp-canvas-16384-over-one-pixel") << true;
        QTest::newRow("webp whole") << encodeWithQt(gradient(40, 30), "WEBP") << false;
        QTest::newRow("svg holding the webp canvas over one pixel")
            << svgHolding(keptInput("image_file", "webp-canvas-16384-over-one-pixel"), "image/webp") << true;
        QVERIFY(writeAnimatedGif(file("whole.gif"), 3));
        const QByteArray gif = readBack(file("whole.gif"));
        QTest::newRow("gif whole") << gif << false;
        // Rasters inside a drawing are held to the bound of a file of their format.
        QTest::newRow("svg holding the kept bmp") << keptInput("image_file", "svg-data-bmp-at-the-pixel-limit") << true;
        QTest::newRow("svg holding four of the kept bmp")
            << svgHolding(kept, "image/bmp").replace("</svg>", QByteArray("<image width='10' height='10' xlink:href='data:"
                                                                          "image/bmp;base64," + kept.toBase64() + "'/>").repeated(3) + "</svg>")
            << true;
        // Data past the last row is inflated to its end by Qt's handler: 4 GiB behind 64 rows.
        const QByteArray pastRows = pngInflatingPastItsRows(4096);
        QTest::newRow("png 64 x 64 inflating to 4 GiB past its rows") << pastRows << true;
        QTest::newRow("svg holding the png inflating past its rows") << svgHolding(pastRows, "image/png") << true;
        // Within what a stream of its rows can take, 4 GiB after flat rows: the reader stops after
        // the last row; Qt's handler inside a drawing would not.
        const QByteArray flatPastRows = pngInflatingPastItsRows(4000, 2048, true);
        QTest::newRow("png 2048 x 2048 of flat rows inflating to 4 GiB after them") << flatPastRows << false;
        QTest::newRow("svg holding the png of flat rows inflating to 4 GiB after them")
            << svgHolding(flatPastRows, "image/png") << true;
        QTest::newRow("svg holding a png 8000 x 8000 over 9 bytes") << svgHolding(pngHeaderOnly(8000, 8000), "image/png")
                                                                   << true;
        QTest::newRow("svg holding a jpeg 16384 x 16384 over a 16 x 16 scan")
            << svgHolding(jpegStating(16384, 16384), "image/jpeg") << true;
        QTest::newRow("svg holding the gif of one code")
            << svgHolding(keptInput("image_file", "gif-16383-frame-of-one-code"), "image/gif") << true;
        QTest::newRow("svg holding a whole bmp") << svgHolding(bmp, "image/bmp") << false;
        QTest::newRow("svg holding a whole gif") << svgHolding(gif, "image/gif") << false;
        QTest::newRow("svg holding a whole png") << svgHolding(encodeWithQt(gradient(40, 30), "PNG"), "image/png")
                                                << false;
        QTest::newRow("svg holding a whole interlaced png") << svgHolding(pngWritten([] {
            PngLayout s;
            s.interlaced = true;
            s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
            return s;
        }()), "image/png") << false;
        QTest::newRow("svg holding a whole jpeg") << svgHolding(jpegStating(16, 16), "image/jpeg") << false;
        // Arithmetic coding has no least cost a block (its floor rows are in floorOfEachCoding):
        // a picture within a real photo's work opens whatever its data.
        HostilePictures::JpegCoding arithmetic;
        arithmetic.arithmetic = true;
        HostilePictures::JpegCoding progressiveArithmetic = arithmetic;
        progressiveArithmetic.progressive = true;
        arithmetic.grey = true;
        QTest::newRow("arithmetic grey jpeg 9000 x 8000 over a 16 x 16 scan")
            << HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16), arithmetic), 9000, 8000)
            << false;
        arithmetic.grey = false;
        // Its work is held to that of a real picture of its stated size and layout: the default
        // progression opens, whatever its data (the reader's tests walk it), thirty scans more do not.
        QTest::newRow("progressive arithmetic jpeg 16384 x 16384 over a 16 x 16 picture of 40 scans")
            << HostilePictures::withLastScanRepeated(
                   HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16), progressiveArithmetic),
                                            16384, 16384),
                   40)
            << true;
        QTest::newRow("arithmetic jpeg whole") << HostilePictures::jpeg(HostilePictures::pattern(64, 48), arithmetic)
                                               << false;
        QTest::newRow("progressive arithmetic jpeg whole")
            << HostilePictures::jpeg(HostilePictures::pattern(64, 48), progressiveArithmetic) << false;
        // A refinement scan costs its decisions, whatever its bytes; comments fill no picture.
        QTest::newRow("arithmetic jpeg 4096 x 4096 of 100 refinement scans") << HostilePictures::manyRefinements(4096, 100)
                                                                           << true;
        QTest::newRow("jpeg 16384 x 16384 over a 16 x 16 scan after 800 KB of comments")
            << HostilePictures::withComments(jpegStating(16384, 16384), 800 << 10) << true;
        // Each scan costs a pass over its blocks, whatever it codes: real files have a few dozen.
        const QByteArray manyScans = HostilePictures::manyScans(2048, 20000);
        QTest::newRow("progressive jpeg 2048 x 2048 of 20000 scans") << manyScans << true;
        HostilePictures::JpegCoding progressive;
        progressive.progressive = true;
        QTest::newRow("progressive jpeg whole") << HostilePictures::jpeg(HostilePictures::pattern(640, 480), progressive)
                                                << false;
        // Segments are read by their lengths, up to a ceiling no real file comes near.
        const QByteArray comments = HostilePictures::afterSegments(70000, 0xFE);
        QTest::newRow("jpeg 8 x 8 after 70000 comments") << comments << true;
        QTest::newRow("jpeg 8 x 8 after 60000 APP1 segments") << HostilePictures::afterSegments(60000, 0xE1) << true;
        QTest::newRow("jpeg 8 x 8 after 60000 APP2 segments") << HostilePictures::afterSegments(60000, 0xE2) << true;
        QTest::newRow("jpeg 8 x 8 after 4000 APP2 segments") << HostilePictures::afterSegments(4000, 0xE2) << false;
        // TIFF compressions without a least of their own are held to deflate's best ratio.
        QTest::newRow("lzma tiff 8000 x 8000 over 16 bytes") << tiffStrip(8000, 8000, 34925, QByteArray(16, '\x5d')) << true;
        QTest::newRow("zstd tiff 8000 x 8000 over 16 bytes") << tiffStrip(8000, 8000, 50000, QByteArray(16, '\x28')) << true;
        QTest::newRow("tiff of compression 65000 8000 x 8000 over 16 bytes")
            << tiffStrip(8000, 8000, 65000, QByteArray(16, '\0')) << true;
        // A flat picture packs past that ratio, but one that costs no more than a real photo opens
        // whatever its data: a real LZMA file of one colour.
        QTest::newRow("lzma tiff 4096 x 4096 rgba of one colour")
            << HostilePictures::tiff(file("flat.tif"), 4096, 4096, 4, COMPRESSION_LZMA, false) << false;
        // Only the strips count, each extent once, not bytes after them; JPEG-coded strips are
        // walked as JPEGs.
        QVERIFY(TIFFIsCODECConfigured(COMPRESSION_LZMA) && TIFFIsCODECConfigured(COMPRESSION_ZSTD));
        QTest::newRow("lzma tiff 16384 x 16384 rgba of one flat strip named 1024 times and a 1 MiB tail")
            << tiffOfFlatStrips(file("strip.tif"), COMPRESSION_LZMA, 1 << 20, true) << true;
        QTest::newRow("zstd tiff 16384 x 16384 rgba of one flat strip named 1024 times and a 1 MiB tail")
            << tiffOfFlatStrips(file("strip.tif"), COMPRESSION_ZSTD, 1 << 20, true) << true;
        QTest::newRow("tiff 16384 x 16384 of arithmetic jpeg strips of 40 scans") << tiffOfArithmeticScanStrips(40)
                                                                                  << true;
        // JPEG-coded tiles are each walked with their own tables, and a strip named again is
        // decoded again: each JPEG's scans in one-block restart intervals cost their band a block.
        QTest::newRow("jpeg tiff 4096 x 4096 of 256 tiles, each a costly jpeg with its own tables")
            << tiffOfJpegSegments(HostilePictures::zeroFilledRestarts(256, 256, 95, false), 256, false) << true;
        const QByteArray restartStrip = HostilePictures::zeroFilledRestarts(4096, 256, 70, true);
        QTest::newRow("jpeg tiff 4096 x 4096 of 16 strips naming one costly jpeg")
            << tiffOfJpegSegments(restartStrip, 16, true) << true;
        QTest::newRow("jpeg tiff 4096 x 256 of that jpeg once") << tiffOfJpegSegments(restartStrip, 1, false) << false;
        QTest::newRow("huffman progressive jpeg 8192 x 8192 of 30 first AC scans in one-block restart intervals")
            << HostilePictures::zeroFilledRestarts(8192, 8192, 30, false) << true;
        QTest::newRow("jpeg tiff 256 x 256 of shared tables whole")
            << HostilePictures::tiff(file("jpeg.tif"), 256, 256, 3, COMPRESSION_JPEG, true, 8, 16) << false;
        QTest::newRow("lzma tiff 256 x 256 rgba whole")
            << HostilePictures::tiff(file("busy.tif"), 256, 256, 4, COMPRESSION_LZMA, true) << false;
        // So does a flat WebP, whose lossless frame codes a whole canvas in a few dozen bytes.
        QTest::newRow("webp 1000 x 1000 of one colour") << encodeWithQt(solid(1000, 1000, qRgb(250, 250, 250)), "WEBP")
                                                        << false;
        QTest::newRow("webp 4096 x 4096 of one colour") << encodeWithQt(solid(4096, 4096, qRgb(250, 250, 250)), "WEBP")
                                                        << false;
        QTest::newRow("svg holding the jpeg of 20000 scans") << svgHolding(manyScans, "image/jpeg") << true;
        QTest::newRow("svg holding the jpeg after 70000 comments") << svgHolding(comments, "image/jpeg") << true;
        // The guard of every reader of drawings decides, the shape reader's as this one's.
        QTest::newRow("svg of view box 0 0 nan inf")
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 nan inf'><rect width='4' height='4'/></svg>")
            << true;
    }
    void headerOverTooLittleDataIsRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, refused);
        QVERIFY(!data.isEmpty());
        QVERIFY(writeFile(file("stated.img"), data));
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        // Every road answers in well under the seconds a decode past the bounds takes: the
        // picture, its bytes, its size, the frames' device.
        QElapsedTimer clock;
        clock.start();
        IMG::Image fromFile;
        const bool fileLoaded = fromFile.load(file("stated.img"), QSize(), 0);
        IMG::Image fromData;
        const bool dataLoaded = fromData.loadFromData(data, 0u, 0);
        IMG::imageSize(file("stated.img"));
        IMG::imageSizeOfData(data);
        const bool accepted = IMG::Image::openAccepted(file("stated.img")) != nullptr;
        // A file that opens is decoded, at whatever pace the machine has; a refusal is not.
        if (refused)
            QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (refused && measured)
            QVERIFY2(TestSupport::peakMemory() - before < (qint64(64) << 20),
                     qPrintable(QString::number(TestSupport::peakMemory() - before)));
        QCOMPARE(accepted, !refused);
        QVERIFY2(fileLoaded == !refused, qPrintable(fromFile.errorText()));
        QVERIFY2(dataLoaded == !refused, qPrintable(fromData.errorText()));
        if (refused) {
            // A refusal says why: its data, its cost, or a header that cannot be decoded.
            const QStringList refusals = {"image/decodefailed", "image/datashort", "image/toocostly"};
            QVERIFY2(refusals.contains(fromFile.errorText()), qPrintable(fromFile.errorText()));
            QCOMPARE(fromData.errorText(), fromFile.errorText());
            QVERIFY(fromData.isNull());
        } else {
            QVERIFY(!fromData.isNull());
        }
    }

    // libwebp decodes on the reader's road, into what Qt's plug-in gave: RGB32 or ARGB32 pixels,
    // an animation's first frame on its transparent canvas and its frame count.
    void webpReadAsQtsPluginReadsIt_data()
    {
        QTest::addColumn<QByteArray>("data");
        QImage noisy(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 37) & 255, (y * 91) & 255, (x * y) & 255));
        QTest::newRow("lossy") << encodeWithQt(noisy, "WEBP");
        QImage alpha = noisy.convertToFormat(QImage::Format_ARGB32);
        alpha.fill(qRgba(200, 100, 50, 128));
        QTest::newRow("with alpha") << encodeWithQt(alpha, "WEBP");
        QTest::newRow("animated") << animatedWebp(64, 48, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)});
    }
    void webpReadAsQtsPluginReadsIt()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!data.isEmpty());
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer, "webp");
        const QImage expected = reader.read();
        QVERIFY(!expected.isNull());
        const IMG::Image image(data);
        QCOMPARE(image.format, QString("webp"));
        QCOMPARE(image.image().format(), expected.format());
        if (reader.imageCount() > 1) {
            // Qt's plug-in leaves the canvas past the first frame as it was allocated; here it is
            // transparent.
            const QImage& got = image.image();
            const QRect square(8, 8, got.width() / 2 - 8, got.height() / 2 - 8);
            for (int y = 0; y < got.height(); ++y) {
                for (int x = 0; x < got.width(); ++x) {
                    if (square.contains(x, y))
                        QCOMPARE(got.pixel(x, y), expected.pixel(x, y));
                    else
                        QCOMPARE(qAlpha(got.pixel(x, y)), 0);
                }
            }
        } else {
            QCOMPARE(image.image(), expected);
        }
        QCOMPARE(image.frameCount(), reader.imageCount());
        QCOMPARE(image.fullSize(), expected.size());
    }

    // A lossless frame of single-symbol codes spends no bit on a pixel: a flat lossless WebP
    // opens whatever its size and its data, padded with junk or not, past a real photo's decode
    // too.
    void flatLosslessWebpOpens_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("junk");
        QTest::newRow("8200 x 8200") << 8200 << 0;
        QTest::newRow("8200 x 8200 padded with 300 KB of junk") << 8200 << 300 * 1024;
        QTest::newRow("4096 x 4096") << 4096 << 0;
    }
    void flatLosslessWebpOpens()
    {
        QFETCH(int, side);
        QFETCH(int, junk);
        const QByteArray data = flatLosslessWebp(side, side, qRgb(20, 140, 220), junk);
        QVERIFY(data.size() < 100 + junk);
        QVERIFY(writeFile(file("flat.webp"), data));
        IMG::Image image;
        QVERIFY2(image.load(file("flat.webp"), QSize(), 0), qPrintable(image.errorText()));
        QCOMPARE(image.fullSize(), QSize(side, side));
        QCOMPARE(image.image().pixel(side - 1, side / 2), qRgb(20, 140, 220));
    }

    // A real encoder's flat animation on a canvas within a real photo opens whatever its data:
    // its first frame on its canvas, and its frame count.
    void flatWebpAnimationOpens()
    {
        const QByteArray data = animatedWebp(4096, 4096, {qRgb(250, 250, 250), qRgb(0, 0, 255), qRgb(0, 255, 0)});
        QVERIFY(!data.isEmpty());
        QVERIFY(data.size() < 4096 * 4096 * 4 / 1032);
        QVERIFY(writeFile(file("flat-animation.webp"), data));
        IMG::Image image;
        QVERIFY2(image.load(file("flat-animation.webp"), QSize(), 0), qPrintable(image.errorText()));
        QCOMPARE(image.image().size(), QSize(4096, 4096));
        QCOMPARE(image.frameCount(), 3);
        QCOMPARE(image.image().pixel(100, 100), qRgb(250, 250, 250));
        QCOMPARE(qAlpha(image.image().pixel(4000, 4000)), 0);
    }

    // A noisy photo's lossless WebP of tens of megabytes opens in the time its decode takes.
    void largeLosslessWebpOpensInTime()
    {
        QImage noisy(4096, 4096, QImage::Format_RGB32);
        quint32 s = 1;
        for (int y = 0; y < noisy.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
            for (int x = 0; x < noisy.width(); ++x) {
                s = s * 1664525u + 1013904223u;
                line[x] = 0xff000000u | (s >> 8);
            }
        }
        const QByteArray data = losslessWebp(noisy);
        QVERIFY(data.size() > (40 << 20));
        QVERIFY(writeFile(file("noisy-lossless.webp"), data));
        QElapsedTimer clock;
        clock.start();
        IMG::Image image;
        QVERIFY2(image.load(file("noisy-lossless.webp"), QSize(), 0), qPrintable(image.errorText()));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(image.image().pixel(4095, 4095), noisy.pixel(4095, 4095));
        QCOMPARE(image.image().pixel(17, 2000), noisy.pixel(17, 2000));
    }

    // A request cancelled before or while its WebP decodes gets no picture, and says why.
    void cancelStopsWebpDecode()
    {
        QImage noisy(1024, 1024, QImage::Format_RGB32);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 37 + y) & 255, (y * 91) & 255, (x * y) & 255));
        QVERIFY(writeFile(file("noisy.webp"), encodeWithQt(noisy, "WEBP")));
        std::atomic<bool> cancel{true};
        IMG::DecodeControl::Scope scope(&cancel);
        IMG::Image image;
        QVERIFY(!image.load(file("noisy.webp"), QSize(), 0));
        QVERIFY(image.isNull());
        QCOMPARE(image.errorText(), QString("image/cancelled"));
        QCOMPARE(QByteArray(IMG::DecodeControl::stopReason()), QByteArray("image/cancelled"));
        // The same file opens for a request that goes on.
        cancel = false;
        QVERIFY2(image.load(file("noisy.webp"), QSize(), 0), qPrintable(image.errorText()));
        QCOMPARE(image.image().size(), QSize(1024, 1024));
    }

    // A still WebP wanted smaller comes out of libwebp's own scaling, its full size kept.
    void webpScaledAsItDecodes()
    {
        const QByteArray data = flatLosslessWebp(4000, 2000, qRgb(20, 140, 220), 0);
        QVERIFY(writeFile(file("wide.webp"), data));
        IMG::Image image;
        QVERIFY2(image.load(file("wide.webp"), QSize(400, 400), 0), qPrintable(image.errorText()));
        QCOMPARE(image.image().size(), QSize(400, 200));
        QCOMPARE(image.fullSize(), QSize(4000, 2000));
        QCOMPARE(image.image().pixel(200, 100), qRgb(20, 140, 220));
    }

    // Only the formats of the format table are decoded, told by their content whatever the name:
    // Qt's other plug-ins read more (MNG, icons, PNM, XPM...), and the MNG one decodes a canvas
    // of the size its header states, with no size option to check it by.
    void onlyFormatsOfTheTableAreDecoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        const QByteArray mng = keptInput("image_file", "mng-23000-stated-in-109-bytes");
        QCOMPARE(mng.size(), 109);
        QTest::newRow("mng stating 23000 x 23000 as .mng") << "hostile.mng" << mng;
        QTest::newRow("mng stating 23000 x 23000 as .png") << "hostile.png" << mng;
        QTest::newRow("mng stating 23000 x 23000 as .gif") << "hostile.gif" << mng;
        QTest::newRow("ppm 9000 x 9000 over 12 pixels") << "a.ppm" << "P6\n9000 9000\n255\n" + QByteArray(36, 'x');
        QTest::newRow("ppm whole") << "a.ppm" << "P6\n4 3\n255\n" + QByteArray(36, 'x');
        QTest::newRow("ascii pbm 4000 x 4000 header") << "a.pbm" << QByteArray("P1\n4000 4000\n0 1 0 1\n");
        QTest::newRow("xpm whole")
            << "a.xpm"
            << QByteArray("/* XPM */\nstatic char *x[] = {\n\"4 2 1 1\",\n\"a c #ff0000\",\n\"aaaa\",\n\"aaaa\"};\n");
        QTest::newRow("xbm 8000 x 8000 header")
            << "a.xbm" << QByteArray("#define x_width 8000\n#define x_height 8000\nstatic char x_bits[] = {0x0f};\n");
        QTest::newRow("icon whole named .png") << "icon.png" << encodeWithQt(gradient(16, 16), "ICO");
    }
    void onlyFormatsOfTheTableAreDecoded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QVERIFY(!data.isEmpty());
        QVERIFY(writeFile(file(name), data));
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        IMG::Image fromFile;
        QVERIFY(!fromFile.load(file(name), QSize(), 0));
        IMG::Image fromData;
        QVERIFY(!fromData.loadFromData(data, 0u, 0));
        const QSize size = IMG::imageSize(file(name));
        if (measured)
            QVERIFY2(TestSupport::peakMemory() - before < (qint64(64) << 20),
                     qPrintable(QString::number(TestSupport::peakMemory() - before)));
        QCOMPARE(fromFile.errorText(), QString("image/unknownformat"));
        QCOMPARE(fromData.errorText(), QString("image/unknownformat"));
        QVERIFY(fromFile.format.isEmpty());
        QVERIFY(fromData.isNull());
        QVERIFY(!size.isValid());
    }

    // Each coding is held to the least its own encoder spends on a flat picture at its best, and
    // a coding without such a least (lossless WebP, arithmetic JPEG) to nothing: the flattest
    // files of real encoders past a real photo are stated and accepted as they are, and data
    // short of a coding's least is still refused. The bound and the size are asked directly
    // (decoding the largest would take gigabytes); a moderate one is decoded scaled down.
    void floorOfEachCoding_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<bool>("decode");
        const QByteArray webp12000 = keptInput("image_file", "webp-lossless-flat-12000");
        QCOMPARE(webp12000.size(), 38);
        QTest::newRow("lossless webp 12000 x 12000 by cwebp")
            << QByteArray("webp") << webp12000 << QSize(12000, 12000) << true << true;
        QTest::newRow("lossless webp 16383 x 16383 by cwebp")
            << QByteArray("webp") << keptInput("image_file", "webp-lossless-flat-16383") << QSize(16383, 16383) << true
            << false;
        QTest::newRow("arithmetic jpeg 30000 x 6000 by cjpeg")
            << QByteArray("jpeg") << keptInput("image_file", "jpeg-arithmetic-flat-30000x6000") << QSize(30000, 6000)
            << true << true;
        QTest::newRow("arithmetic progressive jpeg 16384 x 16384 by cjpeg")
            << QByteArray("jpeg") << keptInput("image_file", "jpeg-arithmetic-progressive-flat-16384")
            << QSize(16384, 16384) << true << false;
        QVERIFY(TIFFIsCODECConfigured(COMPRESSION_LZMA) && TIFFIsCODECConfigured(COMPRESSION_ZSTD));
        // ZSTD spends 4 bytes on 128 KiB of one byte; libtiff at level 22 packs 540 MB into about 17 KB.
        QTest::newRow("zstd tiff 30000 x 6000 rgb by libtiff at level 22")
            << QByteArray("tiff") << flatTiffAtBest(file("zstd.tif"), 30000, 6000, 3, COMPRESSION_ZSTD, 6000)
            << QSize(30000, 6000) << true << false;
        QTest::newRow("zstd tiff 30000 x 6000 rgb by libtiff in strips of 64 rows")
            << QByteArray("tiff") << flatTiffAtBest(file("zstd.tif"), 30000, 6000, 3, COMPRESSION_ZSTD, 64)
            << QSize(30000, 6000) << true << false;
        QTest::newRow("zstd tiff 16384 x 16384 rgba of one flat strip named 1024 times")
            << QByteArray("tiff") << tiffOfFlatStrips(file("strip.tif"), COMPRESSION_ZSTD, 0, true)
            << QSize(16384, 16384) << false << false;
        QTest::newRow("zstd tiff 12000 x 12000 over 16 bytes")
            << QByteArray("tiff") << tiffStrip(12000, 12000, 50000, QByteArray(16, '\x28')) << QSize(12000, 12000)
            << false << false;
        // LZMA spends at least 0.3 bits on a match of 273 bytes.
        QTest::newRow("lzma tiff 9000 x 8000 grey by libtiff at preset 9")
            << QByteArray("tiff") << flatTiffAtBest(file("lzma.tif"), 9000, 8000, 1, COMPRESSION_LZMA, 8000)
            << QSize(9000, 8000) << true << true;
        QTest::newRow("lzma tiff 16384 x 16384 rgba of one flat strip named 1024 times")
            << QByteArray("tiff") << tiffOfFlatStrips(file("strip.tif"), COMPRESSION_LZMA, 0, true)
            << QSize(16384, 16384) << false << false;
        // Deflate spends 2 bits on a match of 258 bytes.
        QTest::newRow("deflated tiff 9000 x 8000 grey by libtiff at level 9")
            << QByteArray("tiff") << flatTiffAtBest(file("zip.tif"), 9000, 8000, 1, COMPRESSION_ADOBE_DEFLATE, 8000)
            << QSize(9000, 8000) << true << false;
        QTest::newRow("deflated tiff 9000 x 8000 over 8 bytes")
            << QByteArray("tiff") << tiffStrip(9000, 8000, 8, QByteArray::fromHex("789c030000000001"))
            << QSize(9000, 8000) << false << false;
    }
    void floorOfEachCoding()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QFETCH(bool, fits);
        QFETCH(bool, decode);
        QVERIFY(!data.isEmpty());
        QVERIFY(writeFile(file("flat.img"), data));
        QCOMPARE(IMG::imageSize(file("flat.img")), size);
        QFile f(file("flat.img"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(IMG::statedSize(&f, format), size);
        const char* why = IMG::pixelDataRefusal(&f, format, size);
        QCOMPARE(why == nullptr, fits);
        if (!fits) {
            QCOMPARE(QByteArray(why), QByteArray("image/datashort"));
            IMG::Image image;
            QVERIFY(!image.load(file("flat.img"), QSize(256, 256), 0));
            QCOMPARE(image.errorText(), QString("image/datashort"));
        }
        if (decode) {
            IMG::Image image;
            QVERIFY2(image.load(file("flat.img"), QSize(256, 256), 0), qPrintable(image.errorText()));
            QCOMPARE(image.fullSize(), size);
            const QColor centre = image.image().pixelColor(image.image().width() / 2, image.image().height() / 2);
            const QColor expected = format == "tiff" ? QColor(200, 200, 200) : QColor(20, 140, 220);
            QVERIFY2(qAbs(centre.red() - expected.red()) < 4 && qAbs(centre.green() - expected.green()) < 4
                         && qAbs(centre.blue() - expected.blue()) < 4,
                     qPrintable(centre.name()));
        }
    }

    // The bound asked directly: a TGA is read by its name only (by content its header passes for
    // a cursor's), and a TIFF's reader allocates nothing it touches before its strips fail.
    void dataBoundAskedDirectly_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("fits");
        QTest::newRow("tga 4000 x 4000 over 12 pixels") << QByteArray("tga") << tga(4000, 4000, QByteArray(36, 'x')) << false;
        QTest::newRow("tga whole") << QByteArray("tga") << tga(4, 3, QByteArray(36, 'x')) << true;
        QTest::newRow("tga one pixel short") << QByteArray("tga") << tga(4, 3, QByteArray(33, 'x')) << false;
        QTest::newRow("tiff 8000 x 8000 over 16 bytes") << QByteArray("tiff") << tiffStrip(8000, 8000, 1, QByteArray(16, '\0')) << false;
        QTest::newRow("deflated tiff 8000 x 8000 over 8 bytes")
            << QByteArray("tiff") << tiffStrip(8000, 8000, 8, QByteArray::fromHex("789c030000000001")) << false;
        // Past a real photo's decode.
        QTest::newRow("lzma tiff 12000 x 12000 over 16 bytes")
            << QByteArray("tiff") << tiffStrip(12000, 12000, 34925, QByteArray(16, '\x5d')) << false;
        QTest::newRow("tiff of compression 65000 12000 x 12000 over 16 bytes")
            << QByteArray("tiff") << tiffStrip(12000, 12000, 65000, QByteArray(16, '\0')) << false;
        QTest::newRow("tiff whole") << QByteArray("tiff") << tiffStrip(4, 3, 1, QByteArray(12, '\x80')) << true;
        QTest::newRow("tiff by Qt") << QByteArray("tiff") << encodeWithQt(gradient(40, 30), "TIFF") << true;
        QTest::newRow("gif 64 x 64 under a 65535 square frame coded for its rows on it")
            << QByteArray("gif") << farGif(QSize(64, 64), 64) << true;
        QTest::newRow("gif 4096 x 4096 frame coded for 1000 pixels")
            << QByteArray("gif") << farGif(QSize(4096, 4096), 0, 1000) << false;
    }
    void dataBoundAskedDirectly()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, fits);
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer, format);
        const QSize size = reader.size();
        QVERIFY(size.isValid());
        QCOMPARE(IMG::pixelDataFits(&buffer, format, size), fits);
        if (fits)
            QCOMPARE(reader.read().size(), size);
    }

    void missingFile()
    {
        IMG::Image image(file("does-not-exist.png"));
        QVERIFY(image.isNull());
        QVERIFY(image.format.isEmpty());
        QVERIFY(!image.errorText().isEmpty());
        QVERIFY(!IMG::imageSize(file("does-not-exist.png")).isValid());

        IMG::Image folder(m_dir.path());
        QVERIFY(folder.isNull());
        QVERIFY(!folder.errorText().isEmpty());
    }

    void truncatedJpegIsPartialNotGood_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        const QByteArray data = encode(gradient(512, 512));
        QTest::newRow("half") << data.left(data.size() / 2) << "image/truncated";
        QTest::newRow("marker inside the scan") << DamagedJpeg::markerInScan(data) << "image/damaged";
        QTest::newRow("fatal error after the picture was allocated") << DamagedJpeg::fatalAfterPicture(data)
                                                                      << "image/damaged";
    }

    void truncatedJpegIsPartialNotGood()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        QVERIFY(writeFile(file("half.jpg"), data));
        IMG::Image image(file("half.jpg"));
        QCOMPARE(image.loadStatus(), IMG::Image::LoadPartial);
        QCOMPARE(image.errorText(), QCoreApplication::translate("IMG::Image", reason.toLatin1().constData()));
        QCOMPARE(image.size(), QSize(512, 512));

        QVERIFY(writeFile(file("whole.jpg"), encode(gradient(512, 512))));
        QCOMPARE(IMG::Image(file("whole.jpg")).loadStatus(), IMG::Image::LoadOk);
    }

    void metadataReadFromBytesThatAreNoPicture()
    {
        // A JPEG whose scan is missing: the header and Exif block survive, the picture does not.
        QByteArray data = jpegWithOrientation(64, 64, 3);
        const int sos = data.indexOf(QByteArray("\xFF\xDA", 2));
        QVERIFY(sos > 0);
        data.truncate(data.indexOf(QByteArray("\xFF\xDB", 2)));
        IMG::Image image;
        QVERIFY(!image.loadFromData(data, 0u, 0));
        QCOMPARE(image.exif().value(22).toInt(), 3);
    }

    void copiesShareNothingVisible()
    {
        IMG::Image a;
        QVERIFY(a.loadFromData(jpegWithOrientation(40, 30, 1), 0u, 0));
        IMG::Image b = a;
        IMG::Exif e = b.exif();
        QVERIFY(e.setValue(0, QStringLiteral("Maker")));
        b.setExif(e);
        QCOMPARE(b.exif().displayText(0), QString("Maker"));
        QVERIFY(!a.exif().hasEntry(0));
    }

    void routesPlugIn()
    {
        IMG::routes().decodeRaw = fakeRaw;
        IMG::routes().readProjectImage = fakeProject;
        QVERIFY(writeFile(file("x.dng"), "raw"));
        IMG::Image raw;
        QVERIFY(raw.load(file("x.dng"), QSize(300, 300), 0));
        QCOMPARE(raw.sourceType(), int(IMG::Image::SourceRawEngine));
        QCOMPARE(raw.format, QString("raw.general"));
        QCOMPARE(raw.fullSize(), QSize(600, 400));
        QCOMPARE(raw.size(), QSize(300, 200));

        IMG::Image project;
        QVERIFY(project.load(file("good.DMXPRJ"), QSize(), 0));
        QCOMPARE(project.sourceType(), int(IMG::Image::SourceProject));
        QCOMPARE(project.format, QString("dmxprj"));
        QCOMPARE(project.size(), QSize(320, 200));
        QCOMPARE(IMG::Image(file("bad.dmxprj")).loadStatus(), IMG::Image::LoadFailed);
        IMG::routes().decodeRaw = nullptr;
        IMG::routes().readProjectImage = nullptr;

        // Without the raw engine a raw file is a failed load, not a crash.
        IMG::Image none(file("x.dng"));
        QVERIFY(none.isNull());
        QVERIFY(!none.errorText().isEmpty());
    }

    void openDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("chosen") << true;
    }

    void openDialog()
    {
        QFETCH(bool, accept);
        QTemporaryDir start;
        QTemporaryDir other;
        QVERIFY(writeFile(other.filePath("pick.png"), encodeWithQt(gradient(8, 8), "PNG")));
        CoConfigStore::setValue(QStringLiteral("Common/OpenPath"), start.path());
        QString seenFolder;
        QString seenFilter;
        // The dialog may need a moment to list its folder: act on it until it closes.
        QTimer timer;
        timer.setInterval(30);
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (seenFolder.isEmpty()) {
                seenFolder = dialog->directory().absolutePath();
                seenFilter = dialog->selectedNameFilter();
            }
            if (accept) {
                if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    edit->setText(other.filePath("pick.png"));
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        timer.start();
        const QString chosen = IMG::getOpenImageFileName(nullptr);
        QCOMPARE(seenFolder, QDir(start.path()).absolutePath());
        QVERIFY(seenFilter.startsWith("Images (*.dng"));
        if (accept) {
            QCOMPARE(chosen, other.filePath("pick.png"));
            QCOMPARE(CoConfigStore::stringValue("Common/OpenPath"), QDir(other.path()).absolutePath());
        } else {
            QVERIFY(chosen.isEmpty());
            QCOMPARE(CoConfigStore::stringValue("Common/OpenPath"), start.path());
        }
    }

    void backgroundColour()
    {
        QCOMPARE(IMG::backgroundColor(), QColor(255, 255, 255, 255));
        IMG::setBackgroundColor(QColor(10, 20, 30, 40));
        QCOMPARE(IMG::backgroundColor(), QColor(10, 20, 30, 40));
        IMG::setBackgroundColor(Qt::white);
    }

    void conformanceFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("png") << "png/pngsuite/basn0g01.png" << "png";
        QTest::newRow("gif") << "gif/misc/video-001.gif" << "gif";
        QTest::newRow("bmp") << "bmp/yellow_rose-small.bmp" << "bmp";
        QTest::newRow("tiff") << "tiff/video-001-strip-64.tiff" << "tiff";
        QTest::newRow("webp") << "webp/blue-purple-pink.lossless.webp" << "webp";
        QTest::newRow("svg") << "svg/misc/svg.svg" << "svg";
        QTest::newRow("jpeg orientation 6") << "jpeg/orientation/goexif/f6-exif.jpg" << "jpeg";
    }

    void conformanceFiles()
    {
        DMX_REQUIRE_TESTDATA();
        QFETCH(QString, file);
        QFETCH(QString, format);
        const QString path = TestSupport::testDataFile(file);
        if (!QFile::exists(path))
            QSKIP("file not present");
        IMG::Image image(path);
        QVERIFY2(!image.isNull(), qPrintable(image.errorText()));
        QCOMPARE(image.format, format);
        QVERIFY(image.fullSize().isValid());
        QCOMPARE(image.loadStatus(), IMG::Image::LoadOk);
    }

    void brokenFilesNeverCrash()
    {
        DMX_REQUIRE_TESTDATA();
        int count = 0;
        for (const char* folder : {"png/broken", "bmp/broken", "svg/crash", "gif/gif-test-suite", "jpeg"}) {
            QDirIterator it(TestSupport::testDataFile(QString::fromLatin1(folder)), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                IMG::Image image;
                image.load(path, QSize(256, 256), 0u, 0);
                if (image.isNull())
                    QVERIFY(!image.errorText().isEmpty());
                ++count;
            }
        }
        QVERIFY(count > 0);
    }
};

QTEST_MAIN(TestImage)
#include "tst_image.moc"
