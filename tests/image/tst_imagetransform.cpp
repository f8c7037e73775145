/*
 * Turns and flips picture files in place with transformImageFile and checks the pixels, metadata,
 * file times and error texts that result. Most tests build a file from fixture bytes, pass it with
 * an operation and the name of a temporary, and compare the outcome with the same operation done
 * by QImage. The result is 1 for a turned file, 0 for a failure and -1 for a format that is not
 * written; after 0 or -1 the file must keep its bytes. JPEG and GIF are checked for lossless
 * turns, while PNG and TIFF are decoded and written again. Tests that need orientation tags set
 * them with the exiv2 program and are skipped without it.
 */
#include "common/fs/AtomicFile.h"
#include "common/fs/AtomicWrite.h"
#include "common/fs/FileOperations.h"
#include "common/shell/CoLanguage.h"
#include "image/Exif.h"
#include "image/ImageTransform.h"
#include "image/Image.h"
#include "image/encode/ImageEncoder.h"

#include "GifFixtures.h"
#include "HostilePictures.h"
#include "JpegFixtures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

// A static plugin registers itself only if the program names it. The PSD row of otherFormats
// relies on this reader.
Q_IMPORT_PLUGIN(QPsdPlugin)

namespace {

// Flat 8 × 8 blocks of distinct greys: a grey JPEG of them decodes exactly, whichever way the
// coefficients were turned.
QImage blocks(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Blocks are numbered row by row and each number n becomes 20 + n * 23 % 220, a grey
            // from 20 to 239. As 23 and 220 share no factor, the first 220 blocks all differ. In a
            // 32 wide image the block at column 2, row 2 is n = 2 * 4 + 2 = 10, so 230 % 220 = 10
            // and the grey is 30.
            const int g = 20 + ((y / 8) * ((w + 7) / 8) + x / 8) * 23 % 220;
            image.setPixel(x, y, qRgb(g, g, g));
        }
    return image;
}

// Gives the pixels as they lie in the file. Auto-transform is off, or the reader would apply an
// orientation tag and hide whether the pixels themselves were turned. One common format lets a
// grey JPEG be compared with a colour image.
QImage storedPixels(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The reference for the operations under test: 2 and 3 flip, 4 to 6 turn clockwise by 90, 180 and
// 270 degrees, and 1 falls to the default and changes nothing. Right-angle turns in QImage move
// pixels without blending them, so exact comparison is possible.
QImage applyOperation(const QImage& image, int op)
{
    switch (op) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(false, true);
    case 4: return image.transformed(QTransform().rotate(90));
    case 5: return image.transformed(QTransform().rotate(180));
    case 6: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

// How a viewer shows stored pixels tagged with the orientation.
QImage displayed(const QImage& stored, int orientation)
{
    // Orientation values are not operation numbers: orientation 3 is the half turn, operation 5,
    // and orientation 4 the vertical flip, operation 3.
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return applyOperation(stored, 5);
    case 4: return stored.mirrored(false, true);
    // The mirror must come before the turn. For a picture W wide, (x, y) goes to (W-1-x, y) and
    // then, turned by 270 degrees, to (y, x): rows and columns change places. The other order
    // would give orientation 7.
    case 5: return applyOperation(stored.mirrored(true, false), 6);
    case 6: return applyOperation(stored, 4);
    case 7: return applyOperation(stored.mirrored(true, false), 4);
    case 8: return applyOperation(stored, 6);
    default: return stored;
    }
}

// Empty if the program is not on the PATH, which the tests that need it take as the sign to skip.
QString exiv2()
{
    return QStandardPaths::findExecutable(QStringLiteral("exiv2"));
}

// True only if the program ended by itself within 30 s with code 0. The exit status is checked
// first because the exit code means nothing after a crash. Pass no output to ignore what it
// prints.
bool runExiv2(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess p;
    p.start(exiv2(), arguments);
    if (!p.waitForFinished(30000))
        return false;
    if (output)
        *output = p.readAllStandardOutput().trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Asks for the bare value of one key, so a tag the file lacks comes back as an empty array.
QByteArray tagValue(const QString& path, const QString& key)
{
    QByteArray out;
    QProcess p;
    p.start(exiv2(), {QStringLiteral("-q"), QStringLiteral("-g"), key, QStringLiteral("-Pv"), path});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed();
}

// A file that cannot be opened reads as empty, which then fails the comparison with a fixture's
// bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly cuts an existing file to nothing first, so no tail of longer old content remains. The
// file is closed on return and its path can be used at once.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

GifFixtures::Frame gifFrame(const QRect& rect, int delay, bool interlaced, const QVector<QRgb>& palette, int seed)
{
    GifFixtures::Frame f;
    f.rect = rect;
    f.delayCs = delay;
    f.interlaced = interlaced;
    f.palette = palette;
    // Indices run 0, 3, 2, 1 and repeat, shifted by seed so that frames differ. In a frame 9 wide,
    // each row begins 9 * 7 = 63 steps on, 63 % 4 = 3, so neighbouring rows differ and a vertical
    // flip shows.
    for (int i = 0; i < rect.width() * rect.height(); ++i)
        f.indices << uchar((i * 7 + seed) % 4);
    return f;
}

// The indices of a frame turned the way a picture is turned.
QVector<uchar> turnedIndices(const GifFixtures::Frame& f, int op)
{
    QImage image(f.rect.width(), f.rect.height(), QImage::Format_Indexed8);
    // setPixel refuses an index beyond the colour table, so the table needs entries even though
    // its colours are never looked at.
    image.setColorCount(256);
    for (int y = 0; y < f.rect.height(); ++y)
        for (int x = 0; x < f.rect.width(); ++x)
            image.setPixel(x, y, f.indices[y * f.rect.width() + x]);
    const QImage turned = applyOperation(image, op);
    QVector<uchar> out;
    // Reading pixel by pixel leaves out the padding QImage keeps at the end of its scan lines, so
    // the result is packed like Frame::indices.
    for (int y = 0; y < turned.height(); ++y)
        for (int x = 0; x < turned.width(); ++x)
            out << uchar(turned.pixelIndex(x, y));
    return out;
}

// A 16-bit RGBA picture of distinct corners as the program saves it: uncompressed TIFF or PNG.
QByteArray sixteenBit(const char* format, int w, int h)
{
    QImage picture(w, h, QImage::Format_RGBA64);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgba64*>(picture.scanLine(y));
        // Red runs from 0 to 65535 across the width and green down the height; qMax keeps a side
        // of one pixel from dividing by zero. Blue wraps at 16 bits, which only adds variety. At x
        // = 10, y = 0 it is 70 * 257 = 17990, a value whose low byte matters, so a loss to 8 bits
        // can be seen.
        for (int x = 0; x < w; ++x)
            row[x] = qRgba64(quint16(x * 65535 / qMax(1, w - 1)), quint16(y * 65535 / qMax(1, h - 1)),
                             quint16((x * 7 + y * 13) * 257), 0xffff);
    }
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QImageWriter writer(&b, format);
    // Zero asks for no compression, so the size of a TIFF follows from its pixels. A failed write
    // gives an empty array, which callers must check.
    writer.setCompression(0);
    return writer.write(picture) ? bytes : QByteArray();
}

// Bytes that cannot be decoded give a null image.
QImage decoded(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

} // namespace

class TestImageTransform : public QObject {
    Q_OBJECT

private:
    // Shared by the tests and removed with the object. Tests that damage a folder make one of
    // their own.
    QTemporaryDir m_dir;
    // Grows with each file, so rows that use the same name never meet each other's files.
    int m_counter = 0;

    // The number goes in front, as in "1-o.jpg", so the name keeps its extension.
    QString newFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::number(++m_counter) + QLatin1Char('-') + name);
        writeFile(path, bytes);
        return path;
    }
    // The temporary lies beside the picture, with the prefix that strayTemporaries looks for.
    QString tempFor(const QString& path)
    {
        return FS::tempFileName(QFileInfo(path).absolutePath(), QStringLiteral(".turn-"));
    }
    // The folder holds only the files the tests made: no temporary file is left behind.
    int strayTemporaries() const
    {
        // A leading dot hides a file on Unix, so without QDir::Hidden the count would be 0 even
        // with leftovers.
        return QDir(m_dir.path()).entryList({QStringLiteral(".turn-*")}, QDir::Files | QDir::Hidden).size();
    }

