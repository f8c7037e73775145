/*
 * Sends made-up pictures through the GIF writer and made-up GIF streams through the readers, then
 * compares what comes back pixel by pixel or index by index. Written bytes are mostly decoded with
 * giflib into a small record of facts, so the writer is judged by a decoder other than the
 * program's own. For reading, the same bytes go to the first-frame reader, the general image road,
 * the frames road and Qt's GIF handler, which must agree. The quantizer is also driven directly,
 * and ImageMagick is asked about written files where it is installed. Tests that need a real file
 * write it into one temporary directory shared by the test object.
 */
#include "image/gif/CQuantizer.h"
#include "image/gif/GifWriter.h"
#include "image/gif/GifReader.h"
#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"
#include "image/ImageFrameReader.h"
#include "image/ReaderSetup.h"
#include "image/encode/ImageEncoder.h"

#include "GifStreams.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <gif_lib.h>

#include <atomic>
#include <vector>

namespace {

// A buffer that cancels its request once a read reaches the given offset, as a viewer moving on
// does while the decode runs.
class CancellingBuffer : public QBuffer {
public:
    // The buffer opens itself, so a caller can hand it straight to a reader. The data is set first
    // because QBuffer does not accept new data while it is open.
    CancellingBuffer(const QByteArray& data, qint64 at, std::atomic<bool>* cancel) : m_at(at), m_cancel(cancel)
    {
        setData(data);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* out, qint64 most) override
    {
        // The test uses the length asked for, before anything is delivered, so a read that merely
        // requests bytes past the offset raises the flag even if fewer come back. The read itself
        // still succeeds; stopping is left to the decoder that watches the flag.
        if (pos() + most > m_at)
            m_cancel->store(true);
        return QBuffer::readData(out, most);
    }

private:
    qint64 m_at;
    // Borrowed from the test, which must keep the flag alive for as long as the device is read.
    std::atomic<bool>* m_cancel;
};

// The parts of a written GIF the tests look at, read back with giflib.
struct GifFacts {
    // Stays false when giflib cannot open or fully decode the bytes; the other fields then keep
    // their defaults, so tests check this first or compare with a value no default has.
    bool ok = false;
    bool globalMap = false;
    int imageCount = 0;
    int localColors = 0;
    // -1 stands for no transparent index, both when the first image has no graphic control block
    // and when the block names none.
    int transparentIndex = -1;
    // In hundredths of a second, the unit a GIF stores.
    int delay = -1;
    // One byte per pixel of the first image, row by row without padding, so pixel (x, y) is at y *
    // width + x. Indices above 127 may come out negative from a plain char, hence the uchar casts
    // wherever one is used to look up the palette.
    QByteArray indices;
    // Filled from the first image's local map alone; a GIF that has just a global map leaves it
    // empty.
    QVector<QRgb> palette;
    QByteArray comment;
};

// Source and read position behind giflib's read callback; it must outlive the GifFileType that
// points to it.
struct MemoryReader {
    QByteArray bytes;
    int pos = 0;
};

// Hands giflib the next bytes and returns how many there were. At the end of the data it returns
// fewer than asked, down to 0, which giflib treats as a failed read, so a truncated GIF ends with
// ok still false.
int readMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    const int n = qMin(length, r->bytes.size() - r->pos);
    memcpy(out, r->bytes.constData() + r->pos, size_t(qMax(0, n)));
    r->pos += qMax(0, n);
    return n;
}

GifFacts readGif(const QByteArray& bytes)
{
    GifFacts facts;
    MemoryReader reader{bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readMemory, &error);
    if (!gif)
        return facts;
    // Slurping decodes every image and extension into memory at once, so the facts below can be
    // picked in any order.
    if (DGifSlurp(gif) == GIF_OK) {
        facts.ok = true;
        facts.globalMap = gif->SColorMap != nullptr;
        facts.imageCount = gif->ImageCount;
        if (gif->ImageCount > 0) {
            const SavedImage& image = gif->SavedImages[0];
            if (image.ImageDesc.ColorMap) {
                facts.localColors = image.ImageDesc.ColorMap->ColorCount;
                for (int i = 0; i < facts.localColors; ++i) {
                    const GifColorType& c = image.ImageDesc.ColorMap->Colors[i];
                    facts.palette << qRgb(c.Red, c.Green, c.Blue);
                }
            }
            // This constructor copies the pixels, which is needed because closing the file frees
            // giflib's raster.
            facts.indices = QByteArray(reinterpret_cast<const char*>(image.RasterBits),
                                       image.ImageDesc.Width * image.ImageDesc.Height);
            GraphicsControlBlock gcb;
            // Fails when the first image has no control block, and the defaults of -1 then remain.
            if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) {
                facts.transparentIndex = gcb.TransparentColor;
                facts.delay = gcb.DelayTime;
            }
        }
        // giflib attaches extensions that precede an image to that image; this list on the file
        // holds those after the last one. A comment is therefore found here when it is written
        // behind the image data, and the last of several wins.
        for (int i = 0; i < gif->ExtensionBlockCount; ++i)
            if (gif->ExtensionBlocks[i].Function == COMMENT_EXT_FUNC_CODE)
                facts.comment = QByteArray(reinterpret_cast<const char*>(gif->ExtensionBlocks[i].Bytes),
                                           gif->ExtensionBlocks[i].ByteCount);
    }
    DGifCloseFile(gif, &error);
    return facts;
}

