// Object overlays: the variant form, the defaults per type, the fitting of pictures, mask and
// pattern cut-outs, textures, dirt thumbnails, the overlay set (stored form, both drawing passes,
// button images, through a project file), and overlays painted by real text, shape and image
// objects.
#include "common/pickers/CoBrush.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "editor/area/EditorArea.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "editor/render/EditorObjectOverlay.h"
#include "editor/render/EditorObjectOverlaySet.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/project/ProjectReader.h"
#include "image/Image.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QtTest>

#include <QtMath>

#include <cmath>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// fill() stores the value as it is, without premultiplying. The colours must therefore be opaque
// or fully transparent, where both forms are the same.
QImage solid(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Left half black, right half white.
QImage halves(const QSize& size)
{
    QImage image = solid(size, qRgb(255, 255, 255));
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::black);
    return image;
}

// Saving under a name already used replaces the file. Pictures needed at the same time must have
// different names.
QString savePng(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// A mask file with its picture beside it.
QString maskFile(const QTemporaryDir& dir, const QImage& picture)
{
    // The names are fixed, so each call replaces the mask of the call before. An overlay must have
    // loaded its picture before the next call.
    savePng(dir, QStringLiteral("m.png"), picture);
    // Opening for writing is enough to leave an empty m.ini on disk. The overlay gets the path of
    // this file, and the picture is found beside it under the same base name.
    QFile file(dir.filePath(QStringLiteral("m.ini")));
    file.open(QIODevice::WriteOnly);
    return file.fileName();
}

// The path is set last because a changed amount takes effect when the path is set, as
// opacityWaitsForThePath() shows. With the path first, the overlay would still paint with the old
// strength.
EditorObjectOverlay overlayOf(const QString& type, const QVariantMap& params, const QString& path)
{
    EditorObjectOverlay overlay;
    overlay.setType(type);
    overlay.setParams(params);
    overlay.setPath(path);
    return overlay;
}

// The device is taken by value, so the caller's image stays as it was and can be used again for
// comparison. The reference size is separate from the rect because textures and patterns are
// scaled by it.
QImage painted(const EditorObjectOverlay& overlay, QImage device, const QSizeF& reference, const QRectF& rect,
               const QTransform& transform = QTransform())
{
    QPainter painter(&device);
    painter.setTransform(transform);
    overlay.paint(&painter, reference, rect);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return device;
}

// Counts the changes between dark and light along one row. Values within 8 of 128 count as neither
// and keep the last side, so a blended pixel between two stripes adds nothing: 0, 126, 255 is one
// change.
int transitions(const QImage& image, int y)
{
    int count = 0;
    int last = 0;
    for (int x = 0; x < image.width(); ++x) {
        const int d = qRed(image.pixel(x, y)) - 128;
        const int sign = d > 8 ? 1 : d < -8 ? -1 : 0;
        if (sign != 0 && last != 0 && sign != last)
            ++count;
        if (sign != 0)
            last = sign;
    }
    return count;
}

QImage renderObject(EditorObjectItem* item, const QSize& size)
{
    QImage image = solid(size, qRgba(0, 0, 0, 0));
    QPainter painter(&image);
    // Puts the object's origin in the middle of the picture. A rect of (-40, -20, 80, 40) in a 200
    // x 100 picture then covers x 60 to 139 and y 30 to 69, which the sample points of the tests
    // rely on.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    QStyleOptionGraphicsItem option;
    // A new style option has an empty exposed rect. Setting it to the bounding rect tells the item
    // that its whole area is to be drawn.
    option.exposedRect = item->boundingRect();
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

// A picture overlay in the stored form: the picture laid over the object as it is.
QVariantMap pictureEntry(const QString& path)
{
    return {{"type", "overlay"}, {"path", path}, {"params", QVariantMap{{"blend", "normal"}, {"fit", 2}}}};
}

// The colour letter of each column of the picture's middle row: w white, r, g, b.
QString columnLetters(const QImage& image)
{
    // Colours must match exactly. A blended or unexpected pixel gives '?', so it shows up in the
    // compared string instead of being rounded to a neighbour.
    QString letters;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        const QString known = "wrgb";
        const QRgb colours[] = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        QChar letter('?');
        for (int i = 0; i < 4; ++i)
            if (c == colours[i])
                letter = known.at(i);
        letters += letter;
    }
    return letters;
}

} // namespace