private slots:
    void initTestCase();
    void orientationTable_data();
    void orientationTable();
    void mcuTrim();
    void libjpegWarningFails();
    void hostileJpegIsNotTurned_data();
    void hostileJpegIsNotTurned();
    void keepsFileTimesPast2038();
    void failedMetadataWriteStillDropsOrientation();
    void untaggedJpegKeepsMarkers();
    void animatedGifKeepsFrames_data();
    void animatedGifKeepsFrames();
    void badGifIsLeftAlone_data();
    void badGifIsLeftAlone();
    void otherFormats_data();
    void otherFormats();
    void unwritableTemporaryKeepsFile();
    void failedTurnSaysWhy_data();
    void failedTurnSaysWhy();
    void turnWriteFaults_data();
    void turnWriteFaults();
    void turnReadsThroughTheFile_data();
    void turnReadsThroughTheFile();
    void turnHoldsTwoPicturesAtMost_data();
    void turnHoldsTwoPicturesAtMost();
    void resetOrientationInPlace();
};

void TestImageTransform::initTestCase()
{
    // The failures' words as a user reads them, with their figures.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    // The base folder is set before the load, so the texts come from the source tree's resources.
    CoLanguage::loadLanguage("en");
}

void TestImageTransform::orientationTable_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("op");
    const char* ops[] = {"upright", "flip h", "flip v", "rotate 90", "rotate 180", "rotate 270"};
    // Eight orientations by six operations give 48 rows, each a combination that must end in the
    // right pixels.
    for (int o = 1; o <= 8; ++o)
        for (int op = 1; op <= 6; ++op)
            QTest::addRow("orientation %d, %s", o, ops[op - 1]) << o << op;
    QTest::newRow("orientation 9 counts as 1, rotate 90") << 9 << 4;
}

