/*
 * Checks the image object that holds a bitmap or a drawing: how content is recognised from its
 * bytes, how it is clipped, filtered, outlined and shadowed, and how it is saved and loaded. Tests
 * feed it files written to a temporary folder or read from fixtures, draw it into a transparent
 * picture and look at single pixels. Colour filters and some reads run on other threads and report
 * through the event loop, so those tests wait for a signal or a state. Hostile content, such as
 * pipes, endless devices and claimed giant sizes, must end quickly with nothing loaded.
 */
#include "editor/core/ActionProperty.h"
#include "editor/objects/EditorObjectFilterEngine.h"
#include "editor/objects/EditorObjectImageVector.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/render/AlphaOutlinePath.h"
#include "editor/objects/EditorObjectImageItem.h"

#include "common/pickers/CoGradientData.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <sys/types.h>
#include <zlib.h>

namespace {

// Painted green over its whole area, with sides 2 : 1. Tests rely on that ratio to tell a drawing
// fitted whole from one cropped to a square.
const char* const kHalfSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
        "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#00ff00\"/></svg>";
// A square drawing whose left half alone is painted.
const char* const kLeftSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
        "<rect x=\"0\" y=\"0\" width=\"50\" height=\"100\" fill=\"#000000\"/></svg>";

// Compresses in one go: the buffer is made as large as deflateBound says the result can get, so a
// single deflate call with Z_FINISH completes the stream and no loop is needed.
QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    // Without it the bytes would not start like a gzip file and could not be recognised as one.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut down to the bytes actually written;
    // uninitialised bytes would follow the stream otherwise.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG signature and IHDR claiming width x height, with a good checksum and no pixels.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The chunk's type name and data are gathered in one array because the checksum covers both of
    // them, but not the length in front.
    QByteArray ihdr("IHDR");
    char size[8];
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    ihdr.append(size, 8);
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    char length[4];
    // 13 counts the data alone: 8 bytes of size and 5 more, without the 4 letters of the type. PNG
    // stores its numbers with the highest byte first, hence the conversions.
    qToBigEndian(quint32(13), length);
    char crc[4];
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()))), crc);
    // The lengths are passed explicitly because the number 13 begins with zero bytes; read as C
    // strings, such pieces would end at the first of them.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(length, 4) + ihdr + QByteArray(crc, 4);
}

// Gives an empty path when the file cannot be opened. The file is closed as the function returns,
// so its bytes are on disk before a caller reads the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// A disc in the middle of a clear square. Its rim is antialiased and thus only partly opaque, so
// tests look at pixels well inside or outside it, or allow a few units of tolerance.
QImage discImage(int side, int radius, QColor color = Qt::red)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    return image;
}

// The object drawn into a transparent picture of its rectangle's size.
QImage drawn(EditorObjectImageItem& item)
{
    // A mirrored object has a rectangle with negative width or height. Normalising it gives the
    // picture a valid size, and moving by its top left corner puts, for example, x = -50 on column
    // 0.
    const QRectF r = item.rect().normalized();
    QImage out(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.translate(-r.topLeft());
    item.draw(&painter, r);
    return out;
}

QRectF centred(double w, double h)
{
    return QRectF(-w / 2.0, -h / 2.0, w, h);
}

} // namespace

// The slots run in declared order between initTestCase and cleanupTestCase, which run once each.
// Slots ending in _data supply the rows for the test of the same name.
class TestImageObject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void recognition_data();
    void recognition();
    void svgFileSavesSvgDataStickerSavesPath();
    void clipAndStencil_data();
    void clipAndStencil();
    void thumbnailBitmapShowsMiddleSvgWhole();
    void circleClipLeavesTransparentCorners();
    void fillBrushRecoloursOpaquePixelsOnly();
    void cloneShowsAtOnceWhileColourFilterRuns();
    void outlineOfDiscIsBandAroundDisc();
    void alphaOutlineTracesOpaquePixelsOnly();
    void mirroredStickerHitTestedOnMirroredSilhouette();
    void badContent_data();
    void badContent();
    void hugeDrawingIsRasteredSmall();
    void absurdSizeIsRasteredWithinTheCaps_data();
    void absurdSizeIsRasteredWithinTheCaps();
    void roundWithoutAmountLoadsAsNoClip();
    void innerGlowWinsOverEmboss();
    void longShadowPaintsBehindPicture();
    void extrudedLongShadowTakesTheBrushOpacity();
    void outlinedGlowKeepsPictureAndOutline();
    void fillBrushKeepsItsWayRoundWhenMirrored();
    void imageScaleAndAspect();
    void distortionOffKeepsOrSnapsAspect_data();
    void distortionOffKeepsOrSnapsAspect();
    void fillGradientLoadsDisabled();
    void deletedWhileFilterRuns();
    void svgNamingFifoNeverHangs();
    void windowsMetafiles_data();
    void windowsMetafiles();
    void windowsMetafileCoversItsTarget();
    void preparedMetafileShowsAsReadInLine_data();
    void preparedMetafileShowsAsReadInLine();
};

void TestImageObject::initTestCase()
{
    // Runs before the first test, so the type is known to Qt's meta-object system before an object
    // is created.
    ActionProperty::registerMetaType();
}

void TestImageObject::cleanupTestCase()
{
    // The filter controllers are shared by the objects of all tests, so they are told to quit only
    // after the last test and not by a single one.
    FilterWorkerControllerHolder::instance()->onQuit();
}

void TestImageObject::recognition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("size");

    const QByteArray svg(kHalfSvg);
    QTest::newRow("\"<svg\" in the first bytes") << svg << 1 << "svgData" << QSize(200, 100);
    QTest::newRow("\"<?xml\" declaration") << QByteArray("<?xml version=\"1.0\"?>") + svg << 1 << "svgData"
                                           << QSize(200, 100);
    QTest::newRow("gzip-compressed SVG") << gzip(svg) << 1 << "svgData" << QSize(200, 100);
    // Recognised as XML, so the mode is that of a drawing, but it holds no SVG: the size is empty
    // and no source is filled. Mode and readable content are thus separate answers.
    QTest::newRow("other XML document: recognised, unreadable")
            << QByteArray("<?xml version=\"1.0\"?><note/>") << 1 << "none" << QSize(0, 0);
    QByteArray emf;
    QFile emfFile(QStringLiteral(DMX_EMF_FIXTURES "/rect.emf"));
    // If the fixture cannot be opened the bytes stay empty, and the test fails on its first check
    // instead of passing with nothing tested.
    if (emfFile.open(QIODevice::ReadOnly))
        emf = emfFile.readAll();
    QTest::newRow("enhanced metafile: its bounds") << emf << 1 << "emfData" << QSize(100, 50);
    // 4 bytes of signature and 60 zeros: the start alone is enough to take the vector path, but
    // not to load anything.
    QTest::newRow("placeable header without a metafile: refused")
            << QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(60, '\0') << 1 << "none" << QSize(0, 0);
    QTest::newRow("PNG: a bitmap") << pngBytes(discImage(40, 10)) << 0 << "image" << QSize(40, 40);
    // The image loader draws it as a picture of its own.
    QTest::newRow("blanks and a byte-order mark before \"<svg\": the image loader")
            << QByteArray("\xEF\xBB\xBF  \r\n") + svg << 0 << "image" << QSize(200, 100);
}