// Empty bytes stand for a refused write, which readGif then reports as not ok.
QByteArray gifBytes(const QImage& image, bool transparent)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!IMG::writeGif(image, transparent, &buffer))
        return QByteArray();
    return bytes;
}

// n distinct opaque colours, one per pixel, in a row; the rest transparent when asked.
QImage colours(int n, int transparentPixels = 0)
{
    // Blue is i % 256 and red and green repeat with the same period, so the colours are distinct
    // for n up to 256. Pixel 3, for example, is (111, 33, 3).
    QImage image(n + transparentPixels, 1, QImage::Format_ARGB32);
    for (int i = 0; i < n; ++i)
        image.setPixel(i, 0, qRgb((i * 37) % 256, (i * 11) % 256, i % 256));
    for (int i = 0; i < transparentPixels; ++i)
        image.setPixel(n + i, 0, qRgba(0, 0, 0, 0));
    return image;
}

// giflib's write callback: appends to the QByteArray given as user data. It reports the full
// length back, since giflib takes any other count as a write error.
int writeMemory(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// A 7 x 9 screen with one interlaced 4 x 6 frame at (2, 1), its own four-colour map, index 3
// transparent; index (x + 2y) % 4 at each of its pixels.
QByteArray interlacedOffsetGif()
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeMemory, &error);
    if (!gif)
        return QByteArray();
    // The version must be chosen before the screen descriptor, because that call writes the
    // signature; graphic control extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(4, nullptr);
    const GifColorType colours[4] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {9, 9, 9}};
    for (int i = 0; i < 4; ++i)
        map->Colors[i] = colours[i];
    bool ok = EGifPutScreenDesc(gif, 7, 9, 8, 0, nullptr) != GIF_ERROR;
    // Packed flags with the transparency bit set, a two-byte delay of 0, then the transparent
    // index 3. The block applies to the image that follows, so it has to be written before the
    // image descriptor.
    const GifByteType control[4] = {0x01, 0, 0, 3};
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
    ok = ok && EGifPutImageDesc(gif, 2, 1, 4, 6, true, map) != GIF_ERROR;
    // giflib has made its own copy of the map by now, so this one is freed here whether or not the
    // calls above succeeded.
    GifFreeMapObject(map);
    // Rows in the order the four passes store them: 0, 4 | 2 | 1, 3, 5.
    for (int y : {0, 4, 2, 1, 3, 5}) {
        GifPixelType row[4];
        // Computed from the row's true position y, not from its place in the stored order: at x =
        // 1, y = 2 the index is (1 + 4) % 4 = 1.
        for (int x = 0; x < 4; ++x)
            row[x] = GifPixelType((x + 2 * y) % 4);
        ok = ok && EGifPutLine(gif, row, 4) != GIF_ERROR;
    }
    // Closing stands on the left of the && so that it runs even after an earlier failure: it
    // writes the trailer and frees the encoder.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? out : QByteArray();
}

// A 6 x 5 screen whose background index is 1, with one opaque 2 x 2 frame at (3, 2) and no
// graphic control: colour 0 at each of its pixels.
QByteArray smallFrameGif()
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeMemory, &error);
    if (!gif)
        return QByteArray();
    ColorMapObject* map = GifMakeMapObject(2, nullptr);
    map->Colors[0] = {250, 20, 20};
    map->Colors[1] = {20, 20, 250};
    // Here the map belongs to the screen, and the image below passes none, so its indices refer to
    // this global map.
    bool ok = EGifPutScreenDesc(gif, 6, 5, 8, 1, map) != GIF_ERROR;
    GifFreeMapObject(map);
    // The frame covers columns 3 to 4 and rows 2 to 3, leaving most of the screen for the reader
    // to fill in by its own rule.
    ok = ok && EGifPutImageDesc(gif, 3, 2, 2, 2, false, nullptr) != GIF_ERROR;
    GifPixelType row[2] = {0, 0};
    for (int y = 0; y < 2; ++y)
        ok = ok && EGifPutLine(gif, row, 2) != GIF_ERROR;
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? out : QByteArray();
}

