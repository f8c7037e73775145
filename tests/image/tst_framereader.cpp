/*
 * Writes small pictures to a temporary directory, or takes them from the test data, and reads them
 * back through ImageFrameReader, checking frame count, pixels and delays. Animated GIFs, TIFF
 * pages and single pictures go through the same calls: open, frameCount and frame(index, &delay).
 * The expected values come from the colours and delays put into the fixtures, from raw RGBA files,
 * or from Qt's own GIF reader. Several tests also open the file with IMG::Image, because a picture
 * refused there must have no frames here.
 */
#include "common/fs/FileOperations.h"
#include "image/Image.h"
#include "image/ImageFrameReader.h"
#include "image/ImageTransform.h"

#include "../support/TestSupport.h"
#include "GifFixtures.h"
#include "JpegFixtures.h"
#include "HostilePictures.h"
#include "PlanarTiff.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Returns false when the file cannot be opened or fewer bytes are taken than given. The QFile
// closes on return, so a reader opened afterwards finds the whole content on disk.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Five full-screen frames, frame i in palette colour i, with delays of (i + 1) × 70 ms.
QByteArray fiveFrames()
{
    const QVector<QRgb> palette{qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0),
                                qRgb(0, 200, 200)};
    QList<GifFixtures::Frame> frames;
    for (int i = 0; i < 5; ++i) {
        GifFixtures::Frame f;
        f.rect = QRect(0, 0, 6, 4);
        // GIF delays count hundredths of a second while the reader reports milliseconds: frame 4
        // gets 35 here and must come back as 350.
        f.delayCs = (i + 1) * 7;
        // One index for each of the 6 x 4 pixels. Frame i is filled with colour i alone, so a
        // single pixel tells which frame was returned.
        f.indices = QVector<uchar>(24, uchar(i));
        frames << f;
    }
    return GifFixtures::write(6, 4, palette, frames, 0);
}

// A frame of the conformance suite: raw RGBA bytes.
QImage rgbaFile(const QString& path, int width, int height)
{
    // A null image stands for a file that cannot be opened or has the wrong length, so callers
    // check isNull() before comparing.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = f.readAll();
    // Four bytes a pixel and no header: a 2 x 2 frame must be exactly 16 bytes. The check also
    // keeps the loop below within the data.
    if (bytes.size() != width * height * 4)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    for (int i = 0; i < width * height; ++i) {
        // Pixels are stored row by row: in a 2 x 2 frame, i = 3 reads bytes 12 to 15 and lands at
        // (1, 1).
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + i * 4;
        image.setPixel(i % width, i / width, qRgba(p[0], p[1], p[2], p[3]));
    }
    return image;
}

// QImage's comparison takes the format into account, so both sides are brought to one format
// before QCOMPARE looks at their pixels.
QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestFrameReader : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests and removed with the test object. Rows of a data-driven test write
    // the same name again, which works because opening with WriteOnly truncates the old file.
    QTemporaryDir m_dir;

private slots:
    void gifFramesWithTheirDelays();
    void gifFramesOutOfOrder_data();
    void gifFramesOutOfOrder();
    void singlePicture();
    void fakeHeif();
    void closeAndOpenAgain();
    void conformanceAnimation();
    void conformanceAnimationTurned();
    void multiPageTiff();
    void damagedFilesHaveNoFrames();
    void refusedPicturesHaveNoFrames_data();
    void refusedPicturesHaveNoFrames();
    void damagedTiffPageReadTwice();
    void everyTiffPageIsHeld();
    void firstTiffPageIsDecodedOnce();
    void tiffSamplesAsWrittenPages_data();
    void tiffSamplesAsWrittenPages();
    void gifScreenSizes_data();
    void gifScreenSizes();
    void iconEntryPastTheEnd();
    void gifFramesAsQtDrawsThem_data();
    void gifFramesAsQtDrawsThem();
};