void TestImageObject::recognition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QString, source);
    QFETCH(QSize, size);
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    // The same neutral file name for all rows: only the bytes can tell the formats apart.
    const QString path = writeFile(dir, QStringLiteral("content.bin"), bytes);
    EditorObjectImageItem item;
    QCOMPARE(item.setImageFile(path), size);
    QCOMPARE(item.mode(), mode);
    // These three comparisons together require that the expected source is filled and the other
    // two are empty, so a failed or changed load cannot leave content of two kinds behind.
    QCOMPARE(!item.svgData().isEmpty(), source == QLatin1String("svgData"));
    QCOMPARE(!item.emfData().isEmpty(), source == QLatin1String("emfData"));
    QCOMPARE(!item.image().isNull(), source == QLatin1String("image"));
    QVERIFY(item.sticker().isEmpty());
}

// Content from an image file is saved itself, while a sticker drawing is saved as its path and
// read again on loading. A bitmap sticker saves both the path and the picture. The upper-case
// ending checks that a sticker is recognised regardless of case.
void TestImageObject::svgFileSavesSvgDataStickerSavesPath()
{
    QTemporaryDir dir;
    const QString lower = writeFile(dir, QStringLiteral("drawing.svg"), kHalfSvg);
    const QString upper = writeFile(dir, QStringLiteral("DRAWING.SVG"), kHalfSvg);
    const QString png = writeFile(dir, QStringLiteral("sticker.png"), pngBytes(discImage(20, 5)));

    EditorObjectImageItem file;
    file.setImageFile(lower);
    QVariantMap map = file.saveBaseProperties(0);
    QVERIFY(map.contains(QStringLiteral("svgData")));
    QVERIFY(!map.contains(QStringLiteral("sticker")));
    QCOMPARE(map.value(QStringLiteral("mode")).toString(), QStringLiteral("vector"));
    QVERIFY(!map.contains(QStringLiteral("useMask")));
    QVERIFY(!map.contains(QStringLiteral("bmpAntiAlias")));

    EditorObjectImageItem sticker;
    QCOMPARE(sticker.setStickerFile(upper), QSize(200, 100));
    QCOMPARE(sticker.mode(), 1);
    map = sticker.saveBaseProperties(0);
    QCOMPARE(map.value(QStringLiteral("sticker")).toString(), upper);
    QVERIFY(!map.contains(QStringLiteral("svgData")));

    // Loading the map reads the sticker again from its path, on a pool thread.
    EditorObjectImageItem loaded;
    loaded.loadBaseProperties(map, 0);
    // The mode comes from the map and is right at once, while the size needs the file. Only after
    // isReading() turns false may naturalSize() be relied on.
    QCOMPARE(loaded.mode(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isReading(), 5000);
    QCOMPARE(loaded.naturalSize(), QSizeF(200, 100));

    EditorObjectImageItem bitmapSticker;
    QCOMPARE(bitmapSticker.setStickerFile(png), QSize(20, 20));
    QCOMPARE(bitmapSticker.mode(), 0);
    map = bitmapSticker.saveBaseProperties(0);
    QCOMPARE(map.value(QStringLiteral("sticker")).toString(), png);
    QVERIFY(!qvariant_cast<QImage>(map.value(QStringLiteral("image"))).isNull());
}

// Each row has one point just inside the expected shape and one just outside, on a rectangle from
// (-150, -100) to (150, 100). The test never sets a round amount, so the radius of 20 in the first
// row is what a new object starts with.
void TestImageObject::clipAndStencil_data()
{
    QTest::addColumn<int>("decoration");
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<QPointF>("inside");
    QTest::addColumn<QPointF>("outside");
    // Radius 20 on 300 x 200: the corner point 6 units in along the diagonal is cut off, the
    // point 6 units in from the edge midpoint is kept.
    QTest::newRow("round 20 on 300 x 200: radius 20")
            << 0 << 1 << 0 << QRectF(-150, -100, 300, 200) << QPointF(-150 + 20 - 14.14 + 1, -100 + 20 - 14.14 + 1)
            << QPointF(-150 + 4, -100 + 4);
    // The shorter side, 200, is the diameter. (0, 99) is one unit inside the radius of 100, and
    // (-101, 0) is one unit outside although it is still within the picture.
    QTest::newRow("circle on 300 x 200: a 200 disc in the middle")
            << 0 << 2 << 0 << QRectF(-100, -100, 200, 200) << QPointF(0, 99) << QPointF(-101, 0);
    // (-149, 0) is just inside the long axis. For (-140, -90) the sum (140 / 150)² + (90 / 100)²
    // is about 1.68, above 1 and so outside the ellipse.
    QTest::newRow("ellipse on 300 x 200: the inscribed ellipse")
            << 0 << 3 << 0 << QRectF(-150, -100, 300, 200) << QPointF(-149, 0) << QPointF(-140, -90);
    // The stencil is a square drawing, so it stays square in the 300 x 200 picture. The margin
    // leaves a side of 100, from -50 to 50: 49 is inside and 51 is outside.
    QTest::newRow("stencil margin 100: a centred 100 square")
            << 1 << 0 << 100 << QRectF(-50, -50, 100, 100) << QPointF(49, 49) << QPointF(51, 0);
}

void TestImageObject::clipAndStencil()
{
    QFETCH(int, decoration);
    QFETCH(int, clip);
    QFETCH(int, margin);
    QFETCH(QRectF, bounds);
    QFETCH(QPointF, inside);
    QFETCH(QPointF, outside);
    QTemporaryDir dir;
    const QString stencil = writeFile(dir, QStringLiteral("square.svg"),
                                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                                      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>");
    EditorObjectImageItem item;
    QImage picture(300, 200, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    item.setImage(picture);
    // Clip type and stencil are both set in every row, and the decoration mode decides which of
    // them is used: 0 takes the clip, 1 the stencil. The setting not chosen must have no effect on
    // the path.
    item.setDecorationMode(decoration);
    item.setClipType(clip);
    item.setShapeFile(stencil);
    item.setShapeMargin(margin);
    const QRectF r0 = centred(300, 200);
    if (decoration == 1)
        QCOMPARE(item.stencilRect(r0), bounds);
    const QPainterPath path = item.decorationPath(r0);
    QVERIFY(!path.isEmpty());
    // Curves and scaling bring small rounding errors, so the edges are compared with a tolerance
    // of 0.01 and not for equality.
    const QRectF b = path.boundingRect();
    QVERIFY2(std::abs(b.left() - bounds.left()) < 0.01 && std::abs(b.width() - bounds.width()) < 0.01 &&
                     std::abs(b.top() - bounds.top()) < 0.01 && std::abs(b.height() - bounds.height()) < 0.01,
             qPrintable(QStringLiteral("bounds %1 %2 %3 %4").arg(b.left()).arg(b.top()).arg(b.width()).arg(b.height())));
    QVERIFY(path.contains(inside));
    QVERIFY(!path.contains(outside));
}

// A bitmap thumbnail fills its square and crops what sticks out, whereas a drawing is shown whole
// with clear bands. Both sources are 200 x 100, so the difference comes from the kind of content
// alone.
void TestImageObject::thumbnailBitmapShowsMiddleSvgWhole()
{
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    {
        QPainter painter(&picture);
        // The outer quarters are red and blue. Cropped to a square, columns 50 to 149 remain,
        // which are green throughout; any red or blue near the edge would mean that the crop is
        // off centre or missing.
        painter.fillRect(0, 0, 50, 100, Qt::red);
        painter.fillRect(150, 0, 50, 100, Qt::blue);
    }
    EditorObjectImageItem bitmap;
    bitmap.setImage(picture);
    const QImage thumb = bitmap.titleImage(QSize(100, 100));
    QCOMPARE(thumb.size(), QSize(100, 100));
    for (const QPoint p : {QPoint(1, 1), QPoint(98, 1), QPoint(1, 98), QPoint(98, 98), QPoint(50, 50)})
        QCOMPARE(QColor(thumb.pixel(p)), QColor(Qt::green));

    EditorObjectImageItem vector;
    QCOMPARE(vector.setSvgData(kHalfSvg), QSize(200, 100));
    const QImage drawing = vector.titleImage(QSize(100, 100));
    // The whole 100 x 50 drawing, centred: rows 25 to 74 painted, the rest transparent.
    QCOMPARE(QColor(drawing.pixel(1, 26)), QColor(Qt::green));
    QCOMPARE(QColor(drawing.pixel(98, 73)), QColor(Qt::green));
    QCOMPARE(qAlpha(drawing.pixel(50, 10)), 0);
    QCOMPARE(qAlpha(drawing.pixel(50, 90)), 0);
}

void TestImageObject::circleClipLeavesTransparentCorners()
{
    EditorObjectImageItem item;
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    item.setImage(picture);
    item.setClipType(EditorObjectImageItem::CircleClip);
    item.setRect(centred(100, 100));
    const QImage out = drawn(item);
    // (2, 2) is 48 from the centre on both axes, about 68 in a straight line and beyond the radius
    // of 50. (50, 3) is only 47 away and must keep the picture's colour, so the circle touches the
    // edges of the square.
    QCOMPARE(qAlpha(out.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(out.pixel(97, 97)), 0);
    QCOMPARE(QColor(out.pixel(50, 50)), QColor(Qt::blue));
    QCOMPARE(QColor(out.pixel(50, 3)), QColor(Qt::blue));
}

// The fill replaces the colour but keeps the picture's alpha. (50, 50) is within the disc and
// turns red; (50, 90) is 40 from the centre, beyond the radius of 30, and must stay clear even
// though it is inside the object's rectangle.
void TestImageObject::fillBrushRecoloursOpaquePixelsOnly()
{
    EditorObjectImageItem item;
    item.setImage(discImage(100, 30, Qt::blue));
    item.setClipType(EditorObjectImageItem::NoClip);
    item.setRect(centred(100, 100));
    item.setFillBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
    item.setFillBrushEnabled(true);
    const QImage out = drawn(item);
    QCOMPARE(QColor(out.pixel(50, 50)), QColor(Qt::red));
    QCOMPARE(qAlpha(out.pixel(5, 5)), 0);
    QCOMPARE(qAlpha(out.pixel(50, 90)), 0);
}

void TestImageObject::cloneShowsAtOnceWhileColourFilterRuns()
{
    EditorObjectImageItem item;
    item.setImage(discImage(64, 20));
    item.setRect(centred(64, 64));
    item.setFilterColor(QVariantMap{{QStringLiteral("saturation"), 10}});
    item.setUseFilterColor(true);
    // The original must have its filtered picture before it is cloned, as that is the picture the
    // copy is expected to take over.
    QTRY_VERIFY_WITH_TIMEOUT(!item.displayImage().isNull(), 5000);

    std::unique_ptr<EditorObjectImageItem> copy(item.clone());
    // Shown at once: the original's picture, before the copy's own filter has run.
    QVERIFY(!copy->displayImage().isNull());
    QCOMPARE(copy->displayImage(), item.displayImage());

    QThread* resultThread = nullptr;
    connect(copy->filterEngine(), &EditorObjectFilterEngine::imageUpdated, this,
            [&resultThread](const QImage&) { resultThread = QThread::currentThread(); });
    // The copy's own filter runs after cloning, and its result is awaited here. The spy is set up
    // before the event loop turns again, so a result delivered through the loop is not missed.
    QSignalSpy spy(copy->filterEngine(), &EditorObjectFilterEngine::imageUpdated);
    QVERIFY(spy.wait(5000));
    QCOMPARE(resultThread, qApp->thread());
    // "color" hands the picture back unchanged.
    QCOMPARE(spy.first().first().value<QImage>().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             item.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The outline follows the opaque pixels and not the rectangle: a disc of radius 60 gives a
// silhouette about 120 wide in a picture of 200. The tolerance of 4 covers the rim, whose partly
// transparent pixels are not traced.
void TestImageObject::outlineOfDiscIsBandAroundDisc()
{
    EditorObjectImageItem item;
    item.setImage(discImage(200, 60));
    item.setClipType(EditorObjectImageItem::NoClip);
    item.setRect(centred(200, 200));
    item.setOutlineEnabled(true);
    item.setOutlineWidth(10);
    QVERIFY(item.hasOutline());
    const QRectF r = item.rect().normalized();
    const QPainterPath silhouette = item.contentPath(r, true);
    const QRectF b = silhouette.boundingRect();
    QVERIFY2(std::abs(b.width() - 120) < 4 && std::abs(b.height() - 120) < 4, qPrintable(QString::number(b.width())));
    const QPainterPath band = item.outlinePath(silhouette, r);
    QVERIFY(!band.isEmpty());
    const double halfWidth = item.outlineExtent();
    QVERIFY(halfWidth > 1.0);
    // A point half of the outline's extent beyond the rim, on the x axis, lies in the middle of
    // the band's outer part. The corner points at (95, 95) are about 134 from the centre, far
    // beyond it.
    QVERIFY(band.contains(QPointF(60 + halfWidth / 2.0, 0)));
    QVERIFY(!band.contains(QPointF(95, 95)));
    QVERIFY(!band.contains(QPointF(-95, -95)));
    // The band and the picture draw nothing in the corners of the rectangle.
    const QImage out = drawn(item);
    QCOMPARE(qAlpha(out.pixel(3, 3)), 0);
    // The same point in pixels: the object's centre is at column 100 of the drawn picture, so the
    // rim is at 160 and half of the outline's extent is added to that.
    QVERIFY(qAlpha(out.pixel(100 + 60 + int(halfWidth / 2.0), 100)) > 0);
}

// Only alpha 255 counts as opaque: at 254 the outline is already empty. The path lies on pixel
// borders, so a full 10 x 6 image gives exactly the rectangle (0, 0, 10, 6).
void TestImageObject::alphaOutlineTracesOpaquePixelsOnly()
{
    QImage whole(10, 6, QImage::Format_ARGB32);
    whole.fill(QColor(0, 0, 0, 255));
    QCOMPARE(alphaOutlinePath(whole).boundingRect(), QRectF(0, 0, 10, 6));
    QImage almost(10, 6, QImage::Format_ARGB32);
    almost.fill(QColor(0, 0, 0, 254));
    QVERIFY(alphaOutlinePath(almost).isEmpty());
    QImage empty(10, 6, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QVERIFY(alphaOutlinePath(empty).isEmpty());
    // A pixel of its own is kept: no speck is dropped.
    empty.setPixelColor(3, 2, QColor(0, 0, 0, 255));
    // Pixel (3, 2) covers 3 to 4 across and 2 to 3 down, so its middle is (3.5, 2.5).
    QVERIFY(alphaOutlinePath(empty).contains(QPointF(3.5, 2.5)));
}

// The drawing is painted only in its left half, x from -50 to 0. After the horizontal flip the
// painted half is on the right, and shape() must follow it, or clicks would hit the empty side.
void TestImageObject::mirroredStickerHitTestedOnMirroredSilhouette()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("left.svg"), kLeftSvg);
    EditorObjectImageItem item;
    QCOMPARE(item.setStickerFile(path), QSize(100, 100));
    item.setRect(centred(100, 100));
    item.setOutlineEnabled(true);
    // A thin outline keeps the hit shape close to the silhouette, so (30, 0) stays well clear of
    // the painted half, which ends at 0.
    item.setOutlineWidth(1);
    // The silhouette is the hit shape; the box test keeps the whole rectangle.
    QVERIFY(item.shape().contains(QPointF(-25, 0)));
    QVERIFY(!item.shape().contains(QPointF(30, 0)));
    item.flip(true);
    QVERIFY(item.shape().contains(QPointF(30, 0)));
    QVERIFY(!item.shape().contains(QPointF(-25, 0)));
    // contains() tests the box and ignores the silhouette: the empty half still counts, and 52 is
    // outside because the box ends at 50.
    QVERIFY(item.contains(QPointF(-25, 0)));
    QVERIFY(!item.contains(QPointF(52, 0)));
}

// Content that must be refused with an empty size and no stored drawing. Some rows are broken,
// some expand far beyond their file size, and some name things that are not regular files.
void TestImageObject::badContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sticker");
    QTest::newRow("truncated PNG") << "truncated" << false;
    // The header is valid and claims 10 billion pixels, about 40 GB at 4 bytes each, so the size
    // has to be judged before memory is reserved for it.
    QTest::newRow("PNG header of 100000 x 100000") << "hugepng" << false;
    QTest::newRow("gzip bomb") << "gzipbomb" << false;
    QTest::newRow("entity bomb") << "entitybomb" << false;
    QTest::newRow("metafile whose header sizes lie") << "lyingemf" << false;
    // Each GIF passes alone; the four together decode to 4 GB where they stand.
    QTest::newRow("drawing of four GIFs of 16383 x 16383 screens") << "fourgifs" << false;
    QTest::newRow("sticker of four GIFs of 16383 x 16383 screens") << "fourgifs" << true;
    // The last five rows name a folder, a pipe and a device. Opening a pipe that nobody writes to
    // blocks, and reading /dev/zero never reaches an end, so a plain open and read to the end
    // would hang.
    QTest::newRow("sticker naming a folder") << "folder" << true;
    QTest::newRow("sticker naming a FIFO") << "fifo" << true;
    QTest::newRow("sticker naming /dev/zero") << "zero" << true;
    QTest::newRow("image file naming a FIFO") << "fifo" << false;
    QTest::newRow("image file naming /dev/zero") << "zero" << false;
}

void TestImageObject::badContent()
{
    QFETCH(QString, kind);
    QFETCH(bool, sticker);
    QTemporaryDir dir;
    QString path;
    const QString suffix = sticker ? QStringLiteral(".svg") : QStringLiteral(".png");
    if (kind == QLatin1String("truncated")) {
        // The first 60 bytes hold the signature (8) and the complete header chunk (25), and the
        // file breaks off after that. The size can still be read, but the pixels cannot.
        path = writeFile(dir, QStringLiteral("cut.png"), pngBytes(discImage(64, 20)).left(60));
    } else if (kind == QLatin1String("hugepng")) {
        path = writeFile(dir, QStringLiteral("huge.png"), pngHeaderOnly(100000, 100000));
    } else if (kind == QLatin1String("gzipbomb")) {
        QByteArray text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">");
        // Blanks compress to a tiny file, yet unpack to more than the limit for SVG text. The
        // limit must therefore hold for the unpacked bytes and not for the size of the file.
        text.append(QByteArray(EditorObjectImageVector::MaxSvgBytes + 1024, ' '));
        text.append("</svg>");
        path = writeFile(dir, QStringLiteral("bomb.svgz"), gzip(text));
    } else if (kind == QLatin1String("entitybomb")) {
        QByteArray text("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a0 \"aaaaaaaaaa\">");
        // Each entity names the previous one ten times: a0 has 10 characters, a1 has 100, and a9
        // has 10 to the power of 10. A parser that expands &a9; would need some 10 GB for a file
        // of well under a kilobyte or two.
        for (int i = 1; i < 10; ++i) {
            text += "<!ENTITY a" + QByteArray::number(i) + " \"";
            for (int k = 0; k < 10; ++k)
                text += "&a" + QByteArray::number(i - 1) + ";";
            text += "\">";
        }
        text += "]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><text>&a9;</text></svg>";
        path = writeFile(dir, QStringLiteral("laughs.svg"), text);
    } else if (kind == QLatin1String("fourgifs")) {
        QFile kept(TestSupport::sourceDir() + "/tests/fuzz-inputs/svg_shape/svg-four-gifs-of-16383-screens");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        path = writeFile(dir, QStringLiteral("four.svg"), kept.readAll());
    } else if (kind == QLatin1String("lyingemf")) {
        path = QStringLiteral(DMX_EMF_FIXTURES "/total-too-large.emf");
    } else if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("folder") + suffix);
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("pipe") + suffix);
        // Nobody opens the other end of this pipe, so an attempt to open it for reading in the
        // usual way would wait forever.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        path = QStringLiteral("/dev/zero");
    }
    // Tells whether the peak could be reset. If not, the peak may stem from an earlier test and
    // says nothing about this one, so the memory check below is skipped.
    const bool measured = TestSupport::resetPeakMemory();
    const qint64 before = TestSupport::residentMemory();
    EditorObjectImageItem item;
    const QSize size = sticker ? item.setStickerFile(path) : item.setImageFile(path);
    if (measured && kind == QLatin1String("fourgifs")) {
        // Images inside a drawing may be decoded only when it is drawn. Should the file be
        // accepted after all, drawing it brings that memory into the measured peak, which may grow
        // by less than 256 MiB.
        if (!size.isEmpty())
            drawn(item);
        QVERIFY2(TestSupport::peakMemory() - before < (qint64(256) << 20),
                 qPrintable(QString("peak grew by %1 bytes").arg(TestSupport::peakMemory() - before)));
    }
    QCOMPARE(size, QSize(0, 0));
    QVERIFY(item.svgData().isEmpty());
    QVERIFY(item.emfData().isEmpty());

    // The same paths as a stencil leave a bitmap drawn uncut.
    if (kind == QLatin1String("folder") || kind == QLatin1String("fifo") || kind == QLatin1String("zero")) {
        EditorObjectImageItem bitmap;
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        bitmap.setImage(picture);
        bitmap.setRect(centred(40, 40));
        // The mode is switched to the stencil, so the path really is tried. A stencil that cannot
        // be read must count as none: pixel (1, 1) keeps the picture's colour instead of being cut
        // away.
        bitmap.setDecorationMode(1);
        bitmap.setShapeFile(path);
        const QImage out = drawn(bitmap);
        QCOMPARE(QColor(out.pixel(1, 1)), QColor(Qt::blue));
    }
}

