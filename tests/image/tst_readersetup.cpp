// The readers' process set-up: libtiff's warnings stay off the console, its errors reach the
// program's log, whichever reader meets the file.
#include "image/Image.h"
#include "image/PixelDataBound.h"
#include "image/psd/QPsdHandler.h"
#include "image/ReaderSetup.h"
#include "GifFixtures.h"
#include "HostilePictures.h"
#include "TestSupport.h"
#include "common/shell/AppLog.h"

#include <QBuffer>
#include <QDataStream>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

Q_IMPORT_PLUGIN(QPsdPlugin)

namespace {

struct Field {
    quint16 tag;
    quint16 value;
};

// A 2 x 2 grey little-endian TIFF with the given SHORT fields and one strip of four bytes
// (without its offset unless withOffset).
QByteArray tiffWith(QList<Field> fields, bool withOffset = true)
{
    if (withOffset)
        fields.append({273, 0}); // strip offset, filled in below
    fields.append({279, 4});
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
    const quint32 ifd = 8;
    const quint32 strip = ifd + 2 + 12 * quint32(fields.size()) + 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('I') << quint8('I') << quint16(42) << ifd << quint16(fields.size());
    for (const Field& f : fields) {
        if (f.tag == 273 || f.tag == 279)
            out << f.tag << quint16(4) << quint32(1) << quint32(f.tag == 273 ? strip : 4);
        else
            out << f.tag << quint16(3) << quint32(1) << f.value << quint16(0);
    }
    out << quint32(0) << quint8(0) << quint8(80) << quint8(160) << quint8(240);
    return bytes;
}

const QList<Field> kPlain{{256, 2}, {257, 2}, {258, 8}, {259, 1}, {262, 1}, {277, 1}, {278, 2}};

// Runs the function with the process's standard error going to a file and returns what it got.
QByteArray capturedStderr(const QString& file, const std::function<void()>& run)
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || fd < 0)
        return QByteArray("capture failed");
    dup2(fd, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    ::close(fd);
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("capture failed");
}

// A random-access device over bytes that counts what its readers take from it.
class CountingDevice : public QIODevice {
public:
    explicit CountingDevice(const QByteArray& data) : m_data(data) {}
    qint64 size() const override { return m_data.size(); }
    qint64 taken = 0;

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = qBound<qint64>(0, qMin(max, m_data.size() - pos()), max);
        std::memcpy(out, m_data.constData() + pos(), size_t(n));
        taken += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
};

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    return picture.save(&out, format) ? bytes : QByteArray();
}

QImage sample(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x * 40, y * 60, 90));
    return picture;
}

// A 24-bit BMP of w x h with an info header of the given size (12: the old one with 16-bit
// sides); a negative h stores it top-down.
QByteArray bmpWith(int infoSize, int w, int h)
{
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    const int rows = h < 0 ? -h : h;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('B') << quint8('M') << quint32(14 + infoSize + rowBytes * rows) << quint32(0)
        << quint32(14 + infoSize) << quint32(infoSize);
    if (infoSize == 12) {
        out << qint16(w) << qint16(h) << quint16(1) << quint16(24);
    } else {
        out << qint32(w) << qint32(h) << quint16(1) << quint16(24) << quint32(0) << quint32(rowBytes * rows)
            << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
        for (int i = 40; i < infoSize; ++i)
            out << quint8(0);
    }
    for (int i = 0; i < rowBytes * rows; ++i)
        out << quint8(i * 7);
    return bytes;
}

// A 3-channel 8-bit raw PSD (version 1) or PSB (2) of w x h.
QByteArray psdWith(int version, quint32 w, quint32 h)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData("8BPS", 4);
    out << quint16(version) << quint32(0) << quint16(0) << quint16(3) << h << w << quint16(8) << quint16(3);
    out << quint32(0) << quint32(0);
    if (version == 2)
        out << quint64(0);
    else
        out << quint32(0);
    out << quint16(0);
    for (quint64 i = 0; i < quint64(w) * h * 3; ++i)
        out << quint8(i * 13);
    return bytes;
}