void TestFrameReader::gifFramesWithTheirDelays()
{
    const QString path = m_dir.filePath(QStringLiteral("five.gif"));
    QVERIFY(writeFile(path, fiveFrames()));
    ImageFrameReader reader(path);
    QCOMPARE(reader.frameCount(), 5);
    const QRgb colours[5] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0), qRgb(0, 200, 200)};
    for (int i = 0; i < 5; ++i) {
        // Starts at -1, which no frame of this file has as its delay, so a delay the reader failed
        // to set would show.
        int delay = -1;
        const QImage frame = reader.frame(i, &delay);
        QVERIFY(!frame.isNull());
        QCOMPARE(delay, (i + 1) * 70);
        QCOMPARE(frame.pixel(2, 2), colours[i]);
    }
    int delay = -1;
    // An index past the end gives a null image and also resets the delay to 0, rather than leaving
    // the caller's old value. A negative index gives a null image as well.
    QVERIFY(reader.frame(5, &delay).isNull());
    QCOMPARE(delay, 0);
    QVERIFY(reader.frame(-1, &delay).isNull());
}

void TestFrameReader::gifFramesOutOfOrder_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("3 then 1") << QList<int>{3, 1};
    // Goes back to the start after the last frame, then asks for the same frame twice in a row.
    QTest::newRow("4, 0, 2, 2") << QList<int>{4, 0, 2, 2};
    QTest::newRow("last first") << QList<int>{4, 3, 2, 1, 0};
}

void TestFrameReader::gifFramesOutOfOrder()
{
    QFETCH(QList<int>, order);
    const QString path = m_dir.filePath(QStringLiteral("order.gif"));
    QVERIFY(writeFile(path, fiveFrames()));
    // One reader serves the whole order, so what it keeps from one request must not affect the
    // next. Colour and delay both depend on the index, so a frame paired with another's delay is
    // noticed.
    ImageFrameReader reader(path);
    const QRgb colours[5] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0), qRgb(0, 200, 200)};
    for (int i : order) {
        int delay = -1;
        const QImage frame = reader.frame(i, &delay);
        QCOMPARE(delay, (i + 1) * 70);
        QCOMPARE(frame.pixel(0, 0), colours[i]);
    }
}

void TestFrameReader::singlePicture()
{
    const QString path = m_dir.filePath(QStringLiteral("one.jpg"));
    QVERIFY(writeFile(path, JpegFixtures::encode(JpegFixtures::solid(8, 6, qRgb(0, 0, 255)))));
    ImageFrameReader reader(path);
    QCOMPARE(reader.frameCount(), 1);
    int delay = -1;
    const QImage frame = reader.frame(0, &delay);
    QCOMPARE(frame.size(), QSize(8, 6));
    // A still picture counts as one frame with a delay of 0, not as an animation. Only the size is
    // compared, since JPEG does not keep colours exactly.
    QCOMPARE(delay, 0);
    QVERIFY(reader.frame(1).isNull());
    QVERIFY(reader.frame(-1).isNull());
}

void TestFrameReader::fakeHeif()
{
    const QString path = m_dir.filePath(QStringLiteral("not.heic"));
    QVERIFY(writeFile(path, QByteArray("this is not an ISO media file at all")));
    // The constructor opens the file but cannot return a result, so failure shows as a frame count
    // of 0. The explicit open() below reports the same failure as false.
    ImageFrameReader reader(path);
    QCOMPARE(reader.frameCount(), 0);
    QVERIFY(reader.frame(0).isNull());
    QVERIFY(!reader.open(path));
}

