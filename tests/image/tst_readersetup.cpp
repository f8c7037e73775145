// The readers' process set-up: libtiff's warnings stay off the console, its errors reach the
// program's log, whichever reader meets the file.
#include "image/Image.h"
#include "image/ReaderSetup.h"
#include "HostilePictures.h"
#include "TestSupport.h"
#include "common/shell/AppLog.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Field {
    quint16 tag;
    quint16 value;
};

// A 2 x 2 grey little-endian TIFF with the given SHORT fields and one strip of four bytes.
QByteArray tiffWith(QList<Field> fields)
{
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
        QList<Field> fields = kPlain;
        fields.removeAt(1); // no image length
        const QString path = write(QStringLiteral("broken.tif"), tiffWith(fields));
        QVERIFY(!path.isEmpty());
        const QString before = logText();
        IMG::Image image;
        const QByteArray err = capturedStderr(m_dir.filePath(QStringLiteral("stderr2.txt")), [&] {
            image.load(path, QSize(), 0);
        });
        QVERIFY(image.isNull());
        QVERIFY2(!err.contains("TIFFReadDirectory"), err.constData());
        const QString added = logText().mid(before.size());
        QVERIFY2(added.contains(QStringLiteral(" libtiff TIFFReadDirectory: ")), qPrintable(added));
    }

    // Every damaged file adds lines to a log kept for the whole process: past the first hundred
    // errors one line says so, and later ones add nothing.
    void loggedErrorsAreBounded()
    {
        QList<Field> fields = kPlain;
        fields.removeAt(1);
        const QString path = write(QStringLiteral("broken2.tif"), tiffWith(fields));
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