void TestImageTransform::orientationTable()
{
    if (exiv2().isEmpty())
        QSKIP("exiv2 is not installed");
    QFETCH(int, orientation);
    QFETCH(int, op);
    // One grey channel at top quality, together with flat blocks, decodes without loss. The sides
    // 32 and 24 are multiples of 8, so no partial block is trimmed, and they differ, so a quarter
    // turn shows in the size.
    JpegFixtures::Options grey;
    grey.kind = JpegFixtures::Options::Grey;
    grey.quality = 100;
    const QString path = newFile(QStringLiteral("o.jpg"), JpegFixtures::encode(blocks(32, 24), grey));
    // Taken before the turn, which overwrites the file.
    const QImage stored = storedPixels(path);
    QVERIFY(runExiv2({QStringLiteral("-q"), QStringLiteral("-M"),
                      QStringLiteral("set Exif.Image.Orientation Short %1").arg(orientation), path}));
    // Makes sure the tag was really set; otherwise the row would test an upright picture.
    QCOMPARE(tagValue(path, QStringLiteral("Exif.Image.Orientation")), QByteArray::number(orientation));

    QCOMPARE(IMG::transformImageFile(op, path, tempFor(path), false), 1);

    // The operation applies to what a viewer shows, so the orientation comes first. With
    // orientation 6 and operation 4 two quarter turns add up to a half turn, and the size stays 32
    // x 24. Orientation 9 is outside 1 to 8 and counts as 1.
    const QImage expected = applyOperation(displayed(stored, orientation > 8 ? 1 : orientation), op);
    const QImage got = storedPixels(path);
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
    // Shown untagged: a viewer must not turn it again.
    const QByteArray after = tagValue(path, QStringLiteral("Exif.Image.Orientation"));
    QVERIFY2(after.isEmpty() || after == "1", after.constData());
    QCOMPARE(strayTemporaries(), 0);
}

void TestImageTransform::mcuTrim()
{
    // 4:2:0 colour: 16 × 16 blocks. The partial block row that would become the left edge goes.
    const QString path = newFile(QStringLiteral("mcu.jpg"), JpegFixtures::encode(JpegFixtures::gradient(48, 40)));
    QCOMPARE(storedPixels(path).size(), QSize(48, 40));
    QCOMPARE(IMG::transformImageFile(4, path, tempFor(path), false), 1);
    // 40 = 2 * 16 + 8, so the bottom 8 rows are a partial block row. Turned by 90 degrees they
    // would lie at the left, where JPEG allows no partial block, so the height drops to 32 and
    // becomes the width.
    QCOMPARE(storedPixels(path).size(), QSize(32, 48));

    QByteArray bytes = JpegFixtures::encode(JpegFixtures::gradient(48, 40));
    QBuffer in(&bytes), out;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    // Starting at -1 shows that transformJpeg itself fills in the size of the turned picture.
    int w = -1, h = -1;
    QVERIFY(IMG::transformJpeg(6, &in, &out, &w, &h));
    QCOMPARE(QSize(w, h), QSize(40, 48)); // at 270° the partial bottom row stays on the right
}

void TestImageTransform::libjpegWarningFails()
{
    const QByteArray whole = JpegFixtures::encode(JpegFixtures::gradient(64, 64));
    // Cut inside the scan: libjpeg warns of a premature end and fills in the rest.
    const QByteArray cut = whole.left(whole.size() * 2 / 3);
    const QString path = newFile(QStringLiteral("cut.jpg"), cut);
    // A lossless copy of the cut file would make the filled-in part permanent, so a mere warning
    // must fail the turn.
    QCOMPARE(IMG::transformImageFile(4, path, tempFor(path), false), 0);
    QCOMPARE(readAll(path), cut);
    QCOMPARE(strayTemporaries(), 0);

    // QBuffer needs an array it may change, and cut is const.
    QByteArray copy = cut;
    QBuffer in(&copy), out;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    // Operation 1 fails as well: even a plain copy reads the whole scan. The two size pointers may
    // be null.
    QVERIFY(!IMG::transformJpeg(1, &in, &out, nullptr, nullptr));
}

// A turn reads every scan and keeps every coefficient, as a decode does: the decode's bounds hold.
void TestImageTransform::hostileJpegIsNotTurned_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each scan of a progressive file can pass over the whole picture again, so the cost grows
    // with the number of scans and not only with the bytes.
    QTest::newRow("progressive 2048 x 2048 of 20000 scans") << HostilePictures::manyScans(2048, 20000);
    QTest::newRow("8 x 8 after 70000 comments") << HostilePictures::afterSegments(70000, 0xFE);
    // The header states 268435456 pixels while the data codes only 256, so memory taken on the
    // header's word would be far out of proportion.
    QTest::newRow("16 x 16 stating 16384 x 16384")
        << HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16)), 16384, 16384);
    // Comments fill no picture: only the scans' coded bytes count.
    HostilePictures::JpegCoding grey;
    grey.grey = true;
    QTest::newRow("grey 16 x 16 stating 16384 x 16384 after 262 KB of comments")
        << HostilePictures::withComments(
               HostilePictures::stating(HostilePictures::jpeg(HostilePictures::pattern(16, 16), grey), 16384, 16384),
               262144);
}

void TestImageTransform::hostileJpegIsNotTurned()
{
    QFETCH(QByteArray, bytes);
    const QString path = newFile(QStringLiteral("hostile.jpg"), bytes);
    QElapsedTimer clock;
    // Started after the file is written, so only the turn is timed.
    clock.start();
    QCOMPARE(IMG::transformImageFile(4, path, tempFor(path), false), 0);
    // Returning 0 is not enough: the refusal has to come before the costly work is done.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(strayTemporaries(), 0);
}

