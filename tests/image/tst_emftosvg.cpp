/*
 * Checks that an EMF file is measured and vetted before it is converted to SVG, and that what
 * comes out draws correctly. Fixture files, one sound and the others each broken in one way, go
 * through checkedBounds, convert and readFile, which have to agree on what they refuse. Other
 * tests patch the sound file's header in memory, offer paths that are no regular files, and make
 * sure that fontconfig's shared state survives an FcFini call. A slot ending in _data fills the
 * table for the slot of the same name.
 */
#include "image/metafile/EmfToSvg.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The macro has to be a string literal, as it is joined to the slash while compiling.
QString fixture(const QString& name)
{
    return QStringLiteral(DMX_EMF_FIXTURES "/") + name;
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so callers check for
// that where it matters.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestEmfToSvg : public QObject {
    Q_OBJECT
private slots:
    void headerSizesAreChecked_data();
    void headerSizesAreChecked();
    void soundMetafileBecomesSvgOfItsBounds();
    void looseHeaderPartsAreNotFollowed_data();
    void looseHeaderPartsAreNotFollowed();
    void fontconfigIsNeverFinalised();
    void nonRegularFilesAreNeverRead_data();
    void nonRegularFilesAreNeverRead();
};

void TestEmfToSvg::headerSizesAreChecked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("sound metafile: bounds (10, 10, 110, 60) are 100 x 50") << "rect.emf" << QRect(10, 10, 100, 50);
    QTest::newRow("total size past the end of the file") << "total-too-large.emf" << QRect();
    QTest::newRow("header record size past the end") << "header-too-large.emf" << QRect();
    QTest::newRow("a record size past the end") << "record-too-large.emf" << QRect();
    QTest::newRow("a record shorter than its own header") << "record-too-small.emf" << QRect();
    QTest::newRow("bounds of two billion units") << "huge-bounds.emf" << QRect();
    QTest::newRow("bounds of no width") << "empty-bounds.emf" << QRect();
    QTest::newRow("cut off inside the header") << "truncated.emf" << QRect();
    QTest::newRow("no end record") << "no-end.emf" << QRect();
}

void TestEmfToSvg::headerSizesAreChecked()
{
    QFETCH(QString, file);
    QFETCH(QRect, bounds);
    const QByteArray bytes = fixtureBytes(file);
    // Without this check a missing fixture could pass for a file that was rightly refused.
    QVERIFY(!bytes.isEmpty());
    QString error;
    // A default QRect has no width or height and is therefore invalid. The expected bounds thus
    // also say whether the file is refused, and an error text must appear in exactly those rows.
    QCOMPARE(IMG::EmfToSvg::checkedBounds(bytes, &error), bounds);
    QCOMPARE(error.isEmpty(), bounds.isValid());
    // Lying files never reach the converter.
    QCOMPARE(IMG::EmfToSvg::convert(bytes).isEmpty(), !bounds.isValid());
    QCOMPARE(IMG::EmfToSvg::readFile(fixture(file)).isEmpty(), !bounds.isValid());
}

void TestEmfToSvg::soundMetafileBecomesSvgOfItsBounds()
{
    const QByteArray svg = IMG::EmfToSvg::convert(fixtureBytes(QStringLiteral("rect.emf")));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // The view box has the size of the image below, so one unit falls on one pixel and the
    // positions checked can be read off the metafile.
    QCOMPARE(renderer.viewBoxF().size(), QSizeF(100, 50));
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter's scope ends before the pixels are read, so the drawing is finished by then.
        QPainter painter(&image);
        renderer.render(&painter);
    }
    // The red rectangle (20, 20)-(100, 50) lies at (10, 10)-(90, 40) in the bounds; the corner
    // outside it stays transparent.
    QCOMPARE(QColor(image.pixel(50, 25)), QColor(255, 0, 0));
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
}

void TestEmfToSvg::looseHeaderPartsAreNotFollowed_data()
{
    // Word offsets in the header: 60 description length (UTF-16 units), 64 its offset, 88 pixel
    // format size, 92 its offset; rect.emf's header is 108 bytes.
    QTest::addColumn<int>("at");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<quint32>("offset");
    QTest::newRow("description two billion bytes past the end") << 60 << 4u << 0x7ffffff0u;
    // Forty UTF-16 units are 80 bytes; from offset 100 they run to 180, past the 108 bytes of the
    // header.
    QTest::newRow("description running out of the header") << 60 << 40u << 100u;
    QTest::newRow("description of no length, read up to a NUL") << 60 << 0u << 0x7ffffff0u;
    // 0x7ffffff0 + 40 is above 2^31, so this row also covers an end position that does not fit a
    // signed 32-bit sum.
    QTest::newRow("pixel format two billion bytes past the end") << 88 << 40u << 0x7ffffff0u;
}

// The converter reads these parts at the header's offsets without a bound; they are dropped and
// the picture is still drawn.
void TestEmfToSvg::looseHeaderPartsAreNotFollowed()
{
    QFETCH(int, at);
    QFETCH(quint32, length);
    QFETCH(quint32, offset);
    QByteArray bytes = fixtureBytes(QStringLiteral("rect.emf"));
    // The highest word patched ends at 96, so this size keeps both writes inside the bytes.
    QVERIFY(bytes.size() > 108);
    qToLittleEndian<quint32>(length, bytes.data() + at);
    qToLittleEndian<quint32>(offset, bytes.data() + at + 4);
    // The bounds stand elsewhere in the header, so loose optional parts must not make the file
    // refused.
    QCOMPARE(IMG::EmfToSvg::checkedBounds(bytes), QRect(10, 10, 100, 50));
    QSvgRenderer renderer(IMG::EmfToSvg::convert(bytes));
    QVERIFY(renderer.isValid());
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    QCOMPARE(QColor(image.pixel(50, 25)), QColor(255, 0, 0));
}

// The FcFini that the converter library finds is the program's, which leaves fontconfig's state
// to the others that use it.
void TestEmfToSvg::fontconfigIsNeverFinalised()
{
    QCOMPARE(dlsym(RTLD_DEFAULT, "FcFini"), reinterpret_cast<void*>(&FcFini));
    // Passing null takes a reference on the current configuration. Holding it keeps the object
    // alive, so a configuration made anew after FcFini could not get the same address and pass the
    // comparison. FcConfigDestroy below gives the reference back.
    FcConfig* current = FcConfigReference(nullptr);
    QVERIFY(current);
    FcFini();
    QCOMPARE(FcConfigGetCurrent(), current);
    FcConfigDestroy(current);
}

void TestEmfToSvg::nonRegularFilesAreNeverRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("/dev/zero") << "zero";
    QTest::newRow("missing file") << "missing";
}

// Opening a FIFO that has no writer blocks and /dev/zero has no end, so readFile must find out the
// kind of file before it reads. A failure here may show as a hang, not as a failed comparison.
void TestEmfToSvg::nonRegularFilesAreNeverRead()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path;
    if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("sub.emf"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("pipe.emf"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        path = QStringLiteral("/dev/zero");
    } else {
        path = dir.filePath(QStringLiteral("none.emf"));
    }
    QString error;
    QVERIFY(IMG::EmfToSvg::readFile(path, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestEmfToSvg)
#include "tst_emftosvg.moc"