void TestFrameReader::closeAndOpenAgain()
{
    const QString gif = m_dir.filePath(QStringLiteral("again.gif"));
    QVERIFY(writeFile(gif, fiveFrames()));
    const QString jpeg = m_dir.filePath(QStringLiteral("again.jpg"));
    QVERIFY(writeFile(jpeg, JpegFixtures::encode(JpegFixtures::solid(4, 4, qRgb(0, 0, 255)))));
    // The reader starts on a JPEG and is reopened on a GIF, so nothing of the first format may
    // remain. After close() it must answer like a reader without a file: no frames and null
    // images.
    ImageFrameReader reader(jpeg);
    reader.close();
    QCOMPARE(reader.frameCount(), 0);
    QVERIFY(reader.frame(0).isNull());
    QVERIFY(reader.open(gif));
    QCOMPARE(reader.frameCount(), 5);
    QCOMPARE(reader.frame(4).pixel(0, 0), qRgb(0, 200, 200));
}

void TestFrameReader::conformanceAnimation()
{
    DMX_REQUIRE_TESTDATA();
    const QString suite = TestSupport::testDataFile(QStringLiteral("gif/gif-test-suite"));
    ImageFrameReader reader(suite + QStringLiteral("/animation-speed.gif"));
    QCOMPARE(reader.frameCount(), 4);
    // The suite gives delays in hundredths of a second.
    const int delays[4] = {250, 500, 1000, 2000};
    // The last frame is requested first, so it has to come out right without the caller having
    // read the earlier ones.
    for (int i : {3, 1, 0, 2}) {
        int delay = -1;
        const QImage frame = reader.frame(i, &delay);
        QCOMPARE(delay, delays[i]);
        const QImage expected = rgbaFile(suite + QStringLiteral("/animation.%1.rgba").arg(i), 2, 2);
        QVERIFY(!expected.isNull());
        QCOMPARE(argb(frame), expected);
    }
}