// Where two pictures differ first, or empty when they are alike (both null counts as alike).
QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? QString()
                                        : QStringLiteral("only the %1 picture is null").arg(a.isNull() ? "first" : "second");
    if (a.size() != b.size())
        return QStringLiteral("sizes %1 x %2 and %3 x %4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    // Premultiplied, so a clear pixel is clear whatever colour it keeps.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            if (x.pixel(col, row) != y.pixel(col, row))
                return QStringLiteral("at %1,%2: %3 and %4")
                    .arg(col)
                    .arg(row)
                    .arg(x.pixel(col, row), 8, 16, QLatin1Char('0'))
                    .arg(y.pixel(col, row), 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

// Where two pictures' stored pixel values differ first and how many differ, or empty when they
// are alike (both null counts as alike); a clear pixel's colour counts.
QString storedDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? QString()
                                        : QStringLiteral("only the %1 picture is null").arg(a.isNull() ? "first" : "second");
    if (a.size() != b.size())
        return QStringLiteral("sizes %1 x %2 and %3 x %4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    // Both sides go to one format so their values can be compared; an RGB32 picture gains full
    // alpha. A difference in format alone is therefore not reported, and a test that cares
    // compares format() itself.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differ = 0;
    QString first;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            // The count rises just for differing pixels, since && skips the increment otherwise,
            // and its old value is 0 at the first of them, so only that one is described.
            if (x.pixel(col, row) != y.pixel(col, row) && differ++ == 0)
                first = QStringLiteral("at %1,%2: %3 and %4")
                            .arg(col)
                            .arg(row)
                            .arg(x.pixel(col, row), 8, 16, QLatin1Char('0'))
                            .arg(y.pixel(col, row), 8, 16, QLatin1Char('0'));
        }
    }
    return differ == 0 ? QString() : QStringLiteral("%1 pixels differ, first %2").arg(differ).arg(first);
}

// Wraps the bytes in a fresh buffer so that each call reads from the start. A null picture means
// the reader gave none.
QImage firstFrameOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return IMG::readGifFirstFrame(&buffer);
}