void TestImageObject::hugeDrawingIsRasteredSmall()
{
    EditorObjectImageItem item;
    // 40000 x 40000 would be 6.4 GB at full size.
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40000\" height=\"40000\">"
                         "<rect width=\"40000\" height=\"40000\" fill=\"#ff0000\"/></svg>");
    QCOMPARE(item.setSvgData(svg), QSize(40000, 40000));
    // With the aspect lock off, the rectangle is taken as given, without being adjusted to the
    // drawing's proportions.
    item.setKeepAspectRatio(false);
    item.setRect(centred(40000, 40000));
    QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        painter.translate(5, 5);
        // 40000 x 0.00025 = 10, so the whole drawing fits the 10 x 10 target, with its centre at
        // (5, 5). Only about 100 pixels are visible, however large the object is.
        painter.scale(0.00025, 0.00025);
        item.draw(&painter, item.rect());
    }
    const QImage raster = item.sourceImage();
    QVERIFY(!raster.isNull());
    // The width is widened to 64 bits before multiplying, because the product of two large sides
    // can exceed an int.
    QVERIFY(qint64(raster.width()) * raster.height() <= EditorObjectImageItem::MaxRasterPixels);
    QCOMPARE(QColor::fromRgba(target.pixel(5, 5)), QColor(Qt::red));
}