void TestImageTransform::keepsFileTimesPast2038()
{
    const qint64 in2040 = QDateTime(QDate(2040, 6, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    // Guards the test itself: the time must lie beyond 2147483647 s, or a 32-bit time would pass
    // as well.
    QVERIFY(in2040 > qint64(std::numeric_limits<qint32>::max()));
    const QString path = newFile(QStringLiteral("t.jpg"), JpegFixtures::encode(JpegFixtures::gradient(32, 32)));
    QVERIFY(FS::setFileTime(path, 0, in2040));
    // The fourth argument asks for the file's times to be kept although its content is replaced.
    QCOMPARE(IMG::transformImageFile(5, path, tempFor(path), true), 1);
    qint64 created = 0, modified = 0;
    QVERIFY(FS::fileTime(path, &created, &modified));
    QCOMPARE(modified, in2040);

    const QString other = newFile(QStringLiteral("u.jpg"), JpegFixtures::encode(JpegFixtures::gradient(32, 32)));
    QVERIFY(FS::setFileTime(other, 0, in2040));
    // Without that request the file carries the time of the turn, which must lie before 2040.
    QCOMPARE(IMG::transformImageFile(5, other, tempFor(other), false), 1);
    QVERIFY(FS::fileTime(other, &created, &modified));
    QVERIFY(modified < in2040);
}

void TestImageTransform::failedMetadataWriteStillDropsOrientation()
{
    if (exiv2().isEmpty())
        QSKIP("exiv2 is not installed");
    JpegFixtures::Options grey;
    grey.kind = JpegFixtures::Options::Grey;
    grey.quality = 100;
    const QString path = newFile(QStringLiteral("xmp.jpg"), JpegFixtures::encode(blocks(32, 24), grey));
    const QImage stored = storedPixels(path);
    QVERIFY(runExiv2({QStringLiteral("-q"), QStringLiteral("-M"), QStringLiteral("set Exif.Image.Orientation Short 6"),
                      QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Ascii Maker"), path}));
    // An XMP packet that fits its segment but, written again with its quotes escaped, cannot:
    // every metadata write of this file fails.
    const QByteArray packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:Label>"
                              + QByteArray(20000, '"') + "</xmp:Label></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The length of 29 is given because the identifier ends in a NUL byte, which belongs to it and
    // which the plain string constructor would drop.
    const QByteArray body = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length is stored high byte first and counts its own two bytes but not the
    // marker, hence the + 2.
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    QByteArray bytes = readAll(path);
    // Offset 2 is just behind the two-byte start marker, which must stay first in a JPEG.
    bytes.insert(2, segment);
    QVERIFY(writeFile(path, bytes));
    IMG::Exif probe(path);
    // Index 22 gives the orientation here. Reading 6 shows that the inserted segment did not keep
    // the Exif data from being found.
    QCOMPARE(probe.value(22).toInt(), 6);
    QByteArray rewritten = bytes;
    // Proves the premise of the test. Written as &quot; the 20000 quotes take 120000 bytes, more
    // than the 65535 a segment length can state, so the save fails. 24 x 32 is the size of the
    // picture once turned.
    QVERIFY(!probe.saveForImage(rewritten, 24, 32, false));

    // Operation 1 adds no turn of its own but still brings the pixels upright, here by the quarter
    // turn of orientation 6.
    QCOMPARE(IMG::transformImageFile(1, path, tempFor(path), false), 1);
    QCOMPARE(storedPixels(path), displayed(stored, 6));
    // The copied Exif block was kept, its orientation reset in place.
    QCOMPARE(tagValue(path, QStringLiteral("Exif.Image.Orientation")), QByteArray("1"));
    // The maker's tag shows that the block was kept as a whole, not replaced by one with only an
    // orientation.
    QCOMPARE(tagValue(path, QStringLiteral("Exif.Image.Make")), QByteArray("Maker"));
}

void TestImageTransform::untaggedJpegKeepsMarkers()
{
    QByteArray bytes = JpegFixtures::encode(blocks(16, 16));
    // An application marker no metadata reader knows, which the lossless copy keeps.
    bytes.insert(2, QByteArray("\xFF\xE9\x00\x07hello", 9));
    const QString path = newFile(QStringLiteral("c.jpg"), bytes);
    // No metadata is found, so this file takes the way of a picture that has none to write back.
    QVERIFY(IMG::Exif(path).isEmpty());
    QCOMPARE(IMG::transformImageFile(2, path, tempFor(path), false), 1);
    QVERIFY(readAll(path).contains("\xFF\xE9\x00\x07hello"));
}

void TestImageTransform::animatedGifKeepsFrames_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("flip h") << 2;
    QTest::newRow("flip v") << 3;
    QTest::newRow("rotate 90") << 4;
    QTest::newRow("rotate 180") << 5;
    QTest::newRow("rotate 270") << 6;
    QTest::newRow("upright") << 1;
}

void TestImageTransform::animatedGifKeepsFrames()
{
    QFETCH(int, op);
    // The two palettes share no colour, so a frame that ended up with the wrong one would show.
    const QVector<QRgb> global{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0)};
    const QVector<QRgb> local{qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)};
    // Frames 2 and 3 cover only part of the 20 x 12 screen, each at its own offset, and the second
    // is interlaced with its own palette. The delays differ too, so frames that changed places
    // cannot pass.
    const QList<GifFixtures::Frame> frames{gifFrame(QRect(0, 0, 20, 12), 10, false, {}, 0),
                                           gifFrame(QRect(3, 2, 9, 7), 25, true, local, 1),
                                           gifFrame(QRect(11, 1, 9, 10), 70, false, {}, 2)};
    const QByteArray source = GifFixtures::write(20, 12, global, frames, 3);
    const QString path = newFile(QStringLiteral("a.gif"), source);
    QCOMPARE(IMG::transformImageFile(op, path, tempFor(path), false), 1);

    const GifFixtures::Slurped got = GifFixtures::read(readAll(path));
    // Checked first, since the fields of a failed read would mean nothing.
    QVERIFY(got.ok);
    const bool swap = op == 4 || op == 6;
    QCOMPARE(QSize(got.width, got.height), swap ? QSize(12, 20) : QSize(20, 12));
    QCOMPARE(got.frames.size(), 3);
    QVERIFY(got.applicationBlocks.contains(QByteArray("NETSCAPE2.0")));
    // The block after NETSCAPE2.0 holds a 1 and then the loop count, low byte first: 3, as written
    // into the source.
    QVERIFY(got.applicationBlocks.contains(QByteArray("\x01\x03\x00", 3)));
    for (int i = 0; i < 3; ++i) {
        const GifFixtures::Frame& s = frames[i];
        const GifFixtures::Frame& g = got.frames[i];
        const int L = s.rect.x(), T = s.rect.y(), W = s.rect.width(), H = s.rect.height();
        QRect expected = s.rect;
        // A frame's place turns with the screen, not about the frame itself. The second frame has
        // L 3, T 2, W 9 and H 7: at 90 degrees its left edge is 12 - 7 - 2 = 3 and its top 3, at
        // 270 degrees its left edge is 2 and its top 20 - 9 - 3 = 8. In both cases it is then 7
        // wide and 9 high.
        switch (op) {
        case 2: expected = QRect(20 - W - L, T, W, H); break;
        case 3: expected = QRect(L, 12 - H - T, W, H); break;
        case 4: expected = QRect(12 - H - T, L, H, W); break;
        case 5: expected = QRect(20 - W - L, 12 - H - T, W, H); break;
        case 6: expected = QRect(T, 20 - W - L, H, W); break;
        default: break;
        }
        QCOMPARE(g.rect, expected);
        QCOMPARE(g.delayCs, s.delayCs);
        // Frames are written row after row, even where the source was interlaced.
        QVERIFY(!g.interlaced);
        QCOMPARE(g.palette, s.palette);
        QCOMPARE(g.indices, turnedIndices(s, op));
    }
}

void TestImageTransform::badGifIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QVector<QRgb> global{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    const QByteArray good = GifFixtures::write(8, 8, global, {gifFrame(QRect(0, 0, 8, 8), 0, false, {}, 0)}, -1);
    // The terminator is the last byte of a GIF, so one byte less leaves the picture data whole and
    // only the end missing.
    QTest::newRow("cut before the terminator") << good.left(good.size() - 1);
    QTest::newRow("cut inside the frame") << good.left(good.size() - 6);
    // The frame starts at 4 and is 8 wide, so it ends at 12 on a screen of 8.
    QTest::newRow("frame outside the screen")
        << GifFixtures::write(8, 8, global, {gifFrame(QRect(4, 0, 8, 8), 0, false, {}, 0)}, -1);
    // 65535 × 65535: far more pixels than any picture may have.
    QByteArray huge = good;
    // Width and height follow the six-byte signature, two bytes each. Writing to huge detaches it
    // from good, which stays as it was.
    huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF);
    QTest::newRow("screen too large") << huge;
}

void TestImageTransform::badGifIsLeftAlone()
{
    QFETCH(QByteArray, bytes);
    const QString path = newFile(QStringLiteral("bad.gif"), bytes);
    QCOMPARE(IMG::transformImageFile(4, path, tempFor(path), false), 0);
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(strayTemporaries(), 0);
}

void TestImageTransform::otherFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        JpegFixtures::gradient(6, 4).save(&b, "PNG");
    }
    // The length is given because the literal contains NUL bytes, at which a plain string would
    // end.
    QByteArray psd("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x01\x00\x00\x00\x01\x00\x08\x00\x03", 26);
    psd += QByteArray(12, '\0') + QByteArray("\x00\x00\x10\x20\x30", 5);
    QTest::newRow("PNG turned and written as PNG") << "p.png" << png << 1;
    QTest::newRow("PSD is read but not written") << "p.psd" << psd << -1;
    QTest::newRow("SVG is read but not written")
        << "s.svg"
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>")
        << -1;
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the f
    // of "ftyp" would join \x18. The C of "CR" in the next row is parted for the same reason.
    QTest::newRow("video") << "v.mp4" << QByteArray("\x00\x00\x00\x18" "ftypmp42", 12) << -1;
    QTest::newRow("camera raw") << "r.cr2" << QByteArray("II*\x00\x10\x00\x00\x00" "CR", 10) << -1;
    // Too little to be read as any picture, so it counts as a failure (0) and not as a format that
    // is not written (-1).
    QTest::newRow("two bytes") << "two.jpg" << QByteArray("\xFF\xD8", 2) << 0;
    QTest::newRow("operation outside 1-6") << "seven.png" << png << 0;
}