void TestFrameReader::conformanceAnimationTurned()
{
    DMX_REQUIRE_TESTDATA();
    const QString suite = TestSupport::testDataFile(QStringLiteral("gif/gif-test-suite"));
    for (const QString name : {QStringLiteral("animation-speed.gif"), QStringLiteral("dispose-keep.gif")}) {
        const QString source = suite + QLatin1Char('/') + name;
        const QString path = m_dir.filePath(QStringLiteral("turned-") + name);
        // QFile::copy does not overwrite an existing target.
        QFile::remove(path);
        QVERIFY(QFile::copy(source, path));
        // The copy takes over the permissions of its source, which may be read-only, and the
        // transform has to change the file in place.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Operation 4 is checked against a turn of 90 degrees, and operation 6 further down
        // against 270. The result 1 is the one expected for a completed transform.
        QCOMPARE(IMG::transformImageFile(4, path, FS::tempFileName(m_dir.path(), QStringLiteral(".t-")), false), 1);
        ImageFrameReader before(source);
        ImageFrameReader after(path);
        QCOMPARE(after.frameCount(), before.frameCount());
        for (int i = 0; i < before.frameCount(); ++i) {
            int d0 = -1, d1 = -1;
            const QImage b = before.frame(i, &d0);
            const QImage a = after.frame(i, &d1);
            QCOMPARE(d1, d0);
            // The whole drawn frame is compared, not just the stored rectangle, so frames drawn
            // over earlier ones must still build up to the turned picture. QTransform's positive
            // angles turn clockwise on an image, whose y axis points down.
            QCOMPARE(argb(a), argb(b).transformed(QTransform().rotate(90)));
        }
    }
    // An interlaced picture comes out the same, stored plainly.
    const QString interlaced = TestSupport::testDataFile(QStringLiteral("gif/misc/video-001.interlaced.gif"));
    const QString path = m_dir.filePath(QStringLiteral("interlaced.gif"));
    QVERIFY(QFile::copy(interlaced, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(IMG::transformImageFile(6, path, FS::tempFileName(m_dir.path(), QStringLiteral(".t-")), false), 1);
    QFile turned(path);
    QVERIFY(turned.open(QIODevice::ReadOnly));
    // The file is parsed directly because the interlace flag is a matter of storage and does not
    // show in decoded pixels.
    const GifFixtures::Slurped got = GifFixtures::read(turned.readAll());
    QVERIFY(got.ok);
    for (const GifFixtures::Frame& f : got.frames)
        QVERIFY(!f.interlaced);
    QCOMPARE(argb(ImageFrameReader(path).frame(0)),
             argb(ImageFrameReader(interlaced).frame(0)).transformed(QTransform().rotate(270)));
}

void TestFrameReader::multiPageTiff()
{
    DMX_REQUIRE_TESTDATA();
    const QString path = TestSupport::testDataFile(QStringLiteral("tiff/multipage.tif"));
    ImageFrameReader reader(path);
    QCOMPARE(reader.frameCount(), 2);
    // The second page is read before the first, so pages too must be reachable in any order.
    const QImage second = reader.frame(1);
    const QImage first = reader.frame(0);
    QVERIFY(!first.isNull());
    QVERIFY(!second.isNull());
    QVERIFY(reader.frame(2).isNull());
}

void TestFrameReader::damagedFilesHaveNoFrames()
{
    // The two empty files hold no bytes at all. The cut one holds 8: the GIF signature and a
    // screen width of 16, ending before the height. Its length is passed explicitly because the
    // last byte is a zero.
    for (const char* name : {"empty.gif", "empty.tif", "cut.gif"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QVERIFY(writeFile(path, QByteArray(name).startsWith("cut") ? QByteArray("GIF89a\x10\0", 8) : QByteArray()));
        ImageFrameReader reader(path);
        QCOMPARE(reader.frameCount(), 0);
        QVERIFY(reader.frame(0).isNull());
    }
}

void TestFrameReader::refusedPicturesHaveNoFrames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // A 4000 x 4000 animation canvas that no frame covers.
    QByteArray webp = QByteArray("RIFF") + QByteArray(4, '\0') + "WEBPVP8X" + QByteArray("\x0a\0\0\0\x02\0\0\0", 8)
                      + QByteArray("\x9f\x0f\0\x9f\x0f\0", 6);
    // The RIFF header states the file length without its own first 8 bytes: the file has 30 bytes,
    // so 22 is stored over the four zeros at offset 4. The canvas sides are stored less one,
    // 0x0f9f being 3999 for 4000.
    qToLittleEndian<quint32>(quint32(webp.size() - 8), webp.data() + 4);
    QTest::newRow("webp canvas without frames") << "canvas.webp" << webp;
    // The header chunk states 28 bytes of data: width 16 and height 16 are given, and the zeros
    // fill the remaining 20 bytes and the 4 of the checksum.
    QTest::newRow("mng") << "movie.mng"
                         << QByteArray("\x8aMNG\r\n\x1a\n\0\0\0\x1cMHDR\0\0\0\x10\0\0\0\x10", 24) + QByteArray(24, '\0');
    // Neither SVG gives a usable size, for different reasons: "nan" is not a number, while 1e-300
    // is a positive number that comes to no whole pixel.
    QTest::newRow("svg of no number") << "nan.svg"
                                      << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='nan' height='10'>"
                                                    "<rect width='10' height='10'/></svg>");
    QTest::newRow("svg of no size") << "tiny.svg"
                                    << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='1e-300' height='1e-300'>"
                                                  "<rect width='10' height='10'/></svg>");
}

// The picture reader refuses each file: the frames road has nothing to show, as for a refused GIF.
void TestFrameReader::refusedPicturesHaveNoFrames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    // Confirms first that the picture reader refuses the file. Without this, an empty frame list
    // could hide a difference between the two readers.
    QVERIFY(IMG::Image(path).isNull());
    ImageFrameReader reader(path);
    QCOMPARE(reader.frameCount(), 0);
    QVERIFY(reader.frame(0).isNull());
}