void TestImageObject::absurdSizeIsRasteredWithinTheCaps_data()
{
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("scale");
    // Sides past the int range, at full and at reduced view scale.
    QTest::newRow("full") << 5e91 << 1.0;
    // Reduced by 1e-80, the side is still 5e11, far beyond the largest int of about 2.1e9. The
    // size must therefore be capped while it is still a floating-point number.
    QTest::newRow("reduced") << 5e91 << 1e-80;
    QTest::newRow("just past int") << 3e9 << 1.0;
}

void TestImageObject::absurdSizeIsRasteredWithinTheCaps()
{
    QFETCH(double, side);
    QFETCH(double, scale);
    EditorObjectImageItem item;
    const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                         "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");
    QCOMPARE(item.setSvgData(svg), QSize(10, 10));
    item.setKeepAspectRatio(false);
    // Twice as wide as high, although the drawing itself is square. The raster must show 2 : 1 as
    // well, which proves that both sides are shrunk by the same factor and not capped one by one.
    item.setRect(centred(side, side / 2));
    QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        painter.scale(scale, scale);
        item.draw(&painter, item.rect());
    }
    const QImage raster = item.sourceImage();
    QVERIFY(!raster.isNull());
    QVERIFY(raster.width() <= EditorObjectImageItem::MaxRasterSide);
    // The cap holds for each side, not only for the product. The comparison below then allows one
    // pixel for rounding the sides to whole numbers.
    QVERIFY(raster.height() <= EditorObjectImageItem::MaxRasterSide);
    // The shrink keeps the drawing's proportions.
    QVERIFY(qAbs(raster.width() - 2 * raster.height()) <= 1);
}