void TestImageTransform::otherFormats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    const QString path = newFile(name, bytes);
    // The row named "seven" carries the same valid PNG as the first, so the operation number alone
    // makes it fail.
    const int op = name.startsWith(QLatin1String("seven")) ? 7 : 4;
    QCOMPARE(IMG::transformImageFile(op, path, tempFor(path), false), result);
    QCOMPARE(strayTemporaries(), 0);
    if (result != 1) {
        QCOMPARE(readAll(path), bytes);
        return;
    }
    QImage expected;
    expected.loadFromData(bytes);
    const QImage got(path);
    // Asks the reader for the format of the new file, which must still be PNG.
    QCOMPARE(QImageReader(path).format(), QByteArray("png"));
    // Both sides are brought to one format, so a different pixel layout after the save does not
    // count as a difference.
    QCOMPARE(got.convertToFormat(QImage::Format_RGB32),
             applyOperation(expected, op).convertToFormat(QImage::Format_RGB32));
}

void TestImageTransform::unwritableTemporaryKeepsFile()
{
    const QByteArray bytes = JpegFixtures::encode(JpegFixtures::gradient(16, 16));
    const QString path = newFile(QStringLiteral("keep.jpg"), bytes);
    // First a temporary in a folder that does not exist, then no name at all: neither may cost the
    // user the original.
    QCOMPARE(IMG::transformImageFile(4, path, m_dir.filePath(QStringLiteral("missing/folder/tmp")), false), 0);
    QCOMPARE(IMG::transformImageFile(4, path, QString(), false), 0);
    QCOMPARE(readAll(path), bytes);
}