// The page's strip is shorter than its tags say, so the read fails; Qt's TIFF reader then crashed
// on the next read of the same page.
void TestFrameReader::damagedTiffPageReadTwice()
{
    QFile kept(TestSupport::sourceDir() + "/tests/fuzz-inputs/image_frames/tiff-page-read-again-after-a-failed-read");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QString path = m_dir.filePath(QStringLiteral("cut-strip.tif"));
    // The stored input has one byte ahead of the TIFF data, which mid(1) drops.
    QVERIFY(writeFile(path, kept.readAll().mid(1)));
    ImageFrameReader reader(path);
    // The picture reader refuses the file, so it has no frames to read at all.
    QCOMPARE(reader.frameCount(), 0);
    QVERIFY(reader.frame(0).isNull());
    QVERIFY(reader.frame(0).isNull());
}

// Each page is held to the decode limit and the data bound as the first is: a second page
// stating 16384 x 16384 RGBA over 8 deflated bytes is refused before libtiff allocates it,
// while the first page and a real second page are read.
void TestFrameReader::everyTiffPageIsHeld()
{
    // An uncompressed grey page in a single strip, one byte a pixel, so the 64 x 64 bytes of 90
    // must read back as (90, 90, 90).
    HostilePictures::TiffPage small;
    small.width = small.height = small.rowsPerStrip = 64;
    small.strips = {QByteArray(64 * 64, char(90))};
    HostilePictures::TiffPage large;
    // Decoded, this page would take 16384 x 16384 x 4 bytes, which is 1 GiB. That is sixteen times
    // the 64 MiB of growth allowed below, so an allocation actually used for it cannot go
    // unnoticed.
    large.width = large.height = large.rowsPerStrip = 16384;
    large.samples = 4;
    large.photometric = 2;
    large.compression = 8;
    large.strips = {QByteArray::fromHex("789c030000000001")};
    HostilePictures::TiffPage second = small;
    second.strips = {QByteArray(64 * 64, char(30))};
    const QString path = m_dir.filePath(QStringLiteral("pages.tif"));
    QVERIFY(writeFile(path, HostilePictures::tiffOfPages({small, large, second})));
    ImageFrameReader reader(path);
    // The count covers pages, not readable pages: the refused one keeps its index, so the third
    // page stays at index 2.
    QCOMPARE(reader.frameCount(), 3);
    // The peak has to be reset before reading, or memory used by earlier tests would count. Where
    // it cannot be reset the memory check is left out, and the time limit still applies.
    const bool measured = TestSupport::resetPeakMemory();
    const qint64 before = TestSupport::residentMemory();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(reader.frame(1).isNull());
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    if (measured)
        QVERIFY2(TestSupport::peakMemory() - before < (qint64(64) << 20),
                 qPrintable(QString::number(TestSupport::peakMemory() - before)));
    // Read after the refusal, so a page that fails must not spoil the reader for those before and
    // after it.
    QCOMPARE(reader.frame(0).pixelColor(5, 5), QColor(90, 90, 90));
    QCOMPARE(reader.frame(2).pixelColor(5, 5), QColor(30, 30, 30));
}

// The pages' road costs no more than the picture reader: the first page it hands out is the one
// decoded to accept the file, not decoded again (bytes changed on disk after the opening do not
// show), and it is not kept once handed out.
void TestFrameReader::firstTiffPageIsDecodedOnce()
{
    HostilePictures::TiffPage first;
    first.width = first.height = first.rowsPerStrip = 64;
    first.strips = {QByteArray(64 * 64, char(90))};
    HostilePictures::TiffPage second = first;
    second.strips = {QByteArray(64 * 64, char(30))};
    const QByteArray data = HostilePictures::tiffOfPages({first, second});
    const QString path = m_dir.filePath(QStringLiteral("once.tif"));
    QVERIFY(writeFile(path, data));
    ImageFrameReader reader(path);
    QCOMPARE(reader.frameCount(), 2);
    // The pages are uncompressed, so the first strip's bytes can be found in the file as they are.
    // The position is above 0 because a TIFF starts with its header.
    const int strip = data.indexOf(first.strips[0]);
    QVERIFY(strip > 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(strip));
    // Exactly as many bytes are replaced as the strip had, so the offsets and tags remain valid
    // and only the pixel values change, from 90 to 200.
    QCOMPARE(file.write(QByteArray(64 * 64, char(200))), qint64(64 * 64));
    // Without the flush the new bytes could stay in this QFile's buffer, and the last comparison
    // would read the old ones.
    QVERIFY(file.flush());
    // The order of these three reads matters. The first gives 90, from the page decoded at
    // opening; the second page's strip was not touched and gives 30; the third read finds page 0
    // no longer held, decodes the changed file and gives 200.
    QCOMPARE(reader.frame(0).pixelColor(5, 5), QColor(90, 90, 90));
    QCOMPARE(reader.frame(1).pixelColor(5, 5), QColor(30, 30, 30));
    QCOMPARE(reader.frame(0).pixelColor(5, 5), QColor(200, 200, 200));
}