// Rounding by 0 is no rounding, so the clip type is normalised to 0 on loading and saved as an
// empty text. Reading the map back therefore does not bring the text "round" back.
void TestImageObject::roundWithoutAmountLoadsAsNoClip()
{
    EditorObjectImageItem item;
    QVariantMap map;
    map.insert(QStringLiteral("clipType"), QStringLiteral("round"));
    map.insert(QStringLiteral("roundAmount"), 0);
    item.loadBaseProperties(map, 0);
    QCOMPARE(item.clipType(), 0);
    QCOMPARE(item.saveBaseProperties(0).value(QStringLiteral("clipType")).toString(), QString());
    // A remembered look keeps the fill but neither the content nor the switches.
    const QVariantMap look = item.saveBaseProperties(1);
    QVERIFY(look.contains(QStringLiteral("fillBrush")));
    QVERIFY(!look.contains(QStringLiteral("fillBrushEnabled")));
    QVERIFY(!look.contains(QStringLiteral("shadowMode")));
    QVERIFY(!look.contains(QStringLiteral("useBackground")));
}

void TestImageObject::innerGlowWinsOverEmboss()
{
    // Builds two objects that differ in the emboss switch alone. Equal pictures then mean that
    // emboss has no effect at all while the inner glow is on.
    auto make = [](bool withEmboss) {
        auto item = std::make_unique<EditorObjectImageItem>();
        item->setImage(discImage(80, 30, Qt::blue));
        item->setClipType(EditorObjectImageItem::NoClip);
        item->setRect(centred(80, 80));
        item->setInnerGlowEnabled(true);
        item->setInnerGlowColor(QColor(255, 255, 0));
        if (withEmboss)
            item->setEmbossEnabled(true);
        return item;
    };
    auto glow = make(false);
    auto both = make(true);
    const QImage a = drawn(*glow);
    const QImage b = drawn(*both);
    QCOMPARE(a, b);
    // The glow lies inside the disc only and tints its edge.
    QCOMPARE(qAlpha(a.pixel(2, 2)), 0);
    // The disc has radius 30 around (40, 40), so its top is at row 10 and row 11 lies just inside.
    // The yellow glow must have changed the blue there.
    QVERIFY(QColor(a.pixel(40, 11)) != QColor(Qt::blue));
}