// A grey TIFF written by libtiff: BigTIFF when big, with a description of the given length.
QByteArray tiffByLibtiff(const QString& path, int w, int h, bool big, int description = 0)
{
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), big ? "w8" : "w");
    if (!t)
        return QByteArray();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    const QByteArray text(description, 'd');
    if (description > 0)
        TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, text.constData());
    std::vector<unsigned char> row(size_t(w), 128);
    bool ok = true;
    for (int y = 0; ok && y < h; ++y)
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
    TIFFClose(t);
    QFile f(path);
    const QByteArray bytes = ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.remove();
    return bytes;
}

// A PNG with a private ancillary chunk of n bytes before its pixels.
QByteArray pngWithChunkBefore(const QByteArray& png, int n)
{
    const int idat = png.indexOf("IDAT") - 4;
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(n);
    chunk += "prVt" + QByteArray(n, 'p');
    const QByteArray typed = chunk.mid(4);
    out.device()->seek(chunk.size());
    out << quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return png.left(idat) + chunk + png.mid(idat);
}

GifFixtures::Frame gifFrame(const QRect& rect)
{
    GifFixtures::Frame f;
    f.rect = rect;
    f.indices = QVector<uchar>(rect.width() * rect.height(), 1);
    return f;
}

} // namespace