void TestFrameReader::tiffSamplesAsWrittenPages_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("planar");
    // 0 stands for a page in strips and 16 for one in tiles.
    QTest::addColumn<int>("tile");
    const int separate = PLANARCONFIG_SEPARATE, contiguous = PLANARCONFIG_CONTIG;
    QTest::newRow("rgb strips") << 3 << int(EXTRASAMPLE_UNSPECIFIED) << 16 << separate << 0;
    QTest::newRow("rgb tiles") << 3 << int(EXTRASAMPLE_UNSPECIFIED) << 16 << separate << 16;
    QTest::newRow("rgba strips") << 4 << int(EXTRASAMPLE_UNASSALPHA) << 16 << separate << 0;
    QTest::newRow("associated rgba tiles") << 4 << int(EXTRASAMPLE_ASSOCALPHA) << 16 << separate << 16;
    QTest::newRow("grey and alpha strips") << 2 << int(EXTRASAMPLE_UNASSALPHA) << 16 << separate << 0;
    QTest::newRow("contiguous grey and alpha strips") << 2 << int(EXTRASAMPLE_UNASSALPHA) << 16 << contiguous << 0;
    QTest::newRow("contiguous grey and alpha tiles") << 2 << int(EXTRASAMPLE_UNASSALPHA) << 16 << contiguous << 16;
    QTest::newRow("contiguous grey and associated alpha tiles")
        << 2 << int(EXTRASAMPLE_ASSOCALPHA) << 16 << contiguous << 16;
    QTest::newRow("8-bit contiguous grey and alpha tiles") << 2 << int(EXTRASAMPLE_UNASSALPHA) << 8 << contiguous << 16;
}

// A page of 16-bit samples in separate planes, or of grey and alpha, comes out as written, first
// or after another page.
void TestFrameReader::tiffSamplesAsWrittenPages()
{
    QFETCH(int, samples);
    QFETCH(int, extra);
    QFETCH(int, bits);
    QFETCH(int, planar);
    QFETCH(int, tile);
    PlanarTiff::Page planes;
    planes.samples = samples;
    planes.extra = extra;
    planes.bits = bits;
    planes.planar = planar;
    planes.tile = tile;
    planes.compression = COMPRESSION_ADOBE_DEFLATE;
    PlanarTiff::Page contiguous;
    contiguous.bits = 8;
    contiguous.planar = PLANARCONFIG_CONTIG;
    const QString path = m_dir.filePath(QStringLiteral("planes.tif"));
    // The page under test stands first and last, with an 8-bit contiguous one between them. The
    // last read therefore follows a page of another layout, whose settings must not carry over.
    QVERIFY(writeFile(path, PlanarTiff::write(path, {planes, contiguous, planes})));
    ImageFrameReader reader(path);
    QCOMPARE(reader.frameCount(), 3);
    // An empty text means that no difference was found. Comparing it with QCOMPARE prints the
    // description of the difference when there is one.
    QCOMPARE(PlanarTiff::mismatch(reader.frame(0), planes), QString());
    // The fixture's samples have 16 bits, and the 8-bit page holds their upper byte: a sample of
    // 0x1234 would appear as 0x12.
    QCOMPARE(reader.frame(1).pixelColor(4, 2), QColor(PlanarTiff::sample(4, 2, 0) >> 8, PlanarTiff::sample(4, 2, 1) >> 8,
                                                      PlanarTiff::sample(4, 2, 2) >> 8));
    QCOMPARE(PlanarTiff::mismatch(reader.frame(2), planes), QString());
}