void TestImageObject::longShadowPaintsBehindPicture()
{
    EditorObjectImageItem item;
    item.setImage(discImage(100, 20, Qt::blue));
    item.setClipType(EditorObjectImageItem::NoClip);
    item.setRect(centred(100, 100));
    item.setLongShadowBrush(CoBrush(QColor(0, 0, 0), QString(), 255));
    item.setShadowMode(EditorObjectVariables::LongShadow);
    // Type 0 has not been set here; it is what a new object starts with, and the pixel checks
    // below are made for that type.
    QVERIFY(item.longShadow().type == 0);
    const QImage out = drawn(item);
    // The disc stays on top; the far corner where no shadow reaches stays clear.
    QCOMPARE(QColor(out.pixel(50, 50)), QColor(Qt::blue));
    QCOMPARE(qAlpha(out.pixel(2, 2)), 0);
    // Counts painted pixels with little blue in them: the shadow is black and the disc is blue, so
    // the disc's body is not counted.
    int shadowPixels = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(out.pixel(x, y)) > 0 && qBlue(out.pixel(x, y)) < 50)
                ++shadowPixels;
    QVERIFY(shadowPixels > 50);
}

void TestImageObject::extrudedLongShadowTakesTheBrushOpacity()
{
    // Builds a fresh object for each opacity, so that nothing cached for one brush can show up in
    // the measurement for the other.
    const auto strongestShadow = [](int opacity) {
        EditorObjectImageItem item;
        item.setImage(discImage(100, 20, Qt::blue));
        item.setClipType(EditorObjectImageItem::NoClip);
        item.setRect(centred(100, 100));
        CoBrush brush(QColor(0, 0, 0), QString(), 255);
        brush.setOpacity(opacity);
        item.setLongShadowBrush(brush);
        item.setShadowMode(EditorObjectVariables::LongShadow);
        const QImage out = drawn(item);
        // Takes the highest alpha among pixels without any blue, which leaves out the blue disc.
        // Untouched pixels have no blue either, but their alpha is 0 and cannot raise the result.
        int strongest = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (qBlue(out.pixel(x, y)) == 0)
                    strongest = std::max(strongest, qAlpha(out.pixel(x, y)));
        return strongest;
    };
    QCOMPARE(strongestShadow(255), 255);
    // Opacity 128 must give about 128 in the darkest place too. The extruded shadow may not be
    // painted as overlapping half-transparent layers, as those would add up to more than the
    // brush's own opacity.
    QVERIFY2(std::abs(strongestShadow(128) - 128) <= 2, qPrintable(QString::number(strongestShadow(128))));
}

void TestImageObject::outlinedGlowKeepsPictureAndOutline()
{
    EditorObjectImageItem item;
    item.setImage(discImage(100, 30, Qt::blue));
    item.setClipType(EditorObjectImageItem::NoClip);
    item.setRect(centred(100, 100));
    item.setOutlineEnabled(true);
    item.setOutlineWidth(10);
    item.setOutlineBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
    item.setInnerGlowEnabled(true);
    item.setInnerGlowColor(QColor(0, 255, 0));
    item.setInnerGlowRadius(0);
    item.setInnerGlowLength(100);
    const QImage out = drawn(item);
    // The picture keeps its middle, the glow (0.3 x 100 wide, half inside) tints its edge, and
    // the outline around it stays the outline's colour.
    QCOMPARE(QColor(out.pixel(50, 50)), QColor(Qt::blue));
    // The disc's top is at row 20 and the glow reaches 15 rows into it, to about row 35. Row 24 is
    // thus in the glow and the centre at row 50 is not.
    QCOMPARE(QColor(out.pixel(50, 24)), QColor(0, 255, 0));
    int y = 0;
    // Walks down the middle column to the first fully opaque pixel, skipping the antialiased rim
    // of the outline. It must come before row 20, that is outside the disc, and be red: the glow
    // may not cover the outline.
    while (y < 50 && qAlpha(out.pixel(50, y)) < 255)
        ++y;
    QVERIFY(y < 20);
    QCOMPARE(QColor(out.pixel(50, y)), QColor(255, 0, 0));
}

void TestImageObject::fillBrushKeepsItsWayRoundWhenMirrored()
{
    const auto topColour = [](bool mirrored) {
        EditorObjectImageItem item;
        QImage square(100, 100, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::white);
        item.setImage(square);
        item.setKeepAspectRatio(false);
        item.setClipType(EditorObjectImageItem::NoClip);
        // A negative height stands for a vertical mirror: the rectangle runs from 50 up to -50 and
        // covers the same area as the centred one. The same pixel can therefore be compared in
        // both cases.
        item.setRect(mirrored ? QRectF(-50, 50, 100, -100) : centred(100, 100));
        CoGradientData gradient;
        gradient.setDuoColor0(QColor(255, 0, 0));
        gradient.setDuoColor1(QColor(0, 0, 255));
        gradient.setEnabled(true);
        CoBrush fill;
        fill.setType(CoBrush::Gradient);
        fill.setGradient(gradient);
        item.setFillBrush(fill);
        item.setFillBrushEnabled(true);
        return QColor(drawn(item).pixel(50, 2));
    };
    const QColor upright = topColour(false);
    // Row 2 is near the start of the gradient, so red must prevail. This also makes sure that the
    // comparison below is not between two pictures without a gradient.
    QVERIFY(upright.red() > upright.blue());
    QCOMPARE(topColour(true), upright);
}

void TestImageObject::imageScaleAndAspect()
{
    EditorObjectImageItem item;
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    item.setImage(picture);
    item.setRect(centred(200, 150));
    // The scale is the rectangle's width against the picture's own: 200 / 400.
    QCOMPARE(item.imageScale(), 0.5);
    // The aspect lock keeps the picture's proportions whatever rectangle is asked for.
    item.setRect(centred(200, 300));
    QCOMPARE(item.rect().normalized().width() / item.rect().normalized().height(), 4.0 / 3.0);
    // Sets the size from the picture and not from the current rectangle: 0.25 x 400 = 100 and 0.25
    // x 300 = 75, whatever was set before.
    item.setImageScale(0.25);
    QCOMPARE(item.rect().normalized().size(), QSizeF(100, 75));

    EditorObjectImageItem vector;
    vector.setSvgData(kHalfSvg);
    vector.setRect(centred(400, 200));
    // The rectangle is twice the drawing's own 200 x 100, yet the scale is reported as 1 and not
    // 2: a drawing has no pixels that could be enlarged.
    QCOMPARE(vector.imageScale(), 1.0);
}