// The slots share one temporary directory, and a file written by one slot is still there for the
// next. The order of the slots must not matter, so each test writes the files it reads.
class TestObjectOverlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void variantWithoutTypeIsAnOverlay()
    {
        EditorObjectOverlay overlay;
        // Two defaults differ here: a new overlay is a mask, but a stored map without a type is
        // read as a picture overlay. Saving then writes the type out.
        QCOMPARE(overlay.type(), QStringLiteral("mask"));
        overlay.fromVariant(QVariantMap{{"path", ""}, {"params", QVariantMap{{"amount", 40}}}});
        QCOMPARE(overlay.type(), QStringLiteral("overlay"));
        QCOMPARE(overlay.params().value("amount").toInt(), 40);
        QCOMPARE(overlay.toVariant().toMap().value("type").toString(), QStringLiteral("overlay"));
    }

    // "from" is the overlay's type before the call and "to" the type asked for. The expected map
    // is the whole result, so leftover keys matter too.
    void defaultParams_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap pattern{{"scale", 60}, {"x", 5}};
        // The invert flag survives because the new type has no default for that key. Defaults are
        // added to the existing parameters, not put in their place.
        QTest::newRow("overlay: angle, amount 100, blend overlay")
            << "mask" << "overlay" << QVariantMap{{"invert", true}}
            << QVariantMap{{"invert", true}, {"angle", 0}, {"amount", 100}, {"blend", "overlay"}};
        QTest::newRow("dirt: amount 50, blend screen")
            << "mask" << "dirt" << QVariantMap()
            << QVariantMap{{"angle", 0}, {"amount", 50}, {"type", 0}, {"shadow", false}, {"blend", "screen"}};
        // The amount of 30 is replaced by 100: where a default exists for the new type, it wins
        // over the old value.
        QTest::newRow("texture1: scale 100") << "overlay" << "texture1" << QVariantMap{{"amount", 30}}
                                             << QVariantMap{{"angle", 0}, {"amount", 100}, {"scale", 100}};
        QTest::newRow("pattern: transparent background")
            << "mask" << "pattern" << QVariantMap()
            << QVariantMap{{"scale", 100}, {"x", 0}, {"y", 0}, {"rotate", 0},
                           {"background", QVariantMap{{"transparent", true}}}};
        // Going to a mask adds no defaults, so the map comes back unchanged, even with keys such
        // as scale that belong to the pattern.
        QTest::newRow("mask from a pattern keeps its parameters") << "pattern" << "mask" << pattern << pattern;
        QTest::newRow("the current type keeps the parameters") << "dirt" << "dirt" << pattern << pattern;
        QTest::newRow("an empty type keeps the parameters") << "dirt" << "" << pattern << pattern;
    }

    void defaultParams()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QVariantMap, params);
        QFETCH(QVariantMap, expected);
        EditorObjectOverlay overlay;
        overlay.setType(from);
        overlay.setParams(params);
        QCOMPARE(overlay.defaultParams(to), expected);
        // Asking for defaults must not alter the overlay itself; the caller decides whether to set
        // the returned map.
        QCOMPARE(overlay.params(), params);
    }

    void unturnedCoverScaleIsZero()
    {
        // An angle of 0 gives 0, not the plain cover factor, which would be 40 / 10 = 4.
        QCOMPARE(EditorObjectOverlay::rotatedCoverScale(QSizeF(40, 20), QSizeF(10, 10), 0), 0.0);
        // Turned by 30 degrees, the square must span 40 * cos 30 + 20 * sin 30 = 44.6 pixels along
        // its own axis to cover the rectangle, so the factor has to exceed 4.
        QVERIFY(EditorObjectOverlay::rotatedCoverScale(QSizeF(40, 20), QSizeF(10, 10), 30) > 4.0);
    }

    void stretchAtTurnedAnglesScalesToTheTurnedBox_data()
    {
        // At 120 degrees the cosine is negative, and at -120 the sine is too. These angles show
        // whether the turned box is sized from absolute values: 40 * (0.5 + 0.866) = 54.6.
        QTest::addColumn<int>("angle");
        QTest::newRow("120 degrees") << 120;
        QTest::newRow("-120 degrees") << -120;
    }

    void stretchAtTurnedAnglesScalesToTheTurnedBox()
    {
        QFETCH(int, angle);
        const QString blue = savePng(m_dir, QStringLiteral("blue.png"), solid(QSize(10, 10), qRgb(0, 0, 255)));
        const QImage device = solid(QSize(100, 100), qRgb(255, 0, 0));
        const QRectF rect(30, 30, 40, 40);
        const QImage out = painted(overlayOf("overlay", {{"fit", 2}, {"angle", angle}, {"blend", "normal"}}, blue),
                                   device, rect.size(), rect);
        // The 40-pixel square turned by 60 degrees spans 54.6 pixels: along the picture's own axis,
        // turned by the angle, it reaches 27.3 pixels from the centre.
        const double a = qDegreesToRadians(double(angle));
        // Gives the pixel at a signed distance from the centre (50, 50) along the picture's turned
        // axis. For 120 degrees, along(30) is (35, 76), which lies below the rectangle that ends
        // at y = 70.
        const auto along = [&](double distance) {
            return QPoint(int(std::lround(50 + distance * std::cos(a))), int(std::lround(50 + distance * std::sin(a))));
        };
        // The picture reaches 27.3 pixels, so 25 must be blue and 30 still red, on both sides of
        // the centre. Testing both signs also shows that the picture is centred.
        QCOMPARE(out.pixel(50, 50), qRgb(0, 0, 255));
        QCOMPARE(out.pixel(along(25)), qRgb(0, 0, 255));
        QCOMPARE(out.pixel(along(-25)), qRgb(0, 0, 255));
        QCOMPARE(out.pixel(along(30)), qRgb(255, 0, 0));
        QCOMPARE(out.pixel(along(-30)), qRgb(255, 0, 0));
        // Fit to canvas covers far more.
        const QImage covered = painted(overlayOf("overlay", {{"fit", 0}, {"angle", angle}, {"blend", "normal"}}, blue),
                                       device, rect.size(), rect);
        QCOMPARE(covered.pixel(along(30)), qRgb(0, 0, 255));
    }

    void pictureShowsOnlyWhereTheObjectWas()
    {
        const QString blue = savePng(m_dir, QStringLiteral("blue2.png"), solid(QSize(8, 8), qRgb(0, 0, 255)));
        QImage device = solid(QSize(40, 20), qRgba(0, 0, 0, 0));
        // The temporary painter ends with this statement, so the image is free again when it is
        // passed on. Its right half stays transparent.
        QPainter(&device).fillRect(QRect(0, 0, 20, 20), qRgb(255, 0, 0));
        const QImage out =
            painted(overlayOf("overlay", {{"blend", "normal"}}, blue), device, QSizeF(40, 20), QRectF(0, 0, 40, 20));
        QCOMPARE(out.pixel(5, 5), qRgb(0, 0, 255));
        // The picture covers the whole rect, yet it must not add any opacity where the device was
        // empty.
        QCOMPARE(qAlpha(out.pixel(30, 5)), 0);
    }

    void transparentMask_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("leftAlpha");
        // The same black half is tested at both ends of the amount: at 0 the alpha stays at 255,
        // at 100 it falls to 0.
        QTest::newRow("amount 0 leaves the object") << 0 << 255;
        QTest::newRow("amount 100 removes it where black") << 100 << 0;
    }

    void transparentMask()
    {
        QFETCH(int, amount);
        QFETCH(int, leftAlpha);
        const QString mask = maskFile(m_dir, halves(QSize(40, 20)));
        const QImage device = solid(QSize(40, 20), qRgb(255, 0, 0));
        const EditorObjectOverlay overlay = overlayOf("mask", {{"amount", amount}, {"fit", 2}}, mask);
        // Makes sure that the mask picture was really loaded. Without this, the row with amount 0
        // would also pass with no mask at all.
        QVERIFY(!overlay.image(0).isNull());
        const QImage out = painted(overlay, device, QSizeF(40, 20), QRectF(0, 0, 40, 20));
        QCOMPARE(qAlpha(out.pixel(5, 10)), leftAlpha);
        QCOMPARE(out.pixel(35, 10), qRgb(255, 0, 0));
        // The cut-out applies to the style layers as well.
        QImage shadow = device;
        {
            QPainter painter(&shadow);
            // Calls the cut-out on its own, without the rest of paint(). The block ends the
            // painter before the pixels are read.
            overlay.paintCutOut(&painter, QSizeF(40, 20), QRectF(0, 0, 40, 20));
        }
        QCOMPARE(qAlpha(shadow.pixel(5, 10)), leftAlpha);
    }

    void filledMaskPaintsTheCutAwayPart()
    {
        const QString mask = maskFile(m_dir, halves(QSize(40, 20)));
        CoBrush green(QColor(0, 255, 0), QString(), 255);
        const QImage device = solid(QSize(40, 20), qRgb(255, 0, 0));
        // The background parameter holds a brush in its string form. With it, the part under the
        // black half is filled with green where the tests without a brush expect transparency.
        const QImage out = painted(overlayOf("mask", {{"fit", 2}, {"background", green.toString()}}, mask), device,
                                   QSizeF(40, 20), QRectF(0, 0, 40, 20));
        QCOMPARE(out.pixel(5, 10), qRgb(0, 255, 0));
        QCOMPARE(out.pixel(35, 10), qRgb(255, 0, 0));
    }

    void invertSwapsTheMask()
    {
        const QString mask = maskFile(m_dir, halves(QSize(40, 20)));
        const QImage out = painted(overlayOf("mask", {{"fit", 2}, {"invert", true}}, mask),
                                   solid(QSize(40, 20), qRgb(255, 0, 0)), QSizeF(40, 20), QRectF(0, 0, 40, 20));
        // The same mask as before, but now the black left half is kept and the white right half is
        // cut.
        QCOMPARE(out.pixel(5, 10), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(out.pixel(35, 10)), 0);
    }

    void textureTilesDoubleAt1440()
    {
        // Stripes of 4 pixels: bright and dark against the base of 128.
        QImage stripes(16, 16, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                stripes.setPixel(x, y, (x / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        const QString path = savePng(m_dir, QStringLiteral("stripes.png"), stripes);
        const EditorObjectOverlay overlay = overlayOf("texture", {{"amount", 100}, {"scale", 100}}, path);
        // The device is 128 grey, the value that transitions() treats as neutral. Areas that the
        // texture leaves alone therefore add no changes.
        const QImage device = solid(QSize(128, 32), qRgb(128, 128, 128));
        const QRectF rect(0, 0, 128, 32);
        // At 720 the stripes keep their 4 pixels: 128 / 4 = 32 stripes and 31 changes. At 1440
        // they are 8 pixels wide, giving 16 stripes and 15 changes. The ranges below leave room
        // for where the tiles start and for smoothed edges.
        const int at720 = transitions(painted(overlay, device, QSizeF(720, 720), rect), 16);
        const int at1440 = transitions(painted(overlay, device, QSizeF(1440, 1440), rect), 16);
        QVERIFY2(at720 >= 28 && at720 <= 34, qPrintable(QString::number(at720)));
        QVERIFY2(at1440 >= 14 && at1440 <= 17, qPrintable(QString::number(at1440)));
    }

    void opacityWaitsForThePath()
    {
        const QString blue = savePng(m_dir, QStringLiteral("blue3.png"), solid(QSize(8, 8), qRgb(0, 0, 255)));
        EditorObjectOverlay overlay = overlayOf("overlay", {{"blend", "normal"}, {"amount", 100}}, blue);
        const QImage device = solid(QSize(20, 20), qRgb(255, 0, 0));
        // Changes the amount without setting the path again. The next paint must still be fully
        // blue.
        overlay.setParams({{"blend", "normal"}, {"amount", 50}});
        QCOMPARE(painted(overlay, device, QSizeF(20, 20), QRectF(0, 0, 20, 20)).pixel(10, 10), qRgb(0, 0, 255));
        overlay.setPath(blue);
        const QRgb half = painted(overlay, device, QSizeF(20, 20), QRectF(0, 0, 20, 20)).pixel(10, 10);
        // At half strength, blue over red leaves both channels near 128. The allowance of 2 is for
        // rounding.
        QVERIFY2(qAbs(qRed(half) - 128) <= 2 && qAbs(qBlue(half) - 128) <= 2, qPrintable(QString::number(half, 16)));
    }

    void dirtThumbnailIsLightOnGrey()
    {
        QImage dirt = solid(QSize(20, 10), qRgb(0, 0, 0));
        QPainter(&dirt).fillRect(QRect(10, 0, 10, 10), Qt::white);
        EditorObjectOverlay overlay = overlayOf("dirt", {}, savePng(m_dir, QStringLiteral("dirt.png"), dirt));
        const QImage thumb = overlay.thumbnail(QSize(20, 10));
        QCOMPARE(thumb.size(), QSize(20, 10));
        // Black in the dirt picture appears as mid grey and white stays white, so the light specks
        // can be told from the ground in a small button.
        QCOMPARE(thumb.pixel(2, 5), qRgb(128, 128, 128));
        QCOMPARE(thumb.pixel(18, 5), qRgb(255, 255, 255));
    }

    void dirtShadowIsTheDiagonalEdge()
    {
        QImage dirt = solid(QSize(20, 10), qRgb(0, 0, 0));
        QPainter(&dirt).fillRect(QRect(10, 0, 10, 10), Qt::white);
        const QString path = savePng(m_dir, QStringLiteral("dirt2.png"), dirt);
        const EditorObjectOverlay overlay = overlayOf("dirt", {{"shadow", true}, {"amount", 100}}, path);
        // Image 0 is the picture itself and image 1 the shadow, which exists when the shadow
        // parameter is set.
        const QImage shadow = overlay.image(1);
        QVERIFY(!shadow.isNull());
        // The edge left of the speck, where the shifted copy is white and the picture black.
        QCOMPARE(shadow.pixel(9, 4), qRgb(255, 255, 255));
        // Inside the speck both the picture and its shifted copy are white, and at x = 3 both are
        // black. Where they agree there is no edge, so the shadow is transparent.
        QCOMPARE(qAlpha(shadow.pixel(15, 4)), 0);
        QCOMPARE(qAlpha(shadow.pixel(3, 4)), 0);
        // Without a shadow there is no second image.
        QVERIFY(overlayOf("dirt", {{"amount", 100}}, path).image(1).isNull());
    }

    void emptyPatternPaintsNothing()
    {
        EditorObjectOverlay overlay;
        overlay.setType("pattern");
        // defaultParams() returns a map and changes nothing, so it has to be set explicitly. No
        // path is given, which leaves the pattern without a tile.
        overlay.setParams(overlay.defaultParams("pattern"));
        const QImage device = solid(QSize(20, 20), qRgb(255, 0, 0));
        QCOMPARE(painted(overlay, device, QSizeF(20, 20), QRectF(0, 0, 20, 20)), device);
        QVERIFY(overlay.thumbnail(QSize(16, 16)).isNull());
    }

    void patternCutsByTheTile()
    {
        // SVG paints in document order: black over the whole tile, then white over its left half.
        // White keeps the object and black cuts it away.
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 720 720\">"
                               "<rect width=\"720\" height=\"720\" fill=\"black\"/>"
                               "<rect width=\"360\" height=\"720\" fill=\"white\"/></svg>";
        QFile file(m_dir.filePath("half.svg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(svg);
        // Closing writes out the buffered data. The overlay may read the file as soon as its path
        // is set.
        file.close();
        EditorObjectOverlay overlay;
        overlay.setType("pattern");
        overlay.setParams(overlay.defaultParams("pattern"));
        overlay.setPath(file.fileName());
        // A 40-pixel reference makes a 40-pixel tile centred on the rectangle: white (kept) on
        // its left half.
        const QImage out =
            painted(overlay, solid(QSize(40, 40), qRgb(255, 0, 0)), QSizeF(40, 40), QRectF(0, 0, 40, 40));
        QCOMPARE(out.pixel(5, 20), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(out.pixel(35, 20)), 0);
    }

    void hugeGrabAllocatesNothing()
    {
        QImage device = solid(QSize(20, 20), qRgb(100, 100, 100));
        QPainter painter(&device);
        painter.scale(1e6, 1e6);
        // Scaled by a million, the rect would cover 20 million pixels each way. The grab returns a
        // null image instead of trying to allocate that.
        QVERIFY(EditorObjectOverlay::grabDeviceRect(&painter, QRectF(0, 0, 20, 20)).isNull());
        painter.resetTransform();
        // The 20-pixel rect comes back as 22 x 22: one extra pixel on each side, even though the
        // device itself ends at 20.
        QCOMPARE(EditorObjectOverlay::grabDeviceRect(&painter, QRectF(0, 0, 20, 20)).size(), QSize(22, 22));
        // A texture on that transform leaves the device as it was.
        const QString path = savePng(m_dir, QStringLiteral("tex.png"), solid(QSize(8, 8), qRgb(255, 255, 255)));
        const EditorObjectOverlay overlay = overlayOf("texture", {{"amount", 100}, {"scale", 100}}, path);
        painter.scale(1e6, 1e6);
        // The painter has the huge transform again, so painting the texture must cope with a null
        // grab and leave the pixels untouched.
        overlay.paint(&painter, QSizeF(20, 20), QRectF(0, 0, 20, 20));
        painter.end();
        QCOMPARE(device.pixel(10, 10), qRgb(100, 100, 100));
    }

    void fifoAssetsAreNotOpened_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("overlay picture") << "overlay" << "fifo.png";
        QTest::newRow("texture picture") << "texture" << "fifo2.png";
        QTest::newRow("mask picture") << "mask" << "fifo3.ini";
        QTest::newRow("pattern tile") << "pattern" << "fifo4.svg";
    }

    void fifoAssetsAreNotOpened()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        // Each row gets a directory of its own, because mkfifo() fails when the name already
        // exists.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The path of a mask is the .ini file, but the picture that gets read is the .png beside
        // it. For a mask the pipe therefore takes the place of the picture, and the .ini below is
        // an ordinary empty file.
        const QString picture = type == QLatin1String("mask") ? dir.filePath("fifo3.png") : path;
        // Opening a pipe for reading waits until something opens it for writing. As nothing does,
        // a regression here would make the test hang and not simply fail.
        QCOMPARE(mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
        if (type == QLatin1String("mask")) {
            QFile ini(path);
            QVERIFY(ini.open(QIODevice::WriteOnly));
        }
        // A named pipe would block a reader for ever: nothing is read, nothing painted.
        EditorObjectOverlay overlay = overlayOf(type, {{"amount", 100}}, path);
        QVERIFY(overlay.image(0).isNull());
        const QImage device = solid(QSize(10, 10), qRgb(1, 2, 3));
        QCOMPARE(painted(overlay, device, QSizeF(10, 10), QRectF(0, 0, 10, 10)), device);
        QVERIFY(overlay.thumbnail(QSize(8, 8)).isNull());
    }

    void deviceRotationAndScaleOfATurnedPainter()
    {
        QImage device = solid(QSize(10, 10), 0);
        QPainter painter(&device);
        painter.rotate(30);
        painter.scale(2, 2);
        // Reads the angle and the scale back from the painter's transform. The checks allow a
        // small difference because both come out of sines and cosines.
        const QVariantMap m = EditorObjectOverlay::deviceRotationAndScale(&painter, QRectF(0, 0, 10, 5));
        QVERIFY(std::abs(m.value("angle").toDouble() - 30) < 1e-6);
        QVERIFY(std::abs(m.value("scale").toDouble() - 2) < 1e-6);
    }

    void objectsPaintTheirOverlays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("shape") << "shape";
        QTest::newRow("text") << "text";
        QTest::newRow("image") << "image";
    }

    // Draws each kind of object twice, without and with a mask, and compares how much opacity is
    // left on either side. Sums are used because text covers its box unevenly.
    void objectsPaintTheirOverlays()
    {
        QFETCH(QString, kind);
        std::unique_ptr<EditorObjectItem> item;
        if (kind == QLatin1String("shape")) {
            auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
            shape->setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
            item.reset(shape);
        } else if (kind == QLatin1String("text")) {
            auto* text = new EditorObjectTextItem;
            // Eight wide letters put some ink on both halves, which the checks of the plain
            // picture require.
            text->setText(QStringLiteral("MMMMMMMM"));
            text->setTextBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
            item.reset(text);
        } else {
            auto* image = new EditorObjectImageItem;
            image->setImage(solid(QSize(80, 40), qRgb(255, 0, 0)));
            item.reset(image);
        }
        item->setRefSize(QSizeF(200, 100));
        item->setRect(QRectF(-40, -20, 80, 40));
        const QImage plain = renderObject(item.get(), QSize(200, 100));
        // Some of the object is drawn on both halves.
        const auto alphaIn = [](const QImage& image, const QRect& r) {
            int sum = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    sum += qAlpha(image.pixel(x, y));
            return sum;
        };
        // The object covers x 60 to 139. The two areas leave out columns 98 to 101 round the
        // middle, where the mask's edge falls.
        const QRect left(60, 30, 38, 40);
        const QRect right(102, 30, 38, 40);
        QVERIFY(alphaIn(plain, left) > 0);
        QVERIFY(alphaIn(plain, right) > 0);
        item->overlayStack().item(QStringLiteral("overlay1")).fromVariant(
            QVariantMap{{"type", "mask"}, {"path", maskFile(m_dir, halves(QSize(80, 40)))},
                        {"params", QVariantMap{{"fit", 2}}}});
        // Filling an entry does not switch the stack on; that is a separate flag.
        item->setOverlayEnabled(true);
        const QImage cut = renderObject(item.get(), QSize(200, 100));
        // Text fits the mask to its glyphs' box, so its cut runs near, not at, the middle.
        QVERIFY2(alphaIn(cut, left) * 4 < alphaIn(plain, left), qPrintable(kind));
        // Less than a quarter may remain on the left and more than half must remain on the right.
        // These wide limits suit the text, whose cut does not fall exactly in the middle.
        QVERIFY(alphaIn(cut, right) * 2 > alphaIn(plain, right));
    }

    void stackChangesTheObjectsPixelsPerType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("expected");
        // A red 80 x 40 shape in the middle of a 200 x 100 picture.
        QTest::newRow("overlay lays its picture over the body")
            << "overlay" << QVariantMap{{"blend", "normal"}} << QPoint(100, 50) << qRgb(0, 0, 255);
        // Multiplying red by grey gives 255 * 128 / 255 = 128 in the red channel, and the zeros
        // stay 0.
        QTest::newRow("old photo multiplies by grey")
            << "oldphoto" << QVariantMap{{"blend", "multiply"}} << QPoint(100, 50) << qRgb(128, 0, 0);
        // Screening with white gives white. At half strength the result lies midway between red
        // and white, so green and blue rise from 0 to 128.
        QTest::newRow("dirt screens at half strength")
            << "dirt" << QVariantMap{{"blend", "screen"}, {"amount", 50}} << QPoint(100, 50) << qRgb(255, 128, 128);
        QTest::newRow("texture lifts a dark body") << "texture" << QVariantMap{{"amount", 100}, {"scale", 100}}
                                                    << QPoint(100, 50) << qRgb(255, 177, 177);
        // The shape spans x 60 to 139 and the mask is black on its left half. So x = 80 is cut,
        // while x = 120 in a later row is kept.
        QTest::newRow("mask cuts its black half") << "mask" << QVariantMap{{"fit", 2}} << QPoint(80, 50) << qRgba(0, 0, 0, 0);
        QTest::newRow("filled mask paints its cut-away part")
            << "mask" << QVariantMap{{"fit", 2}, {"background", CoBrush(QColor(0, 255, 0), QString(), 255).toString()}}
            << QPoint(80, 50) << qRgb(0, 255, 0);
        QTest::newRow("mask keeps its white half") << "mask" << QVariantMap{{"fit", 2}} << QPoint(120, 50)
                                                   << qRgb(255, 0, 0);
        QTest::newRow("pattern cuts by its tile") << "pattern" << QVariantMap() << QPoint(110, 50) << qRgba(0, 0, 0, 0);
        QTest::newRow("pattern keeps the white of its tile") << "pattern" << QVariantMap() << QPoint(90, 50)
                                                             << qRgb(255, 0, 0);
    }

    void stackChangesTheObjectsPixelsPerType()
    {
        // The picture is chosen by type so that each row has one simple expected colour. The last
        // branch writes the tile for the pattern.
        QFETCH(QString, type);
        QFETCH(QVariantMap, params);
        QFETCH(QPoint, at);
        QFETCH(QRgb, expected);
        QString path;
        if (type == QLatin1String("overlay")) {
            path = savePng(m_dir, "blue-type.png", solid(QSize(8, 8), qRgb(0, 0, 255)));
        } else if (type == QLatin1String("oldphoto")) {
            path = savePng(m_dir, "grey-type.png", solid(QSize(8, 8), qRgb(128, 128, 128)));
        } else if (type == QLatin1String("dirt") || type == QLatin1String("texture")) {
            path = savePng(m_dir, "white-type.png", solid(QSize(8, 8), qRgb(255, 255, 255)));
        } else if (type == QLatin1String("mask")) {
            path = maskFile(m_dir, halves(QSize(80, 40)));
        } else {
            QFile file(m_dir.filePath("half-type.svg"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 720 720\">"
                       "<rect width=\"720\" height=\"720\" fill=\"black\"/>"
                       "<rect width=\"360\" height=\"720\" fill=\"white\"/></svg>");
            file.close();
            path = file.fileName();
        }
        EditorObjectShapeItem shape(QStringLiteral("rect-fill"));
        shape.setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
        shape.setRefSize(QSizeF(200, 100));
        shape.setRect(QRectF(-40, -20, 80, 40));
        const QImage plain = renderObject(&shape, QSize(200, 100));
        // Checks first that the sample point lies on the red body. Otherwise a transparent result
        // could come from a point beside the shape.
        QCOMPARE(plain.pixel(at), qRgb(255, 0, 0));
        shape.overlayStack().item("overlay1").fromVariant(QVariantMap{{"type", type}, {"path", path}, {"params", params}});
        // Off, the stack draws nothing.
        QCOMPARE(renderObject(&shape, QSize(200, 100)), plain);
        shape.setOverlayEnabled(true);
        const QImage out = renderObject(&shape, QSize(200, 100));
        const QRgb got = out.pixel(at);
        // A difference of 3 per channel is allowed, since blending and premultiplied storage round
        // the values.
        const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
        QVERIFY2(near(qAlpha(got), qAlpha(expected)), qPrintable(QString::number(got, 16)));
        // A fully transparent pixel has no meaningful colour, so in that case the alpha alone is
        // compared.
        if (qAlpha(expected) > 0)
            QVERIFY2(near(qRed(got), qRed(expected)) && near(qGreen(got), qGreen(expected))
                         && near(qBlue(got), qBlue(expected)),
                     qPrintable(QString::number(got, 16)));
        // Nothing shows beyond the object.
        QCOMPARE(qAlpha(out.pixel(5, 5)), 0);
    }

    void storedObjectWithoutOverlayLoadsWithTheStackOff()
    {
        EditorObjectShapeItem stored(QStringLiteral("rect-fill"));
        stored.setRefSize(QSizeF(200, 100));
        stored.setRect(QRectF(-40, -20, 80, 40));
        QVariantMap map = stored.saveBaseProperties(0);
        // Makes a stored object that has no overlay entry at all.
        map.remove(QStringLiteral("overlay"));
        EditorObjectShapeItem shape(QStringLiteral("rect-fill"));
        // The shape starts with an enabled overlay, so the checks below show that loading clears
        // the old stack and does not just leave the defaults in place.
        shape.overlayStack().item("overlay1").fromVariant(QVariantMap{{"type", "mask"}, {"path", ""}});
        shape.setOverlayEnabled(true);
        shape.loadBaseProperties(map, 0);
        QVERIFY(!shape.isOverlayEnabled());
        QVERIFY(shape.overlay().items().isEmpty());
        // Saving again writes the entry out, now with the flag set to false.
        QCOMPARE(shape.saveBaseProperties(0).value("overlay").toMap().value("enabled").toBool(), false);
    }

    void stackRoundTripsThroughAProject()
    {
        QTemporaryDir dir;
        const QString mask = maskFile(m_dir, halves(QSize(40, 20)));
        EditorArea area(nullptr);
        auto* document = new EditorDocument(&area);
        document->openImage(dir.path(), "photo.png", IMG::Image(solid(QSize(200, 100), qRgb(10, 20, 30))));
        auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        shape->setRefSize(QSizeF(200, 100));
        shape->setRect(QRectF(-20, -20, 40, 40));
        shape->overlayStack().setType(1);
        // The second key is filled before the first on purpose. The keys are expected in sorted
        // order at the end, whatever the order of insertion.
        shape->overlayStack().item("overlay2").fromVariant(
            QVariantMap{{"type", "mask"}, {"path", mask}, {"params", QVariantMap{{"amount", 70}}}});
        shape->overlayStack().item("overlay1").fromVariant(
            QVariantMap{{"type", "dirt"}, {"path", ""}, {"params", QVariantMap{{"shadow", true}}}});
        shape->setOverlayEnabled(true);
        area.objectItem()->addObject(shape);
        // The stored form is taken before saving and serves as the reference for the reopened
        // object.
        const QVariant saved = shape->overlay().toVariant();

        const QString path = dir.filePath("overlay.dmxprj");
        EditorSaver saver;
        // The spy must be connected before the save starts, or the signal could be missed.
        QSignalSpy finished(&saver, &EditorSaver::finished);
        saver.saveProject(document, path);
        // The result arrives by signal, so the test waits for up to 10 seconds. Argument 1 of the
        // signal tells whether the save worked and argument 2 carries the message.
        QVERIFY(finished.wait(10000));
        QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
        ProjectReader reader;
        QString error;
        QVERIFY(reader.readFile(path, &error));
        // Loads into a second area, so nothing can come from the objects that are still in the
        // first.
        EditorArea other(nullptr);
        auto* reopened = new EditorDocument(&other);
        QVERIFY(reopened->loadProject(&reader));
        const QList<EditorObjectItem*> items = other.objectItem()->objectItems(false);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->overlay().toVariant(), saved);
        QVERIFY(items.first()->overlay().isEnabled());
        QCOMPARE(items.first()->overlay().items().keys(), QStringList({"overlay1", "overlay2"}));
        // The set stores a path and not pixels. A picture that is not null shows that the mask was
        // loaded again after reading the project.
        QVERIFY(!items.first()->overlay().items().value("overlay2").image(0).isNull());
    }

    // Three pictures for the set: red over all six columns, green over columns 2 to 5, blue over 4
    // and 5; painted in key order 1, 2, 3 they leave "rrggbb".
    void overlaySet_data()
    {
        // Fills the columns from the given one to the right edge and leaves the rest transparent.
        // As each picture starts further right, the result shows both which overlays were painted
        // and in what order.
        const auto partial = [this](const QString& name, QRgb colour, int from) {
            QImage picture = solid(QSize(6, 6), qRgba(0, 0, 0, 0));
            QPainter p(&picture);
            p.fillRect(QRect(from, 0, 6 - from, 6), colour);
            p.end();
            return savePng(m_dir, name, picture);
        };
        const QString red = partial("set-red.png", qRgb(255, 0, 0), 0);
        const QString green = partial("set-green.png", qRgb(0, 255, 0), 2);
        const QString blue = partial("set-blue.png", qRgb(0, 0, 255), 4);
        const QVariantMap three{{"overlay1", pictureEntry(red)},
                                {"overlay2", pictureEntry(green)},
                                {"overlay3", pictureEntry(blue)}};
        // An empty stored map is filled up on loading: the type becomes "overlay", and the path
        // and the parameters stay empty.
        const QVariantMap emptyEntry{{"type", "overlay"}, {"path", ""}, {"params", QVariantMap()}};

        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("items");
        QTest::addColumn<QString>("columns");
        const QRectF box(0, 0, 6, 6);
        QTest::newRow("empty variant") << QVariant() << QVariant() << box << false << 0 << QVariantMap()
                                       << "wwwwww";
        // The set first holds all three pictures and then loads the blue one alone. With red or
        // green left over, the first four columns would not stay white.
        QTest::newRow("loading replaces every item")
            << QVariant(QVariantMap{{"enabled", true}, {"items", three}})
            << QVariant(QVariantMap{{"enabled", true}, {"type", 2}, {"items", QVariantMap{{"overlay3", pictureEntry(blue)}}}})
            << box << true << 2 << QVariantMap{{"overlay3", pictureEntry(blue)}} << "wwwwbb";
        QTest::newRow("an empty stored entry is kept with its defaults")
            << QVariant() << QVariant(QVariantMap{{"enabled", true}, {"items", QVariantMap{{"overlay2", QVariantMap()}}}})
            << box << true << 0 << QVariantMap{{"overlay2", emptyEntry}} << "wwwwww";
        // The rect starts at (6, 6) and has a negative width and height, as for a mirrored object.
        // It still covers all six columns.
        QTest::newRow("a mirrored object keeps its overlays")
            << QVariant() << QVariant(QVariantMap{{"enabled", true}, {"items", QVariantMap{{"overlay1", pictureEntry(red)}}}})
            << QRectF(6, 6, -6, -6) << true << 0 << QVariantMap{{"overlay1", pictureEntry(red)}} << "rrrrrr";
        QTest::newRow("a disabled set paints nothing")
            << QVariant() << QVariant(QVariantMap{{"enabled", false}, {"type", 1}, {"items", three}}) << box << false
            << 1 << three << "wwwwww";
        QTest::newRow("overlays paint in key order")
            << QVariant() << QVariant(QVariantMap{{"enabled", true}, {"items", three}}) << box << true << 0 << three
            << "rrggbb";
    }

    void overlaySet()
    {
        QFETCH(QVariant, before);
        QFETCH(QVariant, stored);
        QFETCH(QRectF, rect);
        QFETCH(bool, enabled);
        QFETCH(int, type);
        QFETCH(QVariantMap, items);
        QFETCH(QString, columns);
        EditorObjectOverlaySet set;
        // Both variants go into the same set, so the second call has to replace what the first one
        // left.
        set.fromVariant(before);
        set.fromVariant(stored);
        QCOMPARE(set.isEnabled(), enabled);
        QCOMPARE(set.type(), type);
        QCOMPARE(set.items().keys(), items.keys());
        const QVariantMap saved = set.toVariant().toMap();
        QCOMPARE(saved.keys(), QStringList({"enabled", "items", "type"}));
        // Compares the stored items as a whole, so missing defaults or changed parameters are
        // found even when nothing visible depends on them.
        QCOMPARE(saved.value("items").toMap(), items);

        QImage device = solid(QSize(6, 6), qRgb(255, 255, 255));
        QPainter painter(&device);
        set.drawForeground(&painter, QSizeF(6, 6), rect);
        painter.end();
        QCOMPARE(columnLetters(device), columns);

        // The stored form gives back an equal set, its pictures loaded again.
        EditorObjectOverlaySet copy;
        // The copy is built from the saved form alone. Equal maps show that saving again changes
        // nothing, and the equal picture below shows that the files were read again.
        copy.fromVariant(set.toVariant());
        QCOMPARE(copy.toVariant(), set.toVariant());
        QImage again = solid(QSize(6, 6), qRgb(255, 255, 255));
        QPainter other(&again);
        copy.drawForeground(&other, QSizeF(6, 6), rect);
        other.end();
        QCOMPARE(again, device);
    }

    // The background layer is the cut-out, laid with the rect as given: a mirrored rect mirrors it.
    void overlaySetBackground_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QString>("alpha");
        QTest::newRow("cut where the mask is black") << true << QRectF(0, 0, 6, 6) << "000111";
        // With a width of -6 from x = 6, the black left half of the mask falls on the right three
        // columns, so these are cut.
        QTest::newRow("the rect stays mirrored") << true << QRectF(6, 0, -6, 6) << "111000";
        QTest::newRow("off") << false << QRectF(0, 0, 6, 6) << "111111";
    }

    void overlaySetBackground()
    {
        QFETCH(bool, enabled);
        QFETCH(QRectF, rect);
        QFETCH(QString, alpha);
        EditorObjectOverlaySet set;
        set.fromVariant(QVariantMap{
            {"enabled", enabled},
            {"items", QVariantMap{{"overlay1", QVariantMap{{"type", "mask"},
                                                           {"path", maskFile(m_dir, halves(QSize(6, 6)))},
                                                           {"params", QVariantMap{{"fit", 2}}}}}}}});
        QImage silhouette = solid(QSize(6, 6), qRgb(255, 0, 0));
        QPainter painter(&silhouette);
        // Under this mode, painting on an opaque image changes nothing. The cut can appear only if
        // drawBackground() sets its own composition mode and does not rely on the painter's.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        set.drawBackground(&painter, QSizeF(6, 6), rect);
        painter.end();
        QString got;
        // Turns each column into one digit, split at half alpha, so a slightly soft mask edge does
        // not change the string.
        for (int x = 0; x < 6; ++x)
            got += qAlpha(silhouette.pixel(x, 3)) > 128 ? '1' : '0';
        QCOMPARE(got, alpha);
    }

    // The object's drop shadow takes the cut-out too: with the left half masked away, neither the
    // body nor its shadow shows on that side.
    void shadowTakesTheBackgroundLayer()
    {
        EditorObjectShapeItem shape(QStringLiteral("rect-fill"));
        shape.setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
        shape.setRefSize(QSizeF(200, 100));
        shape.setRect(QRectF(-40, -20, 80, 40));
        shape.setShadowMode(EditorObjectVariables::DropShadow);
        // No blur, so the shadow of the kept half cannot spread into the part that must stay
        // empty.
        shape.setDropShadowRadius(0);
        shape.overlayStack().item("overlay1").fromVariant(QVariantMap{
            {"type", "mask"}, {"path", maskFile(m_dir, halves(QSize(80, 40)))}, {"params", QVariantMap{{"fit", 2}}}});
        shape.setOverlayEnabled(true);
        const QImage out = renderObject(&shape, QSize(200, 100));
        const auto alphaIn = [&out](const QRect& r) {
            int sum = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    sum += qAlpha(out.pixel(x, y));
            return sum;
        };
        // The kept half and its shadow.
        QVERIFY(alphaIn(QRect(102, 0, 98, 100)) > 0);
        // The cut runs at x = 100. The tested strip ends ten pixels before it and must be entirely
        // clear, not merely fainter.
        QCOMPARE(alphaIn(QRect(0, 0, 90, 100)), 0);
    }

    void buttonImageOfAMissingKeyIsTheThemesNonePicture()
    {
        QTemporaryDir resources;
        // Builds a small resource tree with just the one theme picture that the test needs.
        QVERIFY(QDir(resources.path()).mkpath("res/themes/basic"));
        QImage none = solid(QSize(4, 2), qRgb(0, 255, 0));
        // One pixel of another colour makes the picture uneven, so a flipped copy or a plain green
        // fill would not compare equal.
        none.setPixel(3, 1, qRgb(0, 0, 255));
        const QString path = resources.path() + "/res/themes/basic/overlay_none.png";
        QVERIFY(none.save(path, "PNG"));
        setExternalResourcePath(resources.path());
        QCOMPARE(themeImagePath("overlay_none.png"), path);
        EditorObjectOverlaySet set;
        set.item(EditorObjectOverlaySet::overlayKey(1)).fromVariant(pictureEntry(savePng(m_dir, "button.png", halves(QSize(8, 8)))));
        QCOMPARE(EditorObjectOverlaySet::overlayKey(3), QStringLiteral("overlay3"));
        // This key is not in the set, so the theme's picture is used, while the overlay's own
        // picture is used for the other key.
        const QImage image = set.buttonImage("overlay2", QSize(48, 48));
        const QImage shown = set.buttonImage("overlay1", QSize(48, 48));
        // Resets the path before the images are compared, because a failing QCOMPARE leaves the
        // slot at once and would skip this line.
        setExternalResourcePath(QString());
        QCOMPARE(image.size(), QSize(48, 48));
        // The 4 x 2 picture is stretched to 48 x 48 without keeping its proportions. The same
        // smooth scaling is needed here for the pixels to match exactly.
        QCOMPARE(image, QImage(path).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QCOMPARE(shown.size(), QSize(48, 48));
        QVERIFY(shown != image);
        // item() of an absent key inserts a default overlay.
        QCOMPARE(set.item("overlay4").type(), QStringLiteral("mask"));
        // Asking for the button image of "overlay2" did not create an entry, unlike item(), which
        // added "overlay4".
        QCOMPARE(set.items().keys(), QStringList({"overlay1", "overlay4"}));
    }

private:
    // The directory and the files in it are deleted when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestObjectOverlay)
#include "tst_objectoverlay.moc"