void TestFrameReader::gifScreenSizes_data()
{
    QTest::addColumn<QSize>("screen");
    // The size expected after decoding. An invalid QSize stands for a picture that must be
    // refused.
    QTest::addColumn<QSize>("picture");
    QTest::newRow("screen as large as its frame") << QSize(12, 8) << QSize(12, 8);
    QTest::newRow("screen larger than its frame") << QSize(40, 30) << QSize(40, 30);
    // A missing height is taken from the frame, which is 8 high, while the stated width of 40 is
    // kept.
    QTest::newRow("screen of no height") << QSize(40, 0) << QSize(40, 8);
    // The frame of 12 x 8 is cut to the screen; the picture does not grow to hold it.
    QTest::newRow("screen smaller than its frame") << QSize(5, 4) << QSize(5, 4);
    QTest::newRow("screen past the decode limit") << QSize(17000, 17000) << QSize();
}

// A GIF is decoded into its logical screen, whatever its first frame's size: the size the
// program reads before decoding is that screen, so the decode limit holds for it too.
void TestFrameReader::gifScreenSizes()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, picture);
    GifFixtures::Frame f;
    f.rect = QRect(0, 0, 12, 8);
    f.indices = QVector<uchar>(12 * 8, uchar(1));
    const QString path = m_dir.filePath(QStringLiteral("screen.gif"));
    QVERIFY(writeFile(path, GifFixtures::write(screen.width(), screen.height(),
                                                {qRgb(0, 0, 0), qRgb(200, 0, 0)}, {f})));
    // The size is readable even for a picture that will be refused: 17000 x 17000 is reported as
    // stated, and only decoding fails. The other rows must give the same size here as after
    // decoding.
    QCOMPARE(IMG::imageSize(path), picture.isValid() ? picture : screen);
    IMG::Image image(path);
    ImageFrameReader reader(path);
    if (picture.isValid()) {
        QCOMPARE(image.image().size(), picture);
        QCOMPARE(image.fullSize(), picture);
        QCOMPARE(reader.frame(0).size(), picture);
    } else {
        QVERIFY(image.isNull());
        QCOMPARE(image.errorText(), QString("image/toolarge"));
        QVERIFY(reader.frame(0).isNull());
    }
}

// The reader goes by the content, so an icon named .tif is read as an icon: no format of the
// picture reader's table, so it has no frames, whole or with an entry stating more bytes than
// the file holds (Qt's icon reader would allocate the stated length first).
void TestFrameReader::iconEntryPastTheEnd()
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(qRgb(200, 0, 0));
    const QByteArray whole = TestSupport::encodeWithQt(red, "ico");
    // The icon's header takes 6 bytes and its one directory entry 16, so more than 22 means that
    // picture data follows.
    QVERIFY(whole.size() > 22);
    QByteArray overstated = whole;
    // The entry's data length is at byte 8 of the entry, hence offset 14 in the file. It is set to
    // the length of the whole file, but the data starts only after the 22 bytes of header and
    // entry, so it claims to run past the end.
    qToLittleEndian<quint32>(quint32(whole.size()), overstated.data() + 6 + 8);
    for (const bool fits : {true, false}) {
        const QString name = fits ? QStringLiteral("whole") : QStringLiteral("overstated");
        const QByteArray& bytes = fits ? whole : overstated;
        QVERIFY(writeFile(m_dir.filePath(name + ".tif"), bytes));
        QVERIFY(writeFile(m_dir.filePath(name + ".ico"), bytes));
        ImageFrameReader reader(m_dir.filePath(name + ".tif"));
        // Frames come only from a file the picture reader accepts.
        QCOMPARE(reader.frameCount(), 0);
        QVERIFY(reader.frame(0).isNull());
        // Icons are no format of the picture reader's table: it refuses them whole or not.
        QVERIFY(IMG::Image(m_dir.filePath(name + ".ico")).isNull());
    }
}