void TestImageTransform::failedTurnSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Noise, so no coding writes it in a few kilobytes.
    QImage noise(400, 300, QImage::Format_RGB32);
    quint32 seed = 99;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // Unsigned arithmetic wraps by definition. The low bits of such a generator repeat
            // quickly, the lowest simply alternating, so the shift drops eight of them and leaves
            // 24 for the colour.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    const auto encoded = [&noise](const char* format) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        noise.save(&b, format, 95);
        return bytes;
    };
    // A write beyond the process's file size limit fails with EFBIG. The expected text is built
    // from the same key and system message, so it follows the language and the C library.
    const QString full = QCoreApplication::translate("FS", "error/writereason").arg(QString::fromLocal8Bit(strerror(EFBIG)));
    QTest::newRow("PNG, turned and written again") << "n.png" << encoded("png") << full;
    QTest::newRow("JPEG, turned without loss") << "n.jpg" << encoded("jpeg") << full;
    QTest::newRow("TIFF, turned and written again") << "n.tif" << encoded("tiff") << full;
    // The leading m of the name tells the test to pass no temporary. The reason then is the
    // general one, with no system message.
    QTest::newRow("the temporary cannot be made") << "m.png" << encoded("png")
                                                  << QCoreApplication::translate("FS", "error/write");
}

// A turn that cannot be written leaves the file byte for byte and says why.
void TestImageTransform::failedTurnSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = newFile(name, bytes);
    const bool noTemporary = name.startsWith(QLatin1Char('m'));
    QString error;
    // None of the results the turn gives in these tests, so a value that was never set cannot
    // pass.
    int result = -2;
    {
        const QString temporary = noTemporary ? QString() : tempFor(path);
        // A quarter of the file's size is too small for the turned noise. The limit lives only to
        // the closing brace, so the checks after it run without it.
        TestSupport::FileSizeLimit full(quint64(bytes.size() / 4));
        QVERIFY(full.isActive());
        result = IMG::transformImageFile(4, path, temporary, false, &error);
    }
    QCOMPARE(result, 0);
    QCOMPARE(error, reason);
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(strayTemporaries(), 0);
}

// Every road of the turn at a write that fails, and at a folder no file can be made in: the file
// stays byte for byte, no temporary is left, and the words name the file's own reason.
void TestImageTransform::turnWriteFaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");
    const QByteArray tiff = sixteenBit("tiff", 96, 64);
    const QByteArray png = sixteenBit("png", 96, 64);
    const QVector<QRgb> palette{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0)};
    QList<GifFixtures::Frame> frames;
    for (int i = 0; i < 6; ++i)
        frames << gifFrame(QRect(0, 0, 96, 64), 10, false, {}, i);
    const QByteArray gif = GifFixtures::write(96, 64, palette, frames, 0);
    const QByteArray jpeg = JpegFixtures::encode(JpegFixtures::gradient(256, 192));
    // Ends the data function if a fixture could not be encoded, so the rows never run on empty
    // files.
    QVERIFY(!tiff.isEmpty() && !png.isEmpty());
    const struct {
        const char* kind;
        const char* name;
        QByteArray bytes;
    } kinds[] = {{"16-bit TIFF", "w.tif", tiff}, {"16-bit PNG", "w.png", png}, {"GIF", "w.gif", gif},
                 {"JPEG", "w.jpg", jpeg}};
    for (const auto& k : kinds) {
        // Four kinds by four faults make 16 rows, less the two left out below, so 14 run.
        for (const char* fault : {"disk full", "read-only folder", "folder gone", "temporary's folder gone"}) {
            // The re-encoded pictures make their own temporary: the caller's is the lossless
            // roads' alone.
            const bool reencoded = QByteArray(k.name) == "w.tif" || QByteArray(k.name) == "w.png";
            if (reencoded && QByteArray(fault) == "temporary's folder gone")
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(k.kind), QLatin1String(fault))))
                << QString::fromLatin1(k.name) << k.bytes << QString::fromLatin1(fault);
        }
    }
}

