/*
 * Checks the imaging layer in SYS against a fake codec and a fake shell thumbnail source, so no
 * real picture is ever decoded. The fakes derive a picture's size from its file name and count the
 * codec calls in a shared counter. The first test sees the layer with nothing installed and then
 * installs the fakes, which all later tests depend on, so it has to stay first.
 */
#include "image/Exif.h"
#include "image/platform/SystemImaging.h"

#include <QAtomicInt>
#include <QtTest>

namespace {

// A codec that reads "pictures" whose name gives their size, and counts how often it was asked.
QAtomicInt g_calls;

// Takes the file name up to its first dot and splits it at "x": "/p/160x120.nef" gives 160 by 120.
// Anything that does not split into two parts gives an invalid size, which the fakes treat as an
// unreadable file.
QSize sizeFromName(const QString& path)
{
    const QStringList parts = path.section('/', -1).section('.', 0, 0).split('x');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

QString format(const QString& path)
{
    g_calls.ref();
    return sizeFromName(path).isValid() ? QStringLiteral("raw.general") : QString();
}

QImage read(const QString& path, QString* name)
{
    g_calls.ref();
    const QSize size = sizeFromName(path);
    if (!size.isValid())
        return QImage();
    *name = QStringLiteral("raw.general");
    // Deliberately not premultiplied, so the format expected in
    // decodeGivesPremultipliedAndItsFormat can only come from a conversion in SYS.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    return image;
}

QSize size(const QString& path)
{
    g_calls.ref();
    return sizeFromName(path);
}

QImage thumbnail(const QString& path, unsigned int, QString* name, QSize* full, qint64* taken,
                 IMG::ExifGpsTag* position)
{
    // Ignores the pixel budget and returns the full named size, which leaves the scaling to SYS.
    // The reported full size is ten times larger, so it cannot be confused with the thumbnail's.
    const QImage image = read(path, name);
    if (!image.isNull()) {
        *full = image.size() * 10;
        *taken = 1262347200000;
        position->valid = true;
        position->latitude = 35.5f;
    }
    return image;
}

QImage shell(const QString& path, int side, QSize* size, qint64* duration)
{
    if (!path.endsWith(".mp4"))
        return QImage();
    *size = QSize(640, 480);
    *duration = 3000;
    // Fills a 4:3 picture into the given square: a side of 100 gives 100x75.
    QImage image(side, side * 3 / 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

class TestSystemImaging : public QObject {
    Q_OBJECT
private slots:
    // Linux has no imaging component: until one is installed every answer is empty.
    void nullEngine()
    {
        QString name = "kept";
        QVERIFY(SYS::imageFormat("/p/160x120.nef").isEmpty());
        QVERIFY(SYS::readImage("/p/160x120.nef", &name).isNull());
        QCOMPARE(name, QStringLiteral("kept"));
        QVERIFY(!SYS::readImageSize("/p/160x120.nef").isValid());
        QVERIFY(SYS::readThumbnail("/p/160x120.nef", 10000, &name).isNull());
        QSize frame(1, 1);
        qint64 duration = 1;
        QVERIFY(SYS::shellThumbnail("/p/a.mp4", 10000, &frame, &duration).isNull());
        QCOMPARE(frame, QSize(1, 1));
        QCOMPARE(duration, qint64(1));

        // Installed at the end of this test because Qt Test runs the slots in the order they are
        // declared.
        SYS::Codec codec;
        codec.imageFormat = format;
        codec.readImage = read;
        codec.readImageSize = size;
        codec.readThumbnail = thumbnail;
        SYS::setCodec(codec);
        SYS::setShellThumbnailSource(shell);
    }

    void arwNeverReachesTheCodec_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("arw") << "/p/160x120.arw";
        QTest::newRow("ARW") << "/p/160x120.ARW";
        QTest::newRow("Arw") << "/p/160x120.Arw";
    }
    void arwNeverReachesTheCodec()
    {
        QFETCH(QString, path);
        QVERIFY(SYS::isArwFile(path));
        // Earlier tests may have raised the counter, so the check compares it before and after
        // instead of with zero.
        const int before = g_calls.loadAcquire();
        QVERIFY(SYS::imageFormat(path).isEmpty());
        QVERIFY(SYS::readImage(path).isNull());
        QVERIFY(!SYS::readImageSize(path).isValid());
        QVERIFY(SYS::readThumbnail(path, 10000).isNull());
        QCOMPARE(g_calls.loadAcquire(), before);
        // Only the last extension counts, in any letter case: a file simply named "arw" has none,
        // and "a.arw.nef" is a NEF.
        QVERIFY(!SYS::isArwFile("/p/arw"));
        QVERIFY(!SYS::isArwFile("/p/a.arw.nef"));
    }

    void decodeGivesPremultipliedAndItsFormat()
    {
        QString name;
        const QImage image = SYS::readImage("/p/40x30.nef", &name);
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(name, QStringLiteral("raw.general"));
        QCOMPARE(SYS::imageFormat("/p/40x30.nef"), QStringLiteral("raw.general"));
        QCOMPARE(SYS::readImageSize("/p/40x30.nef"), QSize(40, 30));
    }

    void thumbnailBudget_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("maxPixels");
        QTest::addColumn<QSize>("expected");
        // 160 x 120 is 19200 pixels, so both sides shrink by the root of 10000/19200, about 0.722.
        // That gives 115.5 and 86.6, cut down to 115x86.
        QTest::newRow("160 x 120 into 10000 pixels") << "/p/160x120.nef" << 10000u << QSize(115, 86);
        QTest::newRow("at most the budget: unchanged") << "/p/100x100.nef" << 10000u << QSize(100, 100);
        // The factor is the root of 100/10000, or 0.1, which would leave a height of 0.1. It is
        // held at 1, so the result of 1000 pixels exceeds the budget.
        QTest::newRow("a thin strip keeps one pixel") << "/p/10000x1.nef" << 100u << QSize(1000, 1);
    }
    void thumbnailBudget()
    {
        QFETCH(QString, path);
        QFETCH(uint, maxPixels);
        QFETCH(QSize, expected);
        QString name;
        QSize full;
        qint64 taken = 0;
        IMG::ExifGpsTag position;
        const QImage thumb = SYS::readThumbnail(path, maxPixels, &name, &full, &taken, &position);
        QCOMPARE(thumb.size(), expected);
        QCOMPARE(name, QStringLiteral("raw.general"));
        QCOMPARE(full, sizeFromName(path) * 10);
        QCOMPARE(taken, qint64(1262347200000));
        QVERIFY(position.valid);
    }

    void shellThumbnailFitsTheSquare()
    {
        QSize frame;
        qint64 duration = 0;
        const QImage image = SYS::shellThumbnail("/p/a.mp4", 10000, &frame, &duration);
        // The budget of 10000 pixels becomes a square with a side of 100, its root, and the fake
        // fills that with 100x75.
        QCOMPARE(image.size(), QSize(100, 75));
        QCOMPARE(frame, QSize(640, 480));
        QCOMPARE(duration, qint64(3000));
        // Size and duration are written only when both outs are given.
        QSize untouched(2, 2);
        // The picture still arrives when the duration pointer is null, but the frame size is left
        // alone too.
        QVERIFY(!SYS::shellThumbnail("/p/a.mp4", 10000, &untouched, nullptr).isNull());
        QCOMPARE(untouched, QSize(2, 2));
        QVERIFY(SYS::shellThumbnail("/p/a.png", 10000, &frame, &duration).isNull());
    }
};

QTEST_MAIN(TestSystemImaging)
#include "tst_systemimaging.moc"