// Gives the full path of a program on the search path, or an empty string when it is not
// installed, in which case the caller skips its test.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs each private slot as a test; one whose name ends in _data instead supplies the rows
// for the slot it is named after. Files go into the temporary directory member, which is removed
// with the object.
class TestGifWriter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void exactColoursKept()
    {
        // Red and green together name the pixel, so the picture has exactly 256 colours. That is
        // the most a GIF map holds, and with no transparent entry to make room for, each must
        // survive unchanged.
        QImage image(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
        const GifFacts facts = readGif(gifBytes(image, false));
        QVERIFY(facts.ok);
        QCOMPARE(facts.localColors, 256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(facts.palette.at(uchar(facts.indices.at(y * 16 + x))), image.pixel(x, y));
    }

    // Map sizes in a GIF are powers of two, so 3 colours need 4 entries. The transparent index is
    // the last entry in every row that has one: 3 of 4, 255 of 256, and 1 of 2 when no pixel is
    // opaque.
    void paletteSize_data()
    {
        QTest::addColumn<int>("opaque");
        QTest::addColumn<int>("transparent");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("transparentIndex");
        QTest::newRow("2 colours") << 2 << 0 << 2 << -1;
        QTest::newRow("3 colours") << 3 << 0 << 4 << -1;
        QTest::newRow("4 colours") << 4 << 0 << 4 << -1;
        QTest::newRow("3 opaque + transparent") << 3 << 2 << 4 << 3;
        QTest::newRow("255 opaque + transparent") << 255 << 1 << 256 << 255;
        QTest::newRow("fully transparent") << 0 << 6 << 2 << 1;
    }

    void paletteSize()
    {
        QFETCH(int, opaque);
        QFETCH(int, transparent);
        QFETCH(int, entries);
        QFETCH(int, transparentIndex);
        const QImage image = colours(opaque, transparent);
        const GifFacts facts = readGif(gifBytes(image, transparent > 0));
        QVERIFY(facts.ok);
        QCOMPARE(facts.localColors, entries);
        QCOMPARE(facts.transparentIndex, transparentIndex);
        for (int i = 0; i < opaque; ++i)
            QCOMPARE(facts.palette.at(uchar(facts.indices.at(i))), image.pixel(i, 0));
        for (int i = opaque; i < opaque + transparent; ++i)
            QCOMPARE(int(uchar(facts.indices.at(i))), transparentIndex);
        // With no opaque pixel there is no colour to store, yet the map still has its smallest
        // size of two entries; both must be plain black rather than leftover memory.
        if (opaque == 0)
            for (QRgb c : facts.palette)
                QCOMPARE(c, qRgb(0, 0, 0));
    }

    void fileLayout()
    {
        const QByteArray bytes = gifBytes(colours(5), false);
        QVERIFY(bytes.startsWith("GIF89a"));
        // 0x3B is the GIF trailer, which must be the last byte.
        QCOMPARE(bytes.at(bytes.size() - 1), char(0x3B));
        // Packed screen field: no global colour map flag.
        QCOMPARE(uchar(bytes.at(10)) & 0x80, 0);
        const GifFacts facts = readGif(bytes);
        QVERIFY(!facts.globalMap);
        QCOMPARE(facts.imageCount, 1);
        QVERIFY(facts.localColors > 0);
        QCOMPARE(facts.comment, QByteArray("Duskmeadow"));
    }

    void gradientIsDithered()
    {
        // Neighbouring columns may share red and blue but then differ in green by 3, so the 512
        // columns hold 512 colours. No map of 256 can keep them all, and the writer has to
        // approximate.
        QImage image(512, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 512; ++x)
                image.setPixel(x, y, qRgb(x / 2, (x * 3) % 256, 255 - x / 2));
        const GifFacts facts = readGif(gifBytes(image, false));
        QVERIFY(facts.ok);
        QVERIFY(facts.localColors <= 256);
        int changes = 0;
        // Counts index changes along the fifth row, out of 511 neighbouring pairs. Broad flat
        // bands would give few changes.
        for (int x = 1; x < 512; ++x)
            changes += facts.indices.at(4 * 512 + x) != facts.indices.at(4 * 512 + x - 1);
        QVERIFY(changes > 200);
    }

    void transparentPixelsTakeNoError()
    {
        // A smooth opaque ramp beside transparent pixels: they keep the transparent index.
        QImage image(64, 4, QImage::Format_ARGB32);
        // Every third column is clear, so each opaque pixel has a clear neighbour from which, or
        // to which, colour error could leak.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, (x % 3 == 0) ? qRgba(0, 0, 0, 0) : qRgb(x * 4, 255 - x * 4, 128));
        const GifFacts facts = readGif(gifBytes(image, true));
        QVERIFY(facts.transparentIndex >= 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool clear = x % 3 == 0;
                // Checked both ways: a clear pixel must have the transparent index, and an opaque
                // one must not.
                QCOMPARE(uchar(facts.indices.at(y * 64 + x)) == facts.transparentIndex, clear);
            }
    }

    void opaquePixelNeverTransparent()
    {
        // Half-transparent black takes no part in the palette; its nearest entry must not be
        // the (black) transparent one.
        QImage image(4, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(0, 0, 0, 0));
        image.setPixel(1, 0, qRgb(250, 10, 10));
        image.setPixel(2, 0, qRgba(0, 0, 0, 100));
        image.setPixel(3, 0, qRgb(10, 10, 250));
        const GifFacts facts = readGif(gifBytes(image, true));
        QCOMPARE(int(uchar(facts.indices.at(0))), facts.transparentIndex);
        // Includes pixel 2 with alpha 100: the writer was asked for transparency, but just the
        // fully clear pixel 0 may take that index.
        for (int x = 1; x < 4; ++x)
            QVERIFY(int(uchar(facts.indices.at(x))) != facts.transparentIndex);
    }

    void quantizerContract()
    {
        IMG::CQuantizer q(256, 8);
        // An empty quantizer has no nearest colour and answers -1; the same must hold again after
        // clear().
        QCOMPARE(q.paletteIndex(1, 2, 3), -1);
        std::vector<quint32> run;
        // 4099 is odd, so its multiples stay distinct within 24 bits and the run holds 4096
        // different colours, far more than the 256 allowed. For i = 1 the pixel is 0xff001003,
        // that is (0, 16, 3).
        for (int i = 0; i < 4096; ++i)
            run.push_back(0xff000000u | quint32(i * 4099u & 0xffffffu));
        QVERIFY(q.addPixels(run.data(), int(run.size())));
        QVERIFY(q.colorCount() <= 256);
        // fillPalette writes three bytes per colour into memory the caller provides, so the size
        // is taken from colorCount() after the last pixels were added.
        std::vector<uchar> palette(3 * q.colorCount());
        q.fillPalette(palette.data());
        QVERIFY(q.paletteIndex(0, 0, 0) >= 0);
        q.clear();
        QCOMPARE(q.colorCount(), 0u);
        QCOMPARE(q.paletteIndex(0, 0, 0), -1);
        // Alpha 0 and alpha 127 are both left out of the palette, whatever colour the pixel
        // carries.
        const quint32 clear[2] = {0x00ffffffu, 0x7f102030u};
        q.addPixels(clear, 2);
        QCOMPARE(q.colorCount(), 0u);
    }

    void fewColoursRequested()
    {
        // The first argument is the upper limit on colours; 64 distinct ones are added below, so
        // they must be merged down to 8 or fewer without ending at none.
        IMG::CQuantizer q(8, 8);
        QImage image(64, 1, QImage::Format_ARGB32);
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, 0, qRgb(x * 4, x * 2, 255 - x * 4));
        q.addImage(image);
        QVERIFY(q.colorCount() <= 8);
        QVERIFY(q.colorCount() >= 1);
    }

    void largeSumsDoNotOverflow()
    {
        // 17 million white pixels in one leaf: 255 times that exceeds 32 bits.
        IMG::CQuantizer q(256, 8);
        // 4096 * 4200 is 17,203,200 pixels, and 255 times that is 4,386,816,000. A 32-bit sum
        // would wrap to 91,848,704, giving an average near 5 instead of 255.
        std::vector<quint32> row(4096, 0xffffffffu);
        for (int i = 0; i < 4200; ++i)
            q.addPixels(row.data(), int(row.size()));
        QCOMPARE(q.colorCount(), 1u);
        uchar rgb[3] = {0, 0, 0};
        q.fillPalette(rgb);
        QCOMPARE(int(rgb[0]), 255);
        QCOMPARE(int(rgb[1]), 255);
        QCOMPARE(int(rgb[2]), 255);
    }

    void nullAndClosedDevice()
    {
        QByteArray bytes;
        QBuffer closed(&bytes);
        QVERIFY(!IMG::writeGif(colours(3), false, &closed));
        // This device is open and writable, so the refusal below can come just from the null
        // picture, as the one above comes from the closed device.
        QBuffer open(&bytes);
        open.open(QIODevice::WriteOnly);
        QVERIFY(!IMG::writeGif(QImage(), false, &open));
        QVERIFY(!IMG::writeGif(colours(3), false, nullptr));
    }

    // The first-frame reader draws a frame where its descriptor puts it, its
    // interlaced rows in place, its transparent index and the screen it leaves uncovered clear.
    void firstFrameReaderPlacesTheFrame()
    {
        const QByteArray bytes = interlacedOffsetGif();
        QVERIFY(!bytes.isEmpty());
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const QImage picture = IMG::readGifFirstFrame(&buffer);
        QCOMPARE(picture.size(), QSize(7, 9));
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        // The map's fourth colour is (9, 9, 9), but index 3 is transparent, so it must come back
        // as 0: clear, with no colour kept.
        const QRgb colours[4] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), 0};
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 7; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 1 && y < 7;
                // The formula of interlacedOffsetGif with the frame's offset taken off. Screen
                // pixel (3, 2) is frame pixel (1, 1), index (1 + 2) % 4 = 3, so it is clear.
                const QRgb expected = inside ? colours[((x - 2) + 2 * (y - 1)) % 4] : 0;
                QVERIFY2(picture.pixel(x, y) == expected, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // The writer's own opaque GIF: every pixel as written.
        QImage image(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                image.setPixel(x, y, qRgb(x * 50, y * 100, 30));
        QBuffer written;
        written.setData(gifBytes(image, false));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QImage back = IMG::readGifFirstFrame(&written);
        // No pixel can be clear here, so the reader gives a format without alpha, unlike the
        // transparent GIF above.
        QCOMPARE(back.format(), QImage::Format_RGB32);
        QCOMPARE(back, image);
        // Cut short inside its data: the rows its bytes hold, the rest as the screen began, as
        // Qt's handler gives them; cut before its data: no picture.
        const QByteArray cutBytes = bytes.left(bytes.size() - 8);
        const QImage cutFrame = firstFrameOf(cutBytes);
        QVERIFY(!cutFrame.isNull());
        QCOMPARE(cutFrame.pixel(2, 1), colours[0]);
        // Frame pixel (3, 5), in the row stored last. The whole file gives index (3 + 10) % 4 = 1
        // there, green; with the end missing it stays clear.
        QCOMPARE(cutFrame.pixel(5, 6), 0u);
        QBuffer qtCut;
        qtCut.setData(cutBytes);
        QVERIFY(qtCut.open(QIODevice::ReadOnly));
        // Premultiplied: Qt's handler gives a clear pixel of a screen without a map of its own a
        // colour from no map.
        const QString difference = firstDifference(cutFrame, QImageReader(&qtCut, "gif").read());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Signature and screen descriptor take 13 bytes and the control extension 8, so with no
        // global map the image descriptor starts at 21. Cutting at 25 ends inside that descriptor,
        // before any pixel data.
        QCOMPARE(bytes.at(21), ',');
        QVERIFY(firstFrameOf(bytes.left(25)).isNull());
    }

    // A frame that leaves part of its screen uncovered: the first-frame reader gives what the
    // reader of every other GIF gives there.
    void firstFrameReaderLeavesTheUncoveredScreenAsTheReaderDoes()
    {
        const QByteArray bytes = smallFrameGif();
        QVERIFY(!bytes.isEmpty());
        // The general loading road, used as the reference for the pixels outside the frame.
        const QImage normal = IMG::loadImageData(bytes);
        QCOMPARE(normal.size(), QSize(6, 5));
        const QImage first = firstFrameOf(bytes);
        QCOMPARE(first.size(), QSize(6, 5));
        // This pixel and the next checked are opposite corners of the 2 x 2 frame, so a wrong
        // offset or size shows up here before the full comparison.
        QCOMPARE(first.pixel(3, 2), qRgb(250, 20, 20));
        QCOMPARE(first.pixel(4, 3), qRgb(250, 20, 20));
        const QString difference = firstDifference(first, normal);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Every GIF of the test data and the layouts giflib does not write: the first-frame reader's
    // picture is the one Qt's handler gave for its first frame (format, and every pixel's value
    // as stored, a clear pixel's colour too), the program's GIF road gives it, and so does the
    // frames road's first frame.
    void firstFrameReaderMatchesTheReaderOnTheSuite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        bool any = false;
        for (const char* folder : {"gif/gif-test-suite", "gif/misc"}) {
            const QString dir = TestSupport::testDataFile(QString::fromLatin1(folder));
            // The empty check matters: QDir with an empty path means the current directory, and
            // any GIFs lying there would be taken for test data.
            const QStringList names = dir.isEmpty() ? QStringList() : QDir(dir).entryList({"*.gif"}, QDir::Files, QDir::Name);
            for (const QString& name : names) {
                QTest::newRow(qPrintable(QString::fromLatin1(folder).section('/', 1) + '/' + name))
                    << QDir(dir).filePath(name) << QByteArray();
                any = true;
            }
        }
        // Adds one row with neither file nor bytes, which the test turns into a visible skip; the
        // generated rows below run regardless.
        if (!any)
            QTest::newRow("test data absent") << QString() << QByteArray();
        QTest::newRow("64 x 64 at minimum code size 12, literals") << QString() << GifStreams::codeSize12Gif(64, 64);
        QTest::newRow("64 x 64 at minimum code size 12, strings") << QString() << GifStreams::patternGif(64, 64, 12);
        QTest::newRow("64 x 64 at minimum code size 8") << QString() << GifStreams::patternGif(64, 64, 8);
        QTest::newRow("64 x 64 at minimum code size 11") << QString() << GifStreams::patternGif(64, 64, 11);
        QTest::newRow("small frame on a background") << QString() << smallFrameGif();
        // Just 30 x 25 pixels of this 300 x 200 frame fall on the 40 x 30 screen; the rest must be
        // clipped.
        QTest::newRow("flat frame past the screen's right and bottom")
            << QString() << GifStreams::flatFrameGif(QSize(40, 30), QRect(10, 5, 300, 200));
    }
    void firstFrameReaderMatchesTheReaderOnTheSuite()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        if (file.isEmpty() && bytes.isEmpty())
            QSKIP("the GIF test data is not present");
        if (!file.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        // A file the header pass refuses reaches neither decoder: it is read there and nowhere.
        QBuffer header;
        header.setData(bytes);
        QVERIFY(header.open(QIODevice::ReadOnly));
        QImageReader reader(&header, QByteArray());
        reader.setDecideFormatFromContent(true);
        const IMG::HeaderCheck check = IMG::checkHeader(reader, QSize(), 0);
        const QImage normal = IMG::loadImageData(bytes);
        // A refusal is a valid outcome for a file: the general road must then give no picture
        // either, and there is nothing left to compare.
        if (check.verdict != IMG::HeaderCheck::Decodable) {
            QVERIFY(normal.isNull());
            return;
        }
        QBuffer qtDevice;
        qtDevice.setData(bytes);
        QVERIFY(qtDevice.open(QIODevice::ReadOnly));
        // The format is named, so Qt's own GIF handler decodes the bytes and serves as the
        // reference.
        QImageReader qt(&qtDevice, "gif");
        const QImage expected = qt.read();
        const QImage first = firstFrameOf(bytes);
        // Compared separately because storedDifference converts both pictures to one format. When
        // both are null, the formats agree as invalid.
        QCOMPARE(first.format(), expected.format());
        const QString stored = storedDifference(first, expected);
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
        QCOMPARE(normal.isNull(), first.isNull());
        if (!normal.isNull()) {
            const QString difference = storedDifference(normal, first);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        const QString path = m_dir.filePath(QStringLiteral("frames.gif"));
        {
            // The block closes the file, so its bytes are on disk before the frames reader opens
            // the path. Each row overwrites the same name.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        ImageFrameReader frames(path);
        const QString framed = storedDifference(frames.frame(0), first);
        QVERIFY2(framed.isEmpty(), qPrintable(framed));
    }

    // A frame far larger than its screen costs what it covers of the screen: it opens on every
    // road with the screen's part of it drawn, its data held to the least a flat picture of that
    // part needs (not of the frame's own area).
    void frameFarLargerThanItsScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("frame");
        // How many pixels the stream encodes, which may be fewer than the frame's area.
        QTest::addColumn<qint64>("coded");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("interlaced");
        // 65535 is the largest side a GIF descriptor can state. Its square, 4,294,836,225, does
        // not fit a signed 32-bit int, so the products below are made in qint64.
        const QRect huge(0, 0, 65535, 65535);
        QTest::newRow("65535 square over 64 x 64") << QSize(64, 64) << huge << qint64(65535) * 65535 << QString() << false;
        QTest::newRow("interlaced 65535 square over 64 x 64")
            << QSize(64, 64) << huge << qint64(65535) * 65535 << QString() << true;
        QTest::newRow("65535 square coded for the screen's rows alone")
            << QSize(64, 64) << huge << qint64(65535) * 64 << QString() << false;
        QTest::newRow("65535 wide from inside a 40 x 30 screen")
            << QSize(40, 30) << QRect(10, 5, 65535, 300) << qint64(65535) * 300 << QString() << false;
        // 1000 pixels for a visible area of 16,777,216 is too little data, so this row expects a
        // refusal with the named error.
        QTest::newRow("4096 square coded short of its screen")
            << QSize(4096, 4096) << QRect(0, 0, 4096, 4096) << qint64(1000) << QStringLiteral("image/datashort") << false;
    }
    void frameFarLargerThanItsScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QRect, frame);
        QFETCH(qint64, coded);
        QFETCH(QString, refusal);
        QFETCH(bool, interlaced);
        const QRgb back = qRgb(250, 250, 250), front = qRgb(30, 140, 220);
        QByteArray bytes = GifStreams::header(screen, {back, front});
        bytes += GifStreams::imageDescriptor(frame.x(), frame.y(), frame.width(), frame.height(), interlaced);
        bytes += GifStreams::flatNeverClearing(quint64(coded));
        bytes += ';';
        const QString path = m_dir.filePath(QStringLiteral("far.gif"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const IMG::Image opened(path);
        ImageFrameReader frames(path);
        // Both roads must refuse: no picture with the stated reason from one, no frames at all
        // from the other.
        if (!refusal.isEmpty()) {
            QVERIFY(opened.isNull());
            QCOMPARE(opened.errorText(), refusal);
            QCOMPARE(frames.frameCount(), 0);
            return;
        }
        QVERIFY2(!opened.isNull(), qPrintable(opened.errorText()));
        const QImage picture = opened.image();
        QCOMPARE(picture.size(), screen);
        const QRect shown = frame.intersected(QRect(QPoint(0, 0), screen));
        // The rows the data reaches are the frame's colour, the rest as the screen began.
        const int rowsCoded = int(qMin<qint64>(frame.height(), coded / frame.width()));
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                // Data rows count from the frame's top, so its y is taken off first. For the frame
                // at (10, 5) on the 40 x 30 screen, pixel (10, 5) has the frame's colour and (9,
                // 5) the background.
                const bool drawn = shown.contains(x, y) && y - frame.y() < rowsCoded;
                const bool covers = frame.contains(QRect(QPoint(0, 0), screen));
                const QRgb expected = drawn ? front : covers ? qRgb(0, 0, 0) : back;
                QVERIFY2(picture.pixel(x, y) == expected, qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(picture.pixel(x, y), 8, 16)));
            }
        }
        QCOMPARE(firstFrameOf(bytes), picture);
        QCOMPARE(frames.frameCount(), 1);
        QCOMPARE(frames.frame(0), picture);
    }

    // A GIF's decode looks at its request's cancel between code blocks: cancelled while it runs,
    // it stops and says why, on the picture reader's road and on the frames road.
    void decodeStopsOnCancel()
    {
        // 4096 rows of 65535 columns over a 4096 x 4096 screen: about 100 kB of codes.
        QByteArray bytes = GifStreams::header(QSize(4096, 4096), {qRgb(0, 0, 0), qRgb(200, 10, 10)});
        bytes += GifStreams::imageDescriptor(0, 0, 65535, 4096);
        bytes += GifStreams::flatNeverClearing(quint64(65535) * 4096);
        // Where the second frame begins. Half of it lies inside the first frame's codes, which is
        // where the cancel below is to strike.
        const int secondFrame = bytes.size();
        bytes += GifStreams::imageDescriptor(0, 0, 4096, 4096);
        bytes += GifStreams::flatNeverClearing(quint64(4096) * 4096);
        bytes += ';';
        // First proves that the stream loads when nobody cancels, so a null picture later is due
        // to the cancel and not to bad data.
        QVERIFY(IMG::Image(bytes).loadStatus() == IMG::Image::LoadOk);
        {
            // Declared before the device and the scope, which both point to it, so it is destroyed
            // after them.
            std::atomic<bool> cancel{false};
            CancellingBuffer device(bytes, secondFrame / 2, &cancel);
            const IMG::DecodeControl::Scope scope(&cancel);
            QImageReader reader(&device, QByteArray());
            reader.setDecideFormatFromContent(true);
            const IMG::HeaderCheck check = IMG::checkHeader(reader, QSize(), 0);
            QCOMPARE(check.verdict, IMG::HeaderCheck::Decodable);
            // The header check must not have read as far as the cancel offset; otherwise the
            // decode would start already cancelled and the test would not show it stopping midway.
            QVERIFY(!cancel);
            const char* why = nullptr;
            QVERIFY(IMG::decodeChecked(reader, check, &why).isNull());
            QVERIFY(cancel);
            QCOMPARE(QString(why), QString("image/cancelled"));
        }
        const QString path = m_dir.filePath(QStringLiteral("cancel.gif"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        ImageFrameReader frames(path);
        QCOMPARE(frames.frameCount(), 2);
        QVERIFY(!frames.frame(0).isNull());
        {
            // Here the request is cancelled before the frame is asked for. The reason is read
            // inside the block, while this scope is still in force.
            const std::atomic<bool> cancel{true};
            const IMG::DecodeControl::Scope scope(&cancel);
            QVERIFY(frames.frame(1).isNull());
            QCOMPARE(QString(IMG::DecodeControl::stopReason()), QString("image/cancelled"));
        }
        // Asked again once nobody cancels, the frame is read.
        QCOMPARE(frames.frame(1).pixel(4095, 4095), qRgb(200, 10, 10));
    }

    // What the editor's save writes as a GIF opens again up to the decode limit: a screen of
    // exactly its pixels too (Qt's own GIF handler stops a row short of it).
    void savedGifReopensAtTheDecodeLimit()
    {
        const QSize size(16384, 16384);
        // 16384 * 16384 is 268,435,456 pixels; the check ties the test's size to the limit, so
        // changing the limit fails here first.
        QCOMPARE(quint64(size.width()) * quint64(size.height()), IMG::MaxDecodePixels);
        const QString path = m_dir.filePath(QStringLiteral("limit.gif"));
        {
            // The block frees this picture, 1 GiB at four bytes a pixel, before the file is
            // decoded again into another of the same size.
            QImage picture(size, QImage::Format_RGB32);
            QVERIFY(!picture.isNull());
            picture.fill(qRgb(40, 90, 200));
            // Marks the start of the last row, so a reader that loses that row is caught by its
            // colour and not just by the size.
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, size.height() - 1, qRgb(250, 10, 10));
            QVERIFY(IMG::writeImageFile(IMG::Image(picture), path, QStringLiteral("gif"), -1));
        }
        const IMG::Image reopened(path);
        QVERIFY2(!reopened.isNull(), qPrintable(reopened.errorText()));
        QCOMPARE(reopened.image().size(), size);
        QCOMPARE(QColor(reopened.image().pixel(10, size.height() - 1)), QColor(250, 10, 10));
        QCOMPARE(QColor(reopened.image().pixel(size.width() - 1, 0)), QColor(40, 90, 200));
        // Removed at once instead of waiting for the temporary directory to go.
        QFile::remove(path);
    }

    // A GIF whose screen states a pixel row past the decode limit is still refused, unread.
    void gifPastTheDecodeLimitRefused_data()
    {
        QTest::addColumn<QSize>("screen");
        // Both sizes are one row past the limit: 16384 * 16385 exceeds it by 16,384 pixels and
        // 32768 * 8193 by 32,768.
        QTest::newRow("16384 x 16385") << QSize(16384, 16385);
        QTest::newRow("32768 x 8193") << QSize(32768, 8193);
    }
    void gifPastTheDecodeLimitRefused()
    {
        QFETCH(QSize, screen);
        QByteArray bytes = gifBytes(colours(3), false);
        QVERIFY(bytes.startsWith("GIF89a"));
        // Overwrites the screen size in a valid small GIF: bytes 6 to 9 hold width then height,
        // low byte first. A height of 16385, 0x4001, becomes 0x01, 0x40. The frame itself stays 3
        // x 1, so the stated screen alone must cause the refusal.
        bytes[6] = char(screen.width() & 0xff);
        bytes[7] = char(screen.width() >> 8);
        bytes[8] = char(screen.height() & 0xff);
        bytes[9] = char(screen.height() >> 8);
        const IMG::Image opened(bytes);
        QVERIFY(opened.isNull());
        QCOMPARE(opened.errorText(), QCoreApplication::translate("", "image/toolarge"));
    }

    void identifyReadsWrittenFile()
    {
        const QString identify = tool("identify");
        if (identify.isEmpty())
            QSKIP("ImageMagick identify is not installed");
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(qRgb(30, 160, 90));
        const QString p = m_dir.filePath("one.gif");
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(IMG::writeGif(image, false, &f));
        // Closing flushes the file; identify runs as another process and would otherwise see it
        // incomplete.
        f.close();
        QProcess proc;
        // The doubled backslash passes the two characters \n on to identify, which turns them into
        // a line break itself.
        proc.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h\\n"), p});
        QVERIFY(proc.waitForFinished(30000));
        QCOMPARE(QString::fromLatin1(proc.readAllStandardOutput()).trimmed(), QStringLiteral("GIF 40 30"));
    }

    void animatedPlaysInImageMagick()
    {
        const QString identify = tool("identify");
        if (identify.isEmpty())
            QSKIP("ImageMagick identify is not installed");
        QList<QImage> frames;
        // Milliseconds, one per frame. The file stores hundredths of a second, so 100, 250 and 40
        // are expected back as 10, 25 and 4.
        QList<int> delays{100, 250, 40};
        for (int i = 0; i < 3; ++i) {
            QImage frame(24, 16, QImage::Format_RGB32);
            frame.fill(qRgb(i * 100, 50, 200 - i * 60));
            frames << frame;
        }
        const QString p = m_dir.filePath("anim.gif");
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(IMG::writeAnimatedGif(frames, delays, &f));
        f.close();
        QProcess proc;
        proc.start(identify, {QStringLiteral("-format"), QStringLiteral("%T %w %h\\n"), p});
        QVERIFY(proc.waitForFinished(30000));
        // identify prints one line per frame, so the comparison checks the number and order of the
        // frames as well as their delay and size.
        const QStringList lines = QString::fromLatin1(proc.readAllStandardOutput()).trimmed().split('\n');
        QCOMPARE(lines, QStringList({"10 24 16", "25 24 16", "4 24 16"}));
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGifWriter)
#include "tst_gifwriter.moc"