void TestImageTransform::turnWriteFaults()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    // A folder for this row alone, since the faults lock or remove it and the shared one must stay
    // usable.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    QVERIFY(writeFile(path, bytes));
    QString error;
    int result = -2;
    QString reason;
    if (fault == QLatin1String("disk full")) {
        reason = QCoreApplication::translate("FS", "error/writereason").arg(QString::fromLocal8Bit(strerror(EFBIG)));
        // Made before the limit applies, so the failure falls in the writing of the picture.
        const QString temporary = FS::tempFileFor(path, QStringLiteral("turn"));
        QVERIFY(!temporary.isEmpty());
        // The disk fills as the turned picture's first bytes go in.
        TestSupport::FileSizeLimit full(256);
        QVERIFY(full.isActive());
        result = IMG::transformImageFile(4, path, temporary, false, &error);
    } else if (fault == QLatin1String("read-only folder")) {
        // Permission bits do not hold back root, so the folder is made immutable instead; creating
        // a file in it then fails with EPERM.
        if (!TestSupport::setImmutable(folder, true))
            QSKIP("the file system cannot make the folder read-only for root");
        const QString temporary = FS::tempFileFor(path, QStringLiteral("turn"));
        result = IMG::transformImageFile(4, path, temporary, false, &error);
        // Undone before the first check, because a failed check returns at once and the locked
        // folder could not be removed.
        TestSupport::setImmutable(folder, false);
        QVERIFY(temporary.isEmpty());
        reason = QCoreApplication::translate("FS", "error/cannotcreate")
                     .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(strerror(EPERM)));
    } else if (fault == QLatin1String("folder gone")) {
        // The folder went between the listing that showed the file and the turn.
        const QString temporary = FS::tempFileFor(path, QStringLiteral("turn"));
        QVERIFY(!temporary.isEmpty());
        QVERIFY(QDir(folder).removeRecursively());
        result = IMG::transformImageFile(4, path, temporary, false, &error);
        reason = QCoreApplication::translate("FS", "error/nofolder").arg(QDir::toNativeSeparators(folder));
        QCOMPARE(result, 0);
        // Checked here and not at the end, since the checks there read the picture, which went
        // with its folder.
        QCOMPARE(error, reason);
        // Nothing is made in its place.
        QVERIFY(!QFileInfo::exists(folder));
        return;
    } else {
        // The temporary's folder went between its making and the turn.
        const QString gone = dir.filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(gone));
        const QString temporary = FS::tempFileFor(gone + QLatin1Char('/') + name, QStringLiteral("turn"));
        QVERIFY(!temporary.isEmpty());
        QVERIFY(QDir(gone).removeRecursively());
        result = IMG::transformImageFile(4, path, temporary, false, &error);
        // The reason names the temporary's folder, not the picture's, which still exists.
        reason = QCoreApplication::translate("FS", "error/nofolder").arg(QDir::toNativeSeparators(gone));
    }
    QCOMPARE(result, 0);
    QCOMPARE(error, reason);
    QCOMPARE(readAll(path), bytes);
    // The picture must be the only file left. Listing everything also finds a temporary whose name
    // was chosen by the code under test.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
}

// A picture file is read through the file by the program's reader, never held whole in a byte
// array: with the lossless road's whole-file limit far below their sizes, 16-bit TIFF and PNG
// still turn (the TIFF each way, the half turn in the picture's own rows), while a JPEG past it
// is refused with its figures and stays as it was.
void TestImageTransform::turnReadsThroughTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("op");
    const QByteArray tiff = sixteenBit("tiff", 160, 96);
    const QByteArray png = sixteenBit("png", 160, 96);
    for (int op = 2; op <= 6; ++op)
        QTest::newRow(qPrintable(QStringLiteral("16-bit TIFF, operation %1").arg(op))) << "t.tif" << tiff << op;
    QTest::newRow("16-bit PNG, a quarter turn") << "p.png" << png << 4;
    QTest::newRow("JPEG past the whole-file limit") << "j.jpg" << JpegFixtures::encode(JpegFixtures::gradient(256, 192))
                                                    << 4;
}

void TestImageTransform::turnReadsThroughTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, op);
    const qint64 limit = 1024;
    // The files must lie well beyond the limit, or a turn that read them whole would pass
    // unnoticed. The TIFF's pixels alone take 160 * 96 * 8 = 122880 bytes.
    QVERIFY(bytes.size() > 4 * limit);
    const QString path = newFile(name, bytes);
    IMG::setWholeFileTurnLimit(limit);
    QString error;
    const int result = IMG::transformImageFile(op, path, tempFor(path), false, &error);
    // Set back before the first check, because a failed one returns at once and the small limit
    // would stay for later tests.
    IMG::setWholeFileTurnLimit(0);
    QCOMPARE(strayTemporaries(), 0);
    if (name.endsWith(QLatin1String(".jpg"))) {
        QCOMPARE(result, 0);
        // The figures are written as the default locale does, in units of 1000: the limit of 1024
        // bytes reads 1.0 kB in English.
        const QLocale locale;
        QCOMPARE(error, QCoreApplication::translate("IMG::ImageTransform", "image/turnwhole")
                            .arg(QStringLiteral("JPEG"),
                                 locale.formattedDataSize(bytes.size(), 1, QLocale::DataSizeSIFormat),
                                 locale.formattedDataSize(limit, 1, QLocale::DataSizeSIFormat)));
        QCOMPARE(readAll(path), bytes);
        return;
    }
    QVERIFY2(result == 1, qPrintable(error));
    QImageReader reader(path);
    const QImage got = reader.read();
    // Looked at before the conversion below, which would make a picture reduced to 8 bits per
    // channel look like a 16-bit one.
    QCOMPARE(got.depth(), 64);
    const QImage expected = applyOperation(decoded(bytes), op);
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got.convertToFormat(QImage::Format_RGBA64), expected.convertToFormat(QImage::Format_RGBA64));
}