// Switching distortion off depends on how far the shape is from the picture's 2 : 1. At 300 x 100
// the stretch is kept and the aspect lock goes off; at 210 x 100 it is small enough to go back,
// with the height kept and the width set to 200.
void TestImageObject::distortionOffKeepsOrSnapsAspect_data()
{
    QTest::addColumn<QSizeF>("stretched");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QSizeF>("after");
    QTest::newRow("stretched by 50 percent: lock off, rectangle kept") << QSizeF(300, 100) << false << QSizeF(300, 100);
    QTest::newRow("stretched by 5 percent: back to 2 : 1") << QSizeF(210, 100) << true << QSizeF(200, 100);
}

void TestImageObject::distortionOffKeepsOrSnapsAspect()
{
    QFETCH(QSizeF, stretched);
    QFETCH(bool, keep);
    QFETCH(QSizeF, after);
    EditorObjectImageItem item;
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    item.setImage(picture);
    item.setRect(centred(200, 100));
    // While distortion is on, the rectangle is taken as asked for. Without this step the aspect
    // lock would correct it and there would be no stretch to judge.
    item.setDistortionEnabled(true);
    item.setRect(centred(stretched.width(), stretched.height()));
    QCOMPARE(item.rect().normalized().size(), stretched);
    item.setDistortionEnabled(false);
    QCOMPARE(item.keepAspectRatio(), keep);
    const QSizeF size = item.rect().normalized().size();
    QVERIFY2(std::abs(size.width() - after.width()) < 0.01 && std::abs(size.height() - after.height()) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

// Two switches are kept apart: the gradient inside the brush is enabled by loading it, while the
// fill as a whole stays off as the map says. Turning the fill on later then shows the loaded
// gradient.
void TestImageObject::fillGradientLoadsDisabled()
{
    CoGradientData gradient;
    EditorObjectImageItem item;
    QVariantMap map;
    map.insert(QStringLiteral("fillBrushEnabled"), false);
    map.insert(QStringLiteral("fillGradient"), gradient.toVariant());
    item.loadBaseProperties(map, 0);
    QCOMPARE(item.fillBrush().type(), int(CoBrush::Gradient));
    QVERIFY(item.fillBrush().gradient().isEnabled());
    QVERIFY(!item.fillBrushEnabled());
}

void TestImageObject::deletedWhileFilterRuns()
{
    auto* item = new EditorObjectImageItem;
    item->setImage(discImage(1024, 400));
    item->setFilterColor(QVariantMap{{QStringLiteral("hue"), 30}});
    // Deleted right after its job went to the controller thread.
    auto* processor = item->filterEngine()->findChild<FilterProcessor*>();
    // The processor is found as a child of the item's filter engine. A null pointer here would
    // make the connect below fail and the test time out without a clear cause.
    QVERIFY(processor);
    bool submitted = false;
    connect(processor, &FilterProcessor::processRequested, this, [&submitted, item] {
        submitted = true;
        // The deletion is posted and not done on the spot, because the processor is still inside
        // its own signal at this point and would be destroyed beneath it. It happens at the next
        // turn of the event loop, while the job may still be running.
        QTimer::singleShot(0, item, [item] { delete item; });
    });
    item->setUseFilterColor(true);
    // From here on the item may be gone at any moment, so its pointer is not used again.
    QTRY_VERIFY_WITH_TIMEOUT(submitted, 5000);
    // The controller goes on serving other objects.
    EditorObjectImageItem next;
    next.setImage(discImage(32, 10));
    QSignalSpy spy(next.filterEngine(), &EditorObjectFilterEngine::imageUpdated);
    next.setUseFilterColor(true);
    // A second object gets its result from the same shared controller, which shows that the late
    // answer for the deleted one neither crashed nor blocked it.
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.first().first().value<QImage>().size(), QSize(32, 32));
}

void TestImageObject::svgNamingFifoNeverHangs()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Named directly and through an entity: the renderer must never open it.
    const QByteArray svg = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY p \"" + QFile::encodeName(fifo) +
                           "\">]><svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                           " width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"#00ff00\"/>"
                           "<image width=\"20\" height=\"10\" xlink:href=\"" + QFile::encodeName(fifo) + "\"/>"
                           "<image width=\"20\" height=\"10\" href=\"&p;\"/></svg>";
    const QString path = writeFile(dir, QStringLiteral("sticker.svg"), svg);
    // After a byte-order mark the text goes to the image loader, which must not open it either.
    const QByteArray noDeclaration = svg.mid(svg.indexOf("<!DOCTYPE"));
    // An XML declaration is allowed only at the very start of a document. With a byte-order mark
    // and blanks in front it would make the text invalid, so the text is used from the document
    // type onwards.
    const QString loose = writeFile(dir, QStringLiteral("loose.png"), QByteArray("\xEF\xBB\xBF  \r\n") + noDeclaration);
    EditorObjectImageItem looseItem;
    QCOMPARE(looseItem.setImageFile(loose), QSize(20, 10));
    // Mode 0 confirms that this text took the bitmap route through the image loader, so both ways
    // of reading SVG are covered by the test.
    QCOMPARE(looseItem.mode(), 0);
    EditorObjectImageItem item;
    QCOMPARE(item.setStickerFile(path), QSize(20, 10));
    const QImage thumb = item.titleImage(QSize(20, 10));
    // The green rectangle is painted first and the two images would lie on top of it. Green in the
    // middle means that the drawing is still shown, with the images that cannot be read left out.
    QCOMPARE(QColor(thumb.pixel(10, 5)), QColor(Qt::green));

    EditorObjectImageItem stencilled;
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    stencilled.setImage(picture);
    stencilled.setRect(centred(20, 20));
    stencilled.setDecorationMode(1);
    stencilled.setShapeFile(path);
    // The same file used as a stencil takes another reading path, which must not open the pipe
    // either. The middle of the picture lies within the stencil's rectangle and stays blue.
    const QImage out = drawn(stencilled);
    QCOMPARE(QColor(out.pixel(10, 10)), QColor(Qt::blue));
}