void TestFrameReader::gifFramesAsQtDrawsThem_data()
{
    QTest::addColumn<QString>("file");
    bool any = false;
    for (const char* folder : {"gif/gif-test-suite", "gif/misc"}) {
        const QString dir = TestSupport::testDataFile(QString::fromLatin1(folder));
        // Without the folder the list is empty and the loop adds no rows for it.
        const QStringList names = dir.isEmpty() ? QStringList() : QDir(dir).entryList({"*.gif"}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QTest::newRow(qPrintable(QString::fromLatin1(folder).section('/', 1) + '/' + name)) << QDir(dir).filePath(name);
            any = true;
        }
    }
    // Keeps one row when no GIF is found, so that the test function runs and reports a skip with
    // its reason.
    if (!any)
        QTest::newRow("test data absent") << QString();
}

// Every GIF of the test data: the frames road, the program's own GIF reader, gives each frame
// Qt's handler gives (which read them before), drawn over the ones before it, with its delay.
void TestFrameReader::gifFramesAsQtDrawsThem()
{
    QFETCH(QString, file);
    if (file.isEmpty())
        QSKIP("the GIF test data is not present");
    ImageFrameReader reader(file);
    // Having no frames is accepted only if the picture reader refuses the file too; otherwise a
    // reader that failed on every GIF would pass, as the loop below would have nothing to compare.
    if (reader.frameCount() == 0)
        QVERIFY(IMG::Image(file).isNull());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The format is named, so Qt's GIF handler is used whatever the file is called. It reads from
    // f, which therefore has to stay open for as long as qt is used.
    QImageReader qt(&f, "gif");
    const int count = reader.frameCount();
    if (count > 0)
        QCOMPARE(count, qt.imageCount());
    for (int i = 0; i < count; ++i) {
        // Qt hands out frames one after another, so this loop has to go up from 0 and call read()
        // once a frame to keep both readers in step.
        const QImage expected = qt.read();
        // Asked after read(), it gives the delay of the frame just read. Negative answers are
        // raised to 0, the value the frame reader uses for no delay.
        const int expectedDelay = qMax(0, qt.nextImageDelay());
        int delay = -1;
        const QImage frame = reader.frame(i, &delay);
        // Both must fail at the same frame. Once they do, the loop ends, as there are no pixels to
        // compare.
        QVERIFY2(frame.isNull() == expected.isNull(), qPrintable(QStringLiteral("frame %1").arg(i)));
        if (frame.isNull())
            break;
        // Equal sizes are needed before the pixel loop, which takes its bounds from one image and
        // reads both.
        QCOMPARE(frame.size(), expected.size());
        QCOMPARE(frame.format(), expected.format());
        // Stored values: a clear pixel's colour counts too.
        const QImage a = frame.convertToFormat(QImage::Format_ARGB32);
        const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
        // Counts every differing pixel but records only the first, row by row from the top:
        // differ++ == 0 is true just once, and is evaluated only where the pixels differ.
        int differ = 0;
        QPoint at;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && differ++ == 0)
                    at = QPoint(x, y);
        QVERIFY2(differ == 0, qPrintable(QStringLiteral("frame %1: %2 pixels differ, first at %3,%4: %5 and %6")
                                             .arg(i).arg(differ).arg(at.x()).arg(at.y())
                                             .arg(frame.pixel(at), 8, 16).arg(expected.pixel(at), 8, 16)));
        QVERIFY2(delay == expectedDelay, qPrintable(QStringLiteral("frame %1: delay %2, Qt %3").arg(i).arg(delay).arg(expectedDelay)));
    }
}

QTEST_MAIN(TestFrameReader)
#include "tst_framereader.moc"