// The turn of an uncompressed 16-bit TIFF holds the picture and its turned copy, not the file's
// bytes beside them: past what its decode and the writer's own save of a picture of its size
// take, it holds one picture, the turned one (the file's bytes held throughout would be another).
void TestImageTransform::turnHoldsTwoPicturesAtMost_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("a quarter turn") << 4;
    QTest::newRow("a half turn") << 5;
}

void TestImageTransform::turnHoldsTwoPicturesAtMost()
{
    QFETCH(int, op);
    const int side = 4096;
    // Four channels of two bytes: 4096 * 4096 * 8 = 134217728 bytes, or 128 MB.
    const qint64 picture = qint64(side) * side * 8;
    const QString path = m_dir.filePath(QStringLiteral("peak%1.tif").arg(op));
    {
        // The inner block frees the encoded bytes before anything is measured. A file larger than
        // its pixels shows that it was written uncompressed.
        const QByteArray bytes = sixteenBit("tiff", side, side);
        QVERIFY(bytes.size() > picture);
        QVERIFY(writeFile(path, bytes));
    }
    if (!TestSupport::resetPeakMemory())
        QSKIP("the peak of memory cannot be measured here");
    // What the decode and the writer take of their own, measured on the same picture.
    qint64 decode = 0, save = 0;
    {
        const qint64 before = TestSupport::residentMemory();
        const IMG::Image value(path);
        QVERIFY(!value.isNull());
        decode = TestSupport::peakMemory() - before;
        TestSupport::resetPeakMemory();
        // The decoded picture is still alive and counted in held, so save is only what the writer
        // takes on top of it.
        const qint64 held = TestSupport::residentMemory();
        QString error;
        QVERIFY2(IMG::writeImageFile(value, m_dir.filePath(QStringLiteral("saved%1.tif").arg(op)),
                                     QStringLiteral("tiff"), 100, &error),
                 qPrintable(error));
        save = TestSupport::peakMemory() - held;
    }
    QFile::remove(m_dir.filePath(QStringLiteral("saved%1.tif").arg(op)));
    // The decoded picture is gone by now. Peak and starting point are taken afresh, so the growth
    // measured is that of the turn alone.
    TestSupport::resetPeakMemory();
    const qint64 before = TestSupport::residentMemory();
    QString error;
    QCOMPARE(IMG::transformImageFile(op, path, tempFor(path), false, &error), 1);
    const qint64 grew = TestSupport::peakMemory() - before;
    // The peak comes either in the decode or while the turned picture is saved, so the larger of
    // the two counts, plus half a picture of slack. With 128 MB for the decode and 10 MB for the
    // save the bound is max(128, 138) + 64 = 202 MB. The file's bytes would add about 128 MB,
    // twice the slack.
    const qint64 bound = qMax(decode, picture + save) + picture / 2;
    QVERIFY2(grew < bound, qPrintable(QStringLiteral("peak grew by %1 MB; decode %2 MB, save %3 MB, a picture %4 MB")
                                          .arg(grew >> 20)
                                          .arg(decode >> 20)
                                          .arg(save >> 20)
                                          .arg(picture >> 20)));
    QImageReader reader(path);
    QCOMPARE(reader.size(), QSize(side, side));
    // Removed at once, as the file takes over 128 MB of the shared folder.
    QFile::remove(path);
}

void TestImageTransform::resetOrientationInPlace()
{
    if (exiv2().isEmpty())
        QSKIP("exiv2 is not installed");
    const QString path = newFile(QStringLiteral("r.jpg"), JpegFixtures::encode(blocks(8, 8)));
    QVERIFY(runExiv2({QStringLiteral("-q"), QStringLiteral("-M"), QStringLiteral("set Exif.Image.Orientation Short 8"),
                      QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Ascii Maker"), path}));
    QByteArray bytes = readAll(path);
    // The value is overwritten where it stands, so the length must not change and nothing after it
    // may move.
    const int size = bytes.size();
    QVERIFY(IMG::resetJpegOrientation(bytes));
    QCOMPARE(bytes.size(), size);
    QVERIFY(writeFile(path, bytes));
    QCOMPARE(tagValue(path, QStringLiteral("Exif.Image.Orientation")), QByteArray("1"));
    // A neighbouring tag must survive the change.
    QCOMPARE(tagValue(path, QStringLiteral("Exif.Image.Make")), QByteArray("Maker"));

    QByteArray broken = bytes;
    // The six bytes, NULs included, open the Exif block; the byte order mark of its TIFF header
    // comes right after them. Without a valid mark the numbers cannot be read, so the reset has to
    // report failure.
    const int exif = broken.indexOf(QByteArray("Exif\0\0", 6));
    broken[exif + 6] = 'X'; // neither "II" nor "MM"
    QVERIFY(!IMG::resetJpegOrientation(broken));
}

QTEST_MAIN(TestImageTransform)
#include "tst_imagetransform.moc"