class TestReaderSetup : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!QImageReader::supportedImageFormats().contains("tiff"))
            QSKIP("Qt's TIFF plugin is not installed");
        IMG::setUpReaders();
    }

    // The size comes from one probe of the plugins: the format found stays with the reader, which
    // still reads the picture; bytes nothing reads give no size and no picture.
    void sizeFromOneProbe_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (const char* format : {"png", "bmp", "tiff"}) {
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&out, format));
            QTest::newRow(format) << bytes << QByteArray(format) << QSize(3, 2);
        }
        QTest::newRow("garbage") << QByteArray("not a picture at all, not even close") << QByteArray() << QSize();
        QTest::newRow("empty") << QByteArray() << QByteArray() << QSize();
    }

    void sizeFromOneProbe()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(IMG::readerSize(reader), size);
        QCOMPARE(reader.format(), format);
        const QImage read = reader.read();
        QCOMPARE(read.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(read.size(), size);
    }

    // What the header pass charges a decode is what Qt's handler takes at its peak: 16-bit
    // samples in 64-bit pixels, the copy a TIFF or WebP handler converts into, the strip libtiff
    // decodes into.
    void chargeIsTheDecodesPeak_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("warmUp");
        const int side = 2048;
        const QByteArray smallTiff = HostilePictures::tiff(m_dir.filePath("small.tif"), 16, 16, 4, COMPRESSION_LZW, true);
        QTest::newRow("tiff rgba 8-bit in one lzma strip")
            << HostilePictures::tiff(m_dir.filePath("a.tif"), side, side, 4, COMPRESSION_LZMA, true) << smallTiff;
        QTest::newRow("tiff rgba 8-bit in strips of 16 rows")
            << HostilePictures::tiff(m_dir.filePath("b.tif"), side, side, 4, COMPRESSION_LZW, true, 8, 16) << smallTiff;
        QTest::newRow("tiff rgba 16-bit in strips of 16 rows")
            << HostilePictures::tiff(m_dir.filePath("c.tif"), side, side, 4, COMPRESSION_ADOBE_DEFLATE, true, 16, 16)
            << smallTiff;
        QTest::newRow("tiff grey 8-bit") << HostilePictures::tiff(m_dir.filePath("d.tif"), side, side, 1, COMPRESSION_NONE, true, 8, 16)
                                         << smallTiff;
        QImage busy(side, side, QImage::Format_ARGB32);
        quint32 noise = 7;
        for (int y = 0; y < side; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(busy.scanLine(y));
            for (int x = 0; x < side; ++x) {
                noise = noise * 1664525u + 1013904223u;
                line[x] = noise | 0xFF000000u;
            }
        }
        const auto encoded = [](const QImage& picture, const char* format, int quality) {
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            picture.save(&out, format, quality);
            return bytes;
        };
        QTest::newRow("png rgba 16-bit") << encoded(busy.convertToFormat(QImage::Format_RGBA64), "png", -1)
                                         << encoded(busy.copy(0, 0, 16, 16), "png", -1);
        QTest::newRow("webp lossless") << encoded(busy, "webp", 100) << encoded(busy.copy(0, 0, 16, 16), "webp", 100);
    }
    void chargeIsTheDecodesPeak()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, warmUp);
        QVERIFY(!bytes.isEmpty());
        // The plug-in and its library are loaded before the peak is measured.
        QVERIFY(!QImage::fromData(warmUp).isNull());
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        if (!TestSupport::resetPeakMemory())
            QSKIP("the peak of the process cannot be reset here");
        const qint64 before = TestSupport::residentMemory();
        QImageReader reader(&buffer, QByteArray());
        reader.setDecideFormatFromContent(true);
        const IMG::HeaderCheck check = IMG::checkHeader(reader, QSize(), 0);
        QCOMPARE(int(check.verdict), int(IMG::HeaderCheck::Decodable));
        const QImage picture = reader.read();
        const qint64 peak = TestSupport::peakMemory() - before;
        QVERIFY(!picture.isNull());
        // Wide margins: the sanitizer's shadow adds an eighth, the allocator rounds up.
        const QString figures = QString("charged %1, peak %2").arg(check.cost).arg(peak);
        QVERIFY2(qint64(check.cost) + qint64(check.cost) / 4 + (qint64(4) << 20) >= peak, qPrintable(figures));
        QVERIFY2(qint64(check.cost) <= 3 * peak, qPrintable(figures));
    }

    // A header stating a picture its data cannot hold is a refusal of its own, told apart from a
    // damaged file, with its own text, before anything is decoded.
    void shortDataIsItsOwnRefusal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("bmp 12000 x 12000 over no pixels") << TestSupport::topDownBmp(12000, 12000, false);
        QTest::newRow("tiff stating 8000 x 8000 over the lzw strip of 64 x 64")
            << HostilePictures::tiff(m_dir.filePath("short.tif"), 64, 64, 4, COMPRESSION_LZW, true)
                   .replace(QByteArray("\x00\x01\x03\x00\x01\x00\x00\x00\x40\x00", 10),
                            QByteArray("\x00\x01\x03\x00\x01\x00\x00\x00\x40\x1f", 10))
                   .replace(QByteArray("\x01\x01\x03\x00\x01\x00\x00\x00\x40\x00", 10),
                            QByteArray("\x01\x01\x03\x00\x01\x00\x00\x00\x40\x1f", 10));
    }
    void shortDataIsItsOwnRefusal()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer, QByteArray());
        reader.setDecideFormatFromContent(true);
        const IMG::HeaderCheck check = IMG::checkHeader(reader, QSize(), 0);
        QCOMPARE(int(check.verdict), int(IMG::HeaderCheck::DataShort));
        QCOMPARE(QByteArray(check.errorKey()), QByteArray("image/datashort"));
        QCOMPARE(check.cost, quint64(0));
        QVERIFY(check.fullSize.width() > 1000);
    }

    // Every road that asks a user file's size (by path and by bytes) gets the size the decode
    // produces, read from the header the decoder reads; a header cut short or stating a side of
    // 0 gives no size and no picture.
    void sizeFromTheHeaderPass_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QByteArray png = encoded(sample(5, 3), "png");
        QTest::newRow("png") << png << QSize(5, 3);
        QByteArray pngZero = png;
        qToBigEndian<quint32>(0, pngZero.data() + 16);
        QTest::newRow("png zero width") << pngZero << QSize();
        QTest::newRow("png cut in its header") << png.left(20) << QSize();
        const QVector<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
        const QByteArray gif = GifFixtures::write(6, 4, colours, {gifFrame(QRect(1, 1, 2, 2))});
        QTest::newRow("gif screen around its frame") << gif << QSize(6, 4);
        QByteArray gifZeroScreen = GifFixtures::write(6, 4, colours, {gifFrame(QRect(2, 1, 3, 2))});
        qToLittleEndian<quint16>(0, gifZeroScreen.data() + 6);
        QTest::newRow("gif screen of no width") << gifZeroScreen << QSize(5, 4);
        qToLittleEndian<quint16>(0, gifZeroScreen.data() + 8);
        QTest::newRow("gif screen of no area") << gifZeroScreen << QSize(5, 3);
        const QByteArray gifEmpty = GifFixtures::write(0, 0, colours, {gifFrame(QRect(0, 0, 0, 0))});
        QTest::newRow("gif screen and frame of no area") << gifEmpty << QSize();
        QTest::newRow("gif cut in its header") << gif.left(9) << QSize();
        QTest::newRow("bmp") << encoded(sample(5, 3), "bmp") << QSize(5, 3);
        QTest::newRow("bmp old header") << bmpWith(12, 5, 3) << QSize(5, 3);
        // Headers of 52 and 56 bytes are not read by Qt's handler.
        QTest::newRow("bmp v2 header") << bmpWith(52, 5, 3) << QSize();
        QTest::newRow("bmp v3 header") << bmpWith(56, 5, 3) << QSize();
        QTest::newRow("bmp os/2 2 header") << bmpWith(64, 5, 3) << QSize(5, 3);
        QTest::newRow("bmp v4 header") << bmpWith(108, 5, 3) << QSize(5, 3);
        QTest::newRow("bmp v5 header top-down") << bmpWith(124, 5, -3) << QSize(5, 3);
        QTest::newRow("bmp top-down") << bmpWith(40, 5, -3) << QSize(5, 3);
        QTest::newRow("bmp zero height") << bmpWith(40, 5, 0) << QSize();
        QTest::newRow("bmp zero width") << bmpWith(40, 0, 3) << QSize();
        QTest::newRow("bmp cut in its header") << bmpWith(40, 5, 3).left(20) << QSize();
        const QByteArray tif = encoded(sample(5, 3), "tiff");
        QTest::newRow("tiff") << tif << QSize(5, 3);
        QTest::newRow("tiff in shorts") << tiffWith(kPlain) << QSize(2, 2);
        QTest::newRow("tiff by libtiff") << tiffByLibtiff(m_dir.filePath("t.tif"), 9, 4, false) << QSize(9, 4);
        QTest::newRow("bigtiff") << tiffByLibtiff(m_dir.filePath("b.tif"), 9, 4, true) << QSize(9, 4);
        QList<Field> zeroWidth = kPlain;
        zeroWidth[0].value = 0;
        QTest::newRow("tiff zero width") << tiffWith(zeroWidth) << QSize();
        QTest::newRow("tiff cut in its directory") << tiffWith(kPlain).left(20) << QSize();
        QTest::newRow("psd") << psdWith(1, 5, 3) << QSize(5, 3);
        QTest::newRow("psb") << psdWith(2, 5, 3) << QSize(5, 3);
        QTest::newRow("psd zero width") << psdWith(1, 0, 3) << QSize();
        QTest::newRow("psd cut in its header") << psdWith(1, 5, 3).left(20) << QSize();
    }
    void sizeFromTheHeaderPass()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QVERIFY(!bytes.isEmpty());
        const QString path = write(QStringLiteral("sized.pic"), bytes);
        QVERIFY(!path.isEmpty());
        QCOMPARE(IMG::imageSize(path), size);
        QCOMPARE(IMG::imageSizeOfData(bytes), size);
        const QImage decoded = IMG::loadImageData(bytes);
        if (size.isValid())
            QCOMPARE(decoded.size(), size);
        else
            QVERIFY(decoded.isNull());
        QCOMPARE(IMG::loadImage(path).size(), decoded.size());
    }

    // The size is read from the header alone: what lies after it (a large chunk, a long
    // description, many frames) is not read to answer, whatever Qt's handler would read.
    void sizeReadsTheHeaderOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const int large = 4 << 20;
        QTest::newRow("png with a large chunk before its pixels")
            << pngWithChunkBefore(encoded(sample(5, 3), "png"), large) << QSize(5, 3);
        QList<GifFixtures::Frame> frames;
        for (int i = 0; i < 20000; ++i)
            frames << gifFrame(QRect(i % 7, i % 5, 3, 2));
        QTest::newRow("gif of many frames")
            << GifFixtures::write(10, 8, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, frames, -1) << QSize(10, 8);
        QTest::newRow("tiff with a long description")
            << tiffByLibtiff(m_dir.filePath("d.tif"), 9, 4, false, large) << QSize(9, 4);
        QTest::newRow("psd") << psdWith(1, 300, 200) << QSize(300, 200);
        QTest::newRow("bmp") << bmpWith(40, 300, 200) << QSize(300, 200);
    }
    void sizeReadsTheHeaderOnly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QVERIFY(bytes.size() > 100000);
        CountingDevice device(bytes);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QImageReader reader(&device, QByteArray());
        reader.setDecideFormatFromContent(true);
        QVERIFY(!IMG::readerFormat(reader).isEmpty());
        device.taken = 0;
        QCOMPARE(IMG::reportedSize(reader), size);
        QVERIFY2(device.taken <= 64 * 1024, qPrintable(QString::number(device.taken)));
        QCOMPARE(device.pos(), qint64(0));
        QCOMPARE(IMG::loadImageData(bytes).size(), size);
    }

    // Every shared file of the formats whose size comes from the reader's own header pass states
    // the size its decode produces (and Qt's handler agrees where it answers).
    void statedSizeOfSharedFiles_data()
    {
        QTest::addColumn<QString>("path");
        if (TestSupport::testDataDir().isEmpty())
            QSKIP("the shared test pictures are not here (DMX_TESTDATA_DIR)");
        QDirIterator it(TestSupport::testDataDir(), QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.size() > 64 * 1024 * 1024 || !f.open(QIODevice::ReadOnly))
                continue;
            QImageReader probe(&f, QByteArray());
            probe.setDecideFormatFromContent(true);
            if (!IMG::readsStatedSize(probe.format()))
                continue;
            QTest::newRow(qPrintable(QDir(TestSupport::testDataDir()).relativeFilePath(path))) << path;
            ++files;
        }
        QVERIFY2(files >= 100, "the shared test pictures are missing");
    }
    void statedSizeOfSharedFiles()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer, QByteArray());
        reader.setDecideFormatFromContent(true);
        const QByteArray format = IMG::readerFormat(reader);
        const QSize stated = IMG::reportedSize(reader);
        QCOMPARE(buffer.pos(), qint64(0));
        // Decoded on the road of every user file, which refuses what it cannot bound.
        const QImage decoded = IMG::loadImageData(bytes);
        if (!decoded.isNull())
            QCOMPARE(stated, decoded.size());
        // And by Qt's own handler, where the size it answers is small enough to decode here.
        QBuffer again;
        again.setData(bytes);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QImageReader plain(&again, format);
        const QSize qtSize = plain.size();
        if (qtSize.isValid() && qint64(qtSize.width()) * qAbs(qint64(qtSize.height())) <= 64 * 1024 * 1024) {
            const QImage byQt = plain.read();
            if (!byQt.isNull())
                QCOMPARE(stated, byQt.size());
        }
    }

    // A camera file's private tag makes libtiff warn; nothing of it reaches the console.
    void warningsStayQuiet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("raw-named") << "camera.dng";
        QTest::newRow("tiff-named") << "private.tif";
    }

    void warningsStayQuiet()
    {
        QFETCH(QString, name);
        QList<Field> fields = kPlain;
        fields.append({65000, 7});
        const QString path = write(name, tiffWith(fields));
        QVERIFY(!path.isEmpty());
        const QString before = logText();
        QImage picture;
        const QByteArray err = capturedStderr(m_dir.filePath(QStringLiteral("stderr.txt")), [&] {
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true);
            picture = reader.read();
        });
        QCOMPARE(picture.size(), QSize(2, 2));
        QCOMPARE(qGray(picture.pixel(1, 1)), 240);
        QVERIFY2(!err.contains("65000") && !err.contains("TIFFReadDirectory"), err.constData());
        QCOMPARE(logText(), before); // a warning is not an error worth a line
    }

    // Past its end the file answers without asking the system again: bytes added behind its end
    // show only once it is sought, and up to the end it reads what a plain file reads.
    // A TIFF's pages are read by their own directories: each page's size and the bytes its strips
    // take (strips naming the same bytes count them once), and a chain of directories that loops
    // back has no page past the loop.
    void tiffPagesAreReadByTheirDirectories()
    {
        HostilePictures::TiffPage first;
        first.width = 40;
        first.height = first.rowsPerStrip = 30;
        first.strips = {QByteArray(1200, char(1))};
        HostilePictures::TiffPage second;
        second.width = 700;
        second.height = 500;
        second.rowsPerStrip = 100;
        second.compression = 8;
        second.shared = true;
        for (int k = 0; k < 5; ++k)
            second.strips << QByteArray(3000, char(2));
        QByteArray bytes = HostilePictures::tiffOfPages({first, second});
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const IMG::TiffLayout one = IMG::tiffLayout(&buffer, 0, true), two = IMG::tiffLayout(&buffer, 1, true);
        QVERIFY(one.read && two.read);
        QCOMPARE(QSize(int(one.width), int(one.height)), QSize(40, 30));
        QCOMPARE(one.codedBytes, quint64(1200));
        QCOMPARE(QSize(int(two.width), int(two.height)), QSize(700, 500));
        QCOMPARE(two.compression, quint64(8));
        QCOMPARE(two.extents.size(), size_t(5));
        QCOMPARE(two.codedBytes, quint64(3000));
        QVERIFY(!IMG::tiffLayout(&buffer, 2).read);
        // The second directory's link made to point at the first.
        const quint32 at = qFromLittleEndian<quint32>(bytes.constData() + 4);
        const quint32 next = qFromLittleEndian<quint32>(bytes.constData() + at + 2 + 12 * qFromLittleEndian<quint16>(bytes.constData() + at));
        const int link = int(next + 2 + 12 * qFromLittleEndian<quint16>(bytes.constData() + next));
        qToLittleEndian<quint32>(at, bytes.data() + link);
        QVERIFY(IMG::tiffLayout(&buffer, 1).read);
        QVERIFY(!IMG::tiffLayout(&buffer, 2).read);
        QVERIFY(!IMG::tiffLayout(&buffer, 1000).read);
        QCOMPARE(buffer.pos(), qint64(0));
    }

    void endAwareFileStopsAtItsEnd()
    {
        const QByteArray content = QByteArray("\xff\xd8\xff\xe1\x7f\xff", 6) + QByteArray(100, 'x');
        const QString path = write(QStringLiteral("endaware.jpg"), content);
        QVERIFY(!path.isEmpty());
        IMG::EndAwareFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(60), content.left(60));
        QCOMPARE(file.readAll(), content.mid(60));
        QCOMPARE(file.read(16), QByteArray());
        {
            QFile more(path);
            QVERIFY(more.open(QIODevice::Append));
            QCOMPARE(more.write("tail"), qint64(4));
        }
        QCOMPARE(file.read(16), QByteArray());
        QVERIFY(file.seek(content.size()));
        QCOMPARE(file.read(16), QByteArray("tail"));
        QVERIFY(file.seek(0));
        QCOMPARE(file.read(6), content.left(6));

        // A marker longer than the file: the size query gives what the plain reader gives.
        QImageReader plain(path);
        plain.setDecideFormatFromContent(true);
        QCOMPARE(IMG::imageSize(path), plain.size());
    }

    // A broken directory is a real error: it is kept in the program's log, not on the console.
    void errorsGoToTheLog()
    {
        // No strip offsets: the header pass finds the size, libtiff the damage.
        const QString path = write(QStringLiteral("broken.tif"), tiffWith(kPlain, false));
        QVERIFY(!path.isEmpty());
        const QString before = logText();
        IMG::Image image;
        const QByteArray err = capturedStderr(m_dir.filePath(QStringLiteral("stderr2.txt")), [&] {
            image.load(path, QSize(), 0);
        });
        QVERIFY(image.isNull());
        QVERIFY2(!err.contains("MissingRequired"), err.constData());
        const QString added = logText().mid(before.size());
        QVERIFY2(added.contains(QStringLiteral(" libtiff MissingRequired: ")), qPrintable(added));
    }

    // Every damaged file adds lines to a log kept for the whole process: past the first hundred
    // errors one line says so, and later ones add nothing.
    void loggedErrorsAreBounded()
    {
        const QString path = write(QStringLiteral("broken2.tif"), tiffWith(kPlain, false));
        QVERIFY(!path.isEmpty());
        const auto tiffLines = [] { return logText().count(QStringLiteral(" libtiff ")); };
        const QString notice = QStringLiteral(" libtiff further errors are not logged\n");
        for (int i = 0; i < 120 && !logText().contains(notice); ++i) {
            IMG::Image image;
            image.load(path, QSize(), 0);
            QVERIFY(image.isNull());
        }
        QCOMPARE(tiffLines(), 101);
        QVERIFY(logText().endsWith(notice));
        const int size = logText().size();
        IMG::Image image;
        image.load(path, QSize(), 0);
        QVERIFY(image.isNull());
        QCOMPARE(logText().size(), size);
    }
};

QTEST_MAIN(TestReaderSetup)
#include "tst_readersetup.moc"