void TestImageObject::windowsMetafiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // The first column to the right of the red area. It equals the width when the whole box is
    // red, and it is 0 for files that are refused and never drawn.
    QTest::addColumn<int>("splitAt");
    // A red rectangle over the whole box at 96 units per inch.
    QTest::newRow("sound rectangle") << "rect.wmf" << QSize(100, 50) << 100;
    // 1440 units per inch, the rectangle over the left half of the box.
    QTest::newRow("sized by its units per inch") << "inch-box.wmf" << QSize(96, 48) << 48;
    // The remaining rows are files to be refused. The size is empty for them, and nothing may be
    // kept from a file that was read in part.
    QTest::newRow("40 bytes") << "short.wmf" << QSize(0, 0) << 0;
    QTest::newRow("word count past the file") << "lying-words.wmf" << QSize(0, 0) << 0;
    QTest::newRow("no units per inch") << "no-units.wmf" << QSize(0, 0) << 0;
    QTest::newRow("empty box") << "empty-box.wmf" << QSize(0, 0) << 0;
    QTest::newRow("record past the metafile") << "record-too-large.wmf" << QSize(0, 0) << 0;
}

void TestImageObject::windowsMetafiles()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, splitAt);
    const QString path = QStringLiteral(DMX_EMF_FIXTURES "/") + file;
    QVERIFY(QFileInfo::exists(path));
    EditorObjectImageItem item;
    QCOMPARE(item.setImageFile(path), size);
    // A Windows metafile is converted on reading, so the bytes are never kept as an enhanced
    // metafile, whether the file is accepted or not.
    QVERIFY(item.emfData().isEmpty());
    if (size.isEmpty()) {
        QVERIFY(item.svgData().isEmpty());
        return;
    }
    QCOMPARE(item.mode(), 1);
    // Kept as its SVG form.
    QVERIFY(EditorObjectImageVector::isSvgData(item.svgData()));
    // What is saved is the converted drawing itself, so loading it again needs neither the
    // original file nor another conversion.
    QCOMPARE(item.saveBaseProperties(0).value(QStringLiteral("svgData")).toByteArray(), item.svgData());
    item.setRect(centred(size.width(), size.height()));
    const QImage out = drawn(item);
    QCOMPARE(out.size(), size);
    const int y = size.height() / 2;
    QCOMPARE(QColor(out.pixel(1, y)), QColor(Qt::red));
    // Two columns are left on either side of the split for a soft edge. For a split at 48, column
    // 46 must be red and column 50 clear.
    QCOMPARE(QColor(out.pixel(splitAt - 2, y)), QColor(Qt::red));
    if (splitAt < size.width())
        QCOMPARE(qAlpha(out.pixel(splitAt + 2, y)), 0);
}

void TestImageObject::windowsMetafileCoversItsTarget()
{
    // Goes below the object and uses the converter and renderer directly, so that the edges can be
    // checked without the object's own scaling.
    const QByteArray svg = EditorObjectImageVector::readWmfFile(QStringLiteral(DMX_EMF_FIXTURES "/rect.wmf"));
    EditorObjectImageVector vector;
    QCOMPARE(vector.loadSvg(svg), QSizeF(100, 50));
    QImage out(160, 100, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // The target covers columns 20 to 119 and rows 30 to 79. The points below are its corner
    // pixels and their neighbours just outside, so a drawing that is half a pixel too small, too
    // large or shifted does not pass.
    vector.render(&painter, QRectF(20, 30, 100, 50));
    painter.end();
    // The comparison includes the alpha: the corner pixels must be fully opaque red, without a
    // soft edge where the drawing is fitted to its target.
    for (const QPoint& inside : {QPoint(20, 30), QPoint(119, 30), QPoint(20, 79), QPoint(119, 79), QPoint(70, 55)})
        QCOMPARE(out.pixel(inside), qRgb(255, 0, 0));
    for (const QPoint& outside : {QPoint(19, 30), QPoint(120, 79), QPoint(20, 29), QPoint(119, 80), QPoint(5, 5)})
        QCOMPARE(qAlpha(out.pixel(outside)), 0);
}

void TestImageObject::preparedMetafileShowsAsReadInLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("enhanced metafile") << "rect.emf" << QSize(100, 50);
    QTest::newRow("placeable Windows metafile") << "rect.wmf" << QSize(100, 50);
    QTest::newRow("enhanced metafile cut short") << "truncated.emf" << QSize(0, 0);
    QTest::newRow("Windows metafile of 40 bytes") << "short.wmf" << QSize(0, 0);
}

// Converted on a pool thread and handed over, a metafile shows as one read in line; a copy
// and a reload of its own state (an undo step) draw the same without a new conversion.
void TestImageObject::preparedMetafileShowsAsReadInLine()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QString path = QStringLiteral(DMX_EMF_FIXTURES "/") + file;
    QVERIFY(QFileInfo::exists(path));
    // The work is done on a pool thread, and result() blocks until it has finished, so the
    // prepared data is complete before this thread reads it.
    const EditorObjectImageVector::Prepared prepared =
            QtConcurrent::run([path] { return EditorObjectImageVector::prepareMetafileFile(path); }).result();
    QCOMPARE(prepared.isValid(), !size.isEmpty());
    EditorObjectImageItem handed;
    // For a file that could not be converted the prepared value is invalid, and handing it over
    // gives an empty size, just as reading that file directly does.
    QCOMPARE(handed.setPreparedVector(prepared), size);
    EditorObjectImageItem inLine;
    QCOMPARE(inLine.setImageFile(path), size);
    QCOMPARE(handed.mode(), inLine.mode());
    QCOMPARE(handed.emfData(), inLine.emfData());
    QCOMPARE(handed.svgData(), inLine.svgData());
    if (size.isEmpty())
        return;
    handed.setRect(centred(size.width(), size.height()));
    inLine.setRect(centred(size.width(), size.height()));
    const QImage expected = drawn(inLine);
    // Makes sure that the reference picture is not blank; two objects that both draw nothing would
    // otherwise count as equal.
    QCOMPARE(QColor(expected.pixel(size.width() / 2, size.height() / 2)), QColor(Qt::red));
    QCOMPARE(drawn(handed), expected);
    std::unique_ptr<EditorObjectImageItem> copy(handed.clone());
    QCOMPARE(copy->naturalSize(), QSizeF(size));
    QCOMPARE(copy->emfData(), handed.emfData());
    QCOMPARE(drawn(*copy), expected);
    // The object loads the state it has just saved, so it replaces its content with its own. Size
    // and picture must be complete right after the call, without waiting for a read.
    handed.loadBaseProperties(handed.saveBaseProperties(0), 0);
    QCOMPARE(handed.naturalSize(), QSizeF(size));
    QCOMPARE(drawn(handed), expected);
}

// Supplies main() and the application object. The generated file after it holds the meta-object of
// the class above, through which Qt Test finds the slots by name.
QTEST_MAIN(TestImageObject)
#include "tst_imageobject.moc"
