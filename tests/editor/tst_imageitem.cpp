/*
 * Checks how an image item turns a decoration map into margins, clip, stroke and shadow geometry,
 * and how it writes that map back. A test typically gives an item a plain photo, applies a map and
 * compares rectangles or pixels worked out by hand, in coordinates whose origin is the photo's
 * centre. The shadow comes either within the call or later, through a timer and a generator that
 * computes off to the side and answers through the event loop. Tests of that second path therefore
 * have to let the event loop run before they look at the result.
 */
#include "common/graphics/GraphicsScene.h"
#include "image/Holder.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/decoration/DropShadowGenerator.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {

// One flat colour makes pixel checks exact, and the default is opaque grey. A photo of 400 x 300
// set on an item covers (-200, -150) to (200, 150), which is where the numbers in the tests below
// come from.
QImage photo(int w, int h, QRgb color = 0xff808080)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

// Wraps border fields in the two-level map that applyDecoration reads: the mode text selects the
// inner map of the same name. An empty argument still selects border mode, with the fields left
// absent.
QVariantMap borderMap(const QVariantMap& fields)
{
    QVariantMap border = fields;
    return QVariantMap{{"mode", "border"}, {"border", border}};
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data is not a test itself: it fills the table whose rows are fed one by one to the test of
// the same name.
class TestImageItem : public QObject {
    Q_OBJECT
private slots:
    void modeTexts();
    void margins_data();
    void margins();
    void roundCorners();
    void circleStroke();
    void shadowBounds();
    void hiddenDecoration();
    void shapeStretchBounds();
    void shapeFiles();
    void brushCutout();
    void roundTrip();
    void otherModesUntouched();
    void transformValue();
    void badShapeFiles();
    void shadowOnImage();
    void shadowTimerCoalesces();
    void generatorKeepsNewest();
    void generateNullPhoto();
    void generatorRequests_data();
    void generatorRequests();
    void shadowSilhouettes_data();
    void shadowSilhouettes();
    void generatorDestroyedWhileBusy();
    void cloneShadow();
    void decoratedRect();
    void imageHolderSignal();
};

// The mode text decides whether anything is applied. A map with border fields but no mode, or with
// an unknown mode, leaves mode 0 and an empty written decoration, while "border" with no fields at
// all still gives mode 1.
void TestImageItem::modeTexts()
{
    EditorImageItem item;
    item.setImage(photo(40, 30));
    item.applyDecoration(QVariantMap{{"border", QVariantMap{{"margins", "1,1,1,1"}}}}, false);
    QCOMPARE(item.decorationMode(), 0);
    QVERIFY(item.decoration().toMap().isEmpty());
    item.applyDecoration(QVariantMap{{"mode", "sparkle"}}, false);
    QCOMPARE(item.decorationMode(), 0);
    QVERIFY(item.decoration(false).toMap().isEmpty());
    item.applyDecoration(borderMap({}), false);
    QCOMPARE(item.decorationMode(), 1);
}

// The four numbers are left, top, right and bottom. A percentage is taken of the photo's shorter
// side, 300 here, for the horizontal margins as well as the vertical ones. Fewer than four parts
// means no margins at all.
void TestImageItem::margins_data()
{
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("unitScale");
    QTest::addColumn<QRectF>("bounds");
    // Photo 400 x 300: s = 300.
    QTest::newRow("three parts") << "5,5,5" << "%" << 1.0 << QRectF(-200, -150, 400, 300);
    // 10 % of 300 is 30 on the left and on the right: the left edge moves from -200 to -230 and
    // the width grows from 400 to 460. A percentage of the width would have given 40 a side.
    QTest::newRow("percent") << "10,0,10,0" << "%" << 1.0 << QRectF(-230, -150, 460, 300);
    // Pixel margins are multiplied by the unit scale: 10 x 0.5 = 5 a side, so the left edge is
    // -205 and the width 410.
    QTest::newRow("pixels scaled") << "10,0,10,0" << "px" << 0.5 << QRectF(-205, -150, 410, 300);
    // Four different values show the order of the parts: left -200 - 10, top -150 - 20, width 400
    // + 10 + 30, height 300 + 20 + 40.
    QTest::newRow("pixels") << "10,20,30,40" << "px" << 1.0 << QRectF(-210, -170, 440, 360);
    // A percentage is held to the range 0 to 100. 150 counts as 100, which adds 300 on the left
    // and not 450; the negative value in the next row counts as 0.
    QTest::newRow("over 100 percent") << "150,0,0,0" << "%" << 1.0 << QRectF(-500, -150, 700, 300);
    QTest::newRow("negative percent") << "-10,0,0,0" << "%" << 1.0 << QRectF(-200, -150, 400, 300);
    // Parts after the fourth are ignored, so 99 changes nothing.
    QTest::newRow("five parts") << "10,0,10,0,99" << "%" << 1.0 << QRectF(-230, -150, 460, 300);
    // An unreadable part counts as 0 without spoiling the others: the left stays at -200, and the
    // right margin still adds 30 to the width.
    QTest::newRow("not a number") << "x,0,10,0" << "%" << 1.0 << QRectF(-200, -150, 430, 300);
}

void TestImageItem::margins()
{
    QFETCH(QString, margins);
    QFETCH(QString, unit);
    QFETCH(double, unitScale);
    QFETCH(QRectF, bounds);
    EditorImageItem item;
    item.setUnitScale(unitScale);
    item.setImage(photo(400, 300));
    item.applyDecoration(borderMap({{"margins", margins}, {"marginsUnit", unit}}), false);
    QCOMPARE(item.boundingRect(), bounds);
}

// The amount is a percentage of half the shorter side, so 50 gives 0.5 x 150 = 75. Only the
// corners named in the text are rounded, and the same text must come back when the decoration is
// written.
void TestImageItem::roundCorners()
{
    EditorImageItem item;
    item.setImage(photo(400, 300));
    item.applyDecoration(borderMap({{"roundAmount", 50}, {"roundCorners", "nw,se"}}), false);
    QCOMPARE(item.roundCorners(), EditorImageItem::CornerNW | EditorImageItem::CornerSE);
    const QPainterPath clip = item.clipPath();
    // Radius 75: a rounded corner leaves its very corner out, a square one keeps it.
    QVERIFY(!clip.contains(QPointF(-199, -149)));   // nw rounded
    QVERIFY(clip.contains(QPointF(199, -149)));     // ne square
    QVERIFY(clip.contains(QPointF(-199, 149)));     // sw square
    QVERIFY(!clip.contains(QPointF(199, 149)));     // se rounded
    // The nw arc has its centre at (-125, -75) and crosses the diagonal 75 x 0.7071 = 53.03 away
    // from it on both axes, at about (-178.03, -128.03). Two units inwards must be in the clip and
    // two units outwards must not, which pins the radius and not just the fact of rounding.
    QVERIFY(clip.contains(QPointF(-200 + 75 - 75 * 0.7071 + 2, -150 + 75 - 75 * 0.7071 + 2)));
    QVERIFY(!clip.contains(QPointF(-200 + 75 - 75 * 0.7071 - 2, -150 + 75 - 75 * 0.7071 - 2)));
    QCOMPARE(item.decoration().toMap().value("border").toMap().value("roundCorners").toString(), QString("nw,se"));

    // Absent corners: none rounded.
    item.applyDecoration(borderMap({{"roundAmount", 50}}), false);
    QCOMPARE(item.roundCorners(), 0);
    QVERIFY(item.clipPath().contains(QPointF(-199, -149)));
}

// A circle clip takes the shorter side as its diameter, 300, centred on the photo. With amount 100
// the stroke reaches 75 beyond it on each side, so the outer box is 300 + 2 x 75 = 450 and the
// content rectangle grows with it.
void TestImageItem::circleStroke()
{
    EditorImageItem item;
    item.setImage(photo(400, 300));
    item.applyDecoration(borderMap({{"strokeType", "circle"}, {"strokeAmount", 100}}), false);
    QCOMPARE(item.strokeType(), 2);
    QCOMPARE(item.clipPath().boundingRect(), QRectF(-150, -150, 300, 300));
    QCOMPARE(item.strokePath().boundingRect(), QRectF(-225, -225, 450, 450));
    QCOMPARE(item.contentRect(), QRectF(-225, -225, 450, 450));
    // This map names no stroke amount, and the 100 from the map before must not linger: a border
    // map replaces the earlier border values as a whole, so the stroke path ends up empty.
    item.applyDecoration(borderMap({{"strokeType", "ellipse"}}), false);
    QCOMPARE(item.clipPath().boundingRect(), QRectF(-200, -150, 400, 300));
    QVERIFY(item.strokePath().isEmpty());
}

// At 45 degrees a distance of 40 moves the shadow 28.28 to the right and 28.28 down, and the blur
// then widens it by 10 on each side. The left edge is -200 + 28.28 - 10 = -181.72 and the bottom
// is 150 + 28.28 + 10 = 188.28.
void TestImageItem::shadowBounds()
{
    EditorImageItem item;
    item.setImage(photo(400, 300));
    item.applyDecoration(borderMap({{"shadowEnabled", true},
                                    {"shadowDistance", 40},
                                    {"shadowDistanceUnit", "px"},
                                    {"shadowAngle", 45},
                                    {"shadowBlurRadius", 10},
                                    {"shadowBlurRadiusUnit", "px"}}),
                         false);
    const QRectF shadow = item.shadowRect();
    const double off = 40 * std::cos(M_PI / 4);
    QCOMPARE(shadow.left(), -200 + off - 10);
    QCOMPARE(shadow.bottom(), 150 + off + 10);
    // The bounding rectangle has to hold both shapes, as neither contains the other: the photo
    // starts at -200, left of the shadow, while the shadow ends below the photo. A graphics scene
    // repaints only within this rectangle, so a smaller one would leave traces behind.
    QVERIFY(item.boundingRect().contains(shadow));
    QVERIFY(item.boundingRect().contains(QRectF(-200, -150, 400, 300)));
}

void TestImageItem::hiddenDecoration()
{
    EditorImageItem item;
    item.setImage(photo(400, 300));
    item.applyDecoration(borderMap({{"margins", "10,10,10,10"}, {"marginsUnit", "%"}}), false);
    // The spy is set up after the decoration is applied, so that only the signals from switching
    // visibility are counted.
    QSignalSpy spy(&item, &EditorImageItem::marginsChanged);
    QCOMPARE(item.setDecorationVisible(false), true);
    QCOMPARE(item.boundingRect(), QRectF(-200, -150, 400, 300));
    QCOMPARE(spy.count(), 1);
    // The return value tells whether anything changed. Hiding what is hidden already returns false
    // and emits nothing, so the count stays at 1.
    QCOMPARE(item.setDecorationVisible(false), false);
    QCOMPARE(spy.count(), 1);
}

// "crop" reduces the 400 x 300 photo to a centred square of its shorter side, while "stretch"
// keeps the full rectangle. An empty text falls back to value 0, which keeps the full rectangle
// too, and replaces the value set by the map before.
void TestImageItem::shapeStretchBounds()
{
    EditorImageItem item;
    item.setImage(photo(400, 300));
    item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"stretch", "crop"}}}}, false);
    QCOMPARE(item.boundingRect(), QRectF(-150, -150, 300, 300));
    item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"stretch", "stretch"}}}}, false);
    QCOMPARE(item.boundingRect(), QRectF(-200, -150, 400, 300));
    item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"stretch", ""}}}}, false);
    QCOMPARE(item.shapeStretch(), 0);
    QCOMPARE(item.boundingRect(), QRectF(-200, -150, 400, 300));
}

void TestImageItem::shapeFiles()
{
    EditorImageItem item;
    item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"file", ":/a.svg"}}}}, false);
    QCOMPARE(item.shapeFile(), QString(":/a.svg"));
    QCOMPARE(item.selectedShapeFile(), QString(":/a.svg"));
    // A file set directly changes what is shown but not what is selected. The flag passed to
    // decoration() picks between them: false writes the shown file, true the selected one, so a
    // preview can be shown without being saved as the choice.
    item.setShapeFile(":/hover.svg");
    QCOMPARE(item.decoration(false).toMap().value("shape").toMap().value("file").toString(), QString(":/hover.svg"));
    QCOMPARE(item.decoration(true).toMap().value("shape").toMap().value("file").toString(), QString(":/a.svg"));
}

// The brush type alone makes a cutout: the first brush is white at full opacity and still counts,
// while the blue one at opacity 100 does not. Shape and frame keep separate answers, so setting
// one brush must leave the other's alone.
void TestImageItem::brushCutout()
{
    EditorImageItem item;
    CoBrush transparent(QColor(Qt::white), QString(), 255);
    transparent.setType(4);
    item.setShapeBrush(transparent);
    QVERIFY(item.isShapeCutout());
    item.setShapeBrush(CoBrush(QColor(Qt::red), QString(), 255));
    QVERIFY(!item.isShapeCutout());
    item.setFrameBrush(transparent);
    QVERIFY(item.isFrameCutout());
    QVERIFY(!item.isShapeCutout());
    item.setFrameBrush(CoBrush(QColor(Qt::blue), QString(), 100));
    QVERIFY(!item.isFrameCutout());
}

void TestImageItem::roundTrip()
{
    EditorImageItem item;
    item.setImage(photo(400, 300));
    const QVariantMap border{{"type", "margin,round,shadow"},
                             {"margins", "1,2,3,4"},
                             {"marginsUnit", "px"},
                             {"roundType", "triangular"},
                             {"roundAmount", 20},
                             {"roundCorners", "nw,ne,sw,se"},
                             {"strokeType", "ellipse"},
                             {"strokeAmount", 5},
                             {"strokeColor", uint(0x80ff0000)},
                             {"backgroundBrush", CoBrush(QColor(Qt::green), QString(), 50).toString()},
                             {"shadowEnabled", true},
                             {"shadowDistance", 7},
                             {"shadowDistanceUnit", "%"},
                             {"shadowAngle", 30},
                             {"shadowBlurRadius", 3},
                             {"shadowBlurRadiusUnit", "px"},
                             {"shadowColor", uint(0xff102030)}};
    item.applyDecoration(QVariantMap{{"mode", "border"}, {"border", border}}, false);
    const QVariantMap written = item.decoration().toMap();
    QCOMPARE(written.value("mode").toString(), QString("border"));
    const QVariantMap back = written.value("border").toMap();
    // Values are compared as text because a field may come back in another type than it went in,
    // for example a number for a number's text. The brush is left out here and checked below by
    // parsing it, as its text need not be identical.
    for (auto it = border.constBegin(); it != border.constEnd(); ++it) {
        if (it.key() != "backgroundBrush")
            QCOMPARE(back.value(it.key()).toString(), it.value().toString());
    }
    const CoBrush brush(back.value("backgroundBrush").toString());
    QCOMPARE(brush.opacity(), 50);
    QCOMPARE(brush.color(), QColor(Qt::green));
    // Two entries, the mode and the map of that mode: nothing of the inactive modes is written.
    QCOMPARE(written.size(), 2);
    QCOMPARE(item.state().toMap().value("decoration").toMap(), written);
    QCOMPARE(item.roundType(), 1);
    QCOMPARE(item.strokeColor().alpha(), 0x80);
}

// Applying a shape map leaves the border values that the item already holds alone, and writing
// gives only the active mode's map. The margins 1, 2, 3, 4 are thus kept in the item although
// "border" is missing from the output.
void TestImageItem::otherModesUntouched()
{
    EditorImageItem item;
    item.setMargins(QMargins(1, 2, 3, 4), "px");
    item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"margin", 25}}}}, false);
    QCOMPARE(item.margins(), QMargins(1, 2, 3, 4));
    QCOMPARE(item.shapeMargin(), 25);
    const QVariantMap written = item.decoration().toMap();
    QVERIFY(!written.contains("border"));
    QVERIFY(written.contains("shape"));
}

// A transform that cannot be read must reset to identity and not keep the mirror from the previous
// map. The vertical flip after it starts from that identity, hence exactly (1, -1) and not (-1,
// -1).
void TestImageItem::transformValue()
{
    EditorImageItem item;
    item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"transform", QTransform::fromScale(-1, 1)}}}},
                         false);
    QCOMPARE(item.shapeTransform(), QTransform::fromScale(-1, 1));
    item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"transform", "garbage"}}}}, false);
    QVERIFY(item.shapeTransform().isIdentity());
    item.flipShape(false);
    QCOMPARE(item.shapeTransform(), QTransform::fromScale(1, -1));
    item.setShapeFile("other.svg");   // a new file resets the flip
    QVERIFY(item.shapeTransform().isIdentity());
}

void TestImageItem::badShapeFiles()
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath("bad.svg");
    QFile f(garbage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<svg><<<< not xml");
    f.close();
    const QString png = dir.filePath("not-svg.svg");
    // The format is named explicitly, as the .svg ending would otherwise choose it. The result is
    // a sound bitmap under a drawing's name.
    QVERIFY(photo(8, 8).save(png, "PNG"));
    // Broken XML, a bitmap, a missing file, a device whose data never ends and a folder. In each
    // case loading has to return, and the photo must be drawn as if no shape had been chosen.
    for (const QString& file : {garbage, png, dir.filePath("missing.svg"), QString("/dev/zero"), dir.path()}) {
        EditorImageItem item;
        item.setImage(photo(40, 30, 0xff112233));
        item.applyDecoration(QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"file", file}}}}, false);
        QImage out(40, 30, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        {
            QPainter p(&out);
            // The item draws around its own centre, so moving the origin to (20, 15) puts the
            // photo's top left corner on pixel (0, 0). The painter sits in a block of its own so
            // that it has finished before the pixels are read.
            p.translate(20, 15);
            item.draw(&p, item.boundingRect());
        }
        // No silhouette: the photo alone.
        QCOMPARE(out.pixel(1, 1), 0xff112233u);
        QCOMPARE(out.pixel(20, 15), 0xff112233u);
    }
}

void TestImageItem::shadowOnImage()
{
    EditorImageItem item;
    item.setImage(photo(100, 80));
    item.applyDecoration(borderMap({{"shadowEnabled", true}, {"shadowBlurRadius", 2}, {"shadowBlurRadiusUnit", "px"}}),
                         true);
    // With true as the second argument the shadow is made within the call, so it is there without
    // any turn of the event loop.
    QVERIFY(!item.shadowImage().isNull());
    // Same size: the shadow stays.
    item.setImage(photo(100, 80, 0xff000000));
    // The silhouette depends on the photo's size and not on its colours here, so a new photo of
    // equal size keeps the shadow in place. Clearing it would make it flicker.
    QVERIFY(!item.shadowImage().isNull());
    // Forced: regenerated on the timer, so cleared now.
    item.forceShadowUpdate();
    item.setImage(photo(100, 80));
    QVERIFY(item.shadowImage().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!item.shadowImage().isNull(), 10000);
    // Another size: regenerated after the timer.
    item.setImage(photo(60, 50));
    QVERIFY(item.shadowImage().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!item.shadowImage().isNull(), 10000);
    // The shadow rectangle can have fractional edges, and the image covers the whole pixels it
    // touches; hence the comparison with the aligned rectangle.
    QCOMPARE(item.shadowImage().size(), item.shadowRect().toAlignedRect().size());
}

void TestImageItem::shadowTimerCoalesces()
{
    EditorImageItem item;
    item.setImage(photo(100, 80));
    item.applyDecoration(borderMap({{"shadowEnabled", true}}), false);
    QSignalSpy requests(item.shadowGenerator(), &DropShadowGenerator::processRequested);
    // Time passes between the changes without the event loop running, so a loaded machine
    // cannot let the timer fire in the middle of the burst.
    QElapsedTimer sinceLast;
    // Five changes, with 80 ms from the first to the last. A wait restarted by each change ends
    // later after the last one than a wait counted from the first, and the limit of 450 ms below
    // lies above the 420 ms that the latter would give.
    for (int angle = 10; angle <= 50; angle += 10) {
        item.setShadowAngle(angle);
        sinceLast.start();
        QThread::msleep(20);
    }
    QCOMPARE(requests.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 1, 10000);
    // Each change starts the wait again: counted from the first it would end 420 ms after the last.
    QVERIFY2(sinceLast.elapsed() >= 450, qPrintable(QString::number(sinceLast.elapsed())));
    // Leaves time for a second request to turn up; without this pause the count would be read at
    // the very moment the first one arrives.
    QTest::qWait(50);
    QCOMPARE(requests.count(), 1);
}

// The first request starts at once, the second waits, and the third takes the second's place. The
// first result is out of date when it comes back and is not reported, so a single signal carries
// the 260 x 260 image.
void TestImageItem::generatorKeepsNewest()
{
    DropShadowGenerator generator;
    QSignalSpy generated(&generator, &DropShadowGenerator::generated);
    QSignalSpy sent(&generator, &DropShadowGenerator::processRequested);
    const QImage img = photo(200, 200);
    generator.generate(QRectF(-110, -110, 220, 220), 10, Qt::black, img, {}, {}, QBrush(Qt::white));
    generator.generate(QRectF(-120, -120, 240, 240), 10, Qt::black, img, {}, {}, QBrush(Qt::white));
    generator.generate(QRectF(-130, -130, 260, 260), 10, Qt::black, img, {}, {}, QBrush(Qt::white));
    QTRY_VERIFY_WITH_TIMEOUT(!generator.isBusy(), 10000);
    QCOMPARE(generated.count(), 1);
    QCOMPARE(sent.count(), 2);   // the first, then only the newest pending one
    QCOMPARE(generated.first().first().value<QImage>().size(), QSize(260, 260));
}

void TestImageItem::generateNullPhoto()
{
    QVERIFY(DropShadowGenerator::makeShadowImage(QRectF(-5, -5, 10, 10), 2, Qt::black, QImage(), {}, {}, QBrush()).isNull());
    EditorImageItem item;
    item.applyDecoration(borderMap({{"shadowEnabled", true}}), true);
    QVERIFY(item.shadowImage().isNull());

    // The silhouette in one colour, unblurred with radius 0.
    QPainterPath clip;
    clip.addEllipse(QRectF(-10, -10, 20, 20));
    // With an empty stroke and radius 0, only the ellipse of radius 10 is filled. Pixel (10, 10)
    // is its centre; the corner pixel (0, 0) lies about 13 away from it and stays clear.
    const QImage s = DropShadowGenerator::makeShadowImage(QRectF(-10, -10, 20, 20), 0, QColor(255, 0, 0), photo(20, 20), clip,
                                                   {}, QBrush());
    QCOMPARE(s.pixel(10, 10), 0xffff0000u);
    QCOMPARE(qAlpha(s.pixel(0, 0)), 0);

    // A forged blur from a decoration map is held to the border page's largest value (1000 px):
    // the shadow is an image of bounded size rather than an impossible one.
    EditorImageItem forged;
    forged.setImage(photo(40, 30));
    forged.applyDecoration(borderMap({{"shadowEnabled", true},
                                      {"shadowBlurRadius", 2000000000},
                                      {"shadowBlurRadiusUnit", "px"},
                                      {"backgroundBrush", CoBrush(QColor(Qt::white), QString(), 0).toString()}}),
                           true);
    QCOMPARE(forged.shadowBlurRadius(), 1000);
    QVERIFY(forged.shadowRect().width() <= 40 + 2 * 1000 + 20);
    QVERIFY(forged.shadowRect().height() <= 30 + 2 * 1000 + 20);
    QVERIFY(!forged.shadowImage().isNull());
    // An aligned rectangle can span one pixel more than its rounded-up width, when both edges fall
    // inside a pixel; hence the extra 1.
    QVERIFY(forged.shadowImage().width() <= qCeil(forged.shadowRect().width()) + 1);
    QVERIFY(forged.shadowImage().height() <= qCeil(forged.shadowRect().height()) + 1);
}

// clone(true) makes the shadow within the call, clone(false) leaves it for later. The copy shows
// its decoration although the original's is hidden, and carries the same border values.
void TestImageItem::cloneShadow()
{
    EditorImageItem item;
    item.setImage(photo(100, 80));
    item.applyDecoration(borderMap({{"shadowEnabled", true}, {"margins", "5,5,5,5"}}), false);
    item.setDecorationVisible(false);
    std::unique_ptr<EditorImageItem> now(item.clone(true));
    QVERIFY(!now->shadowImage().isNull());
    QVERIFY(now->isDecorationVisible());
    QCOMPARE(now->decoration().toMap().value("border"), item.decoration().toMap().value("border"));
    std::unique_ptr<EditorImageItem> later(item.clone(false));
    QVERIFY(later->shadowImage().isNull());
    // The copy is in no scene and has no parent, so the unique_ptr is its only owner.
    QVERIFY(later->scene() == nullptr && later->parentItem() == nullptr);
}

// The margins are worked out for the rectangle passed in, and the item needs no photo for it: 10 %
// of 300 is 30 on every side. Once the decoration is cleared, the rectangle comes back unchanged.
void TestImageItem::decoratedRect()
{
    EditorImageItem item;
    item.applyDecoration(borderMap({{"margins", "10,10,10,10"}, {"marginsUnit", "%"}}), false);
    QCOMPARE(item.decoratedRect(QRectF(-200, -150, 400, 300)), QRectF(-230, -180, 460, 360));
    item.clearDecoration();
    QCOMPARE(item.decorationMode(), 0);
    QCOMPARE(item.decoratedRect(QRectF(-20, -10, 40, 20)), QRectF(-20, -10, 40, 20));
}

void TestImageItem::imageHolderSignal()
{
    EditorImageItem item;
    QSignalSpy spy(&item, &EditorImageItem::imageChanged);
    item.setImage(photo(3, 3));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<QImage>().size(), QSize(3, 3));
    // Odd sizes are halved in whole numbers: 3 / 2 = 1 gives -1, and 5 / 2 = 2 gives -2 further
    // down. The origin thus stays on a pixel border, where -1.5 would put it between two.
    QCOMPARE(item.imageRect(), QRectF(-1, -1, 3, 3));

    QObject owner;
    IMG::Holder* holder = EditorImageItem::createImageHolder(&item, &owner);
    QCOMPARE(holder->parent(), &owner);
    QSignalSpy held(holder, &IMG::Holder::imageChanged);
    item.setImage(photo(5, 3));
    item.setImage(photo(5, 3));
    QCOMPARE(held.count(), 2);   // every publication, even of an equal image
    QCOMPARE(holder->imageRect(), QRectF(-2, -1, 5, 3));
    QCOMPARE(holder->image().size(), QSize(5, 3));
    IMG::Holder empty;
    QCOMPARE(empty.imageRect(), QRectF(0, 0, 0, 0));
}

void TestImageItem::generatorRequests_data()
{
    QTest::addColumn<int>("before");   // requests answered before the burst
    QTest::addColumn<int>("burst");    // requests made while the first of them is computed
    QTest::newRow("A, then B and C during A: C only") << 0 << 3;
    QTest::newRow("one request") << 0 << 1;
    QTest::newRow("a request after a result starts at once") << 1 << 2;
}

void TestImageItem::generatorRequests()
{
    QFETCH(int, before);
    QFETCH(int, burst);
    DropShadowGenerator generator;
    QSignalSpy generated(&generator, &DropShadowGenerator::generated);
    QSignalSpy sent(&generator, &DropShadowGenerator::processRequested);
    const QImage img = photo(40, 40);
    for (int i = 0; i < before; ++i) {
        generator.generate(QRectF(-30, -30, 60, 60), 2, Qt::black, img, {}, {}, QBrush());
        // Waiting for the result before the next request makes these requests strictly sequential:
        // nothing is pending and none is dropped, so sent and reported requests match one to one.
        QTRY_COMPARE_WITH_TIMEOUT(generated.count(), i + 1, 10000);
        QVERIFY(!generator.isBusy());
    }
    // Results come back through the event loop, so the whole burst lands during the first.
    for (int i = 0; i < burst; ++i) {
        const double side = 60 + 10 * i;
        generator.generate(QRectF(-side / 2, -side / 2, side, side), 2, Qt::black, img, {}, {}, QBrush());
        if (i == 0)
            QCOMPARE(sent.count(), before + 1);   // handed over at once, nothing left pending
    }
    QTRY_VERIFY_WITH_TIMEOUT(!generator.isBusy(), 10000);
    // A burst yields one reported result whatever its length. For three requests with sides 60, 70
    // and 80, two are sent, the first and the newest, and only the image of side 80 is reported.
    QCOMPARE(generated.count(), before + 1);
    QCOMPARE(sent.count(), before + (burst > 1 ? 2 : 1));
    const int side = 60 + 10 * (burst - 1);
    QCOMPARE(generated.last().first().value<QImage>().size(), QSize(side, side));
}

// Each point has a lowest and a highest allowed alpha. With radius 0 the two are equal, as the
// edge is hard; blur and half-transparent colours get a range, since rounding may differ by a
// little.
void TestImageItem::shadowSilhouettes_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("paths");   // an ellipse clip and a band along the top
    QTest::addColumn<QList<QPoint>>("points");   // canvas pixels; the 20 x 20 photo covers 10..29
    QTest::addColumn<QList<int>>("low");
    QTest::addColumn<QList<int>>("high");
    // The middle, then pairs on both sides of an edge: column 10 is the photo's first and 9 is
    // just outside; 29 is its last and 30 is just outside. A shift by one pixel fails the test.
    const QList<QPoint> rectEdge{{20, 20}, {10, 20}, {9, 20}, {29, 29}, {30, 29}};
    QTest::newRow("no paths, radius 0: the photo's rectangle, hard-edged")
        << 0 << 255 << false << rectEdge << QList<int>{255, 255, 0, 255, 0}
        << QList<int>{255, 255, 0, 255, 0};
    QTest::newRow("negative radius is no blur") << -4 << 255 << false << rectEdge
                                                << QList<int>{255, 255, 0, 255, 0} << QList<int>{255, 255, 0, 255, 0};
    QTest::newRow("alpha 128 halves the coverage")
        << 0 << 128 << false << QList<QPoint>{{20, 20}, {5, 5}} << QList<int>{127, 0}
        << QList<int>{129, 0};
    // The band covers rows 0 to 4, outside the clip, and must be painted in full. Pixel (11, 11)
    // is inside the photo's square but about 12 from the centre, beyond the ellipse's radius of
    // 10, so it must be clear.
    QTest::newRow("the band is not clipped, the photo is")
        << 0 << 255 << true << QList<QPoint>{{2, 2}, {11, 11}, {20, 20}} << QList<int>{255, 0, 255}
        << QList<int>{255, 0, 255};
    // Pixel (8, 20) lies two columns outside the photo: with a radius of 5 it must get some
    // shadow, but not all of it. The far corner may hold a trace at most.
    QTest::newRow("a radius spreads the edge")
        << 5 << 255 << false << QList<QPoint>{{20, 20}, {8, 20}, {1, 1}}
        << QList<int>{240, 1, 0} << QList<int>{255, 254, 20};
}

void TestImageItem::shadowSilhouettes()
{
    QFETCH(int, radius);
    QFETCH(int, alpha);
    QFETCH(bool, paths);
    QPainterPath clip;
    QPainterPath stroke;
    if (paths) {
        clip.addEllipse(QRectF(-10, -10, 20, 20));
        stroke.addRect(QRectF(-20, -20, 40, 5));
    }
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<int>, low);
    QFETCH(QList<int>, high);
    const QImage s = DropShadowGenerator::makeShadowImage(QRectF(-20, -20, 40, 40), radius, QColor(10, 20, 30, alpha),
                                                          photo(20, 20), clip, stroke, QBrush(Qt::white));
    QCOMPARE(s.size(), QSize(40, 40));
    for (int i = 0; i < points.size(); ++i) {
        const int a = qAlpha(s.pixel(points[i]));
        QVERIFY2(a >= low[i] && a <= high[i], qPrintable(QString("(%1,%2): %3").arg(points[i].x()).arg(points[i].y()).arg(a)));
    }
    // The colour everywhere the silhouette is.
    const QColor centre = QColor::fromRgba(qUnpremultiply(s.pixel(20, 20)));
    QVERIFY2(qAbs(centre.red() - 10) <= 2 && qAbs(centre.green() - 20) <= 2 && qAbs(centre.blue() - 30) <= 2,
             qPrintable(centre.name()));
}

void TestImageItem::generatorDestroyedWhileBusy()
{
    QSignalSpy* spy = nullptr;
    {
        DropShadowGenerator generator;
        // The spy is on the heap so that it outlives the generator it watches, and can still be
        // asked for its count afterwards.
        spy = new QSignalSpy(&generator, &DropShadowGenerator::generated);
        generator.generate(QRectF(-1000, -1000, 2000, 2000), 40, Qt::black, photo(1800, 1800), {}, {}, QBrush());
        // Results are delivered through the event loop, which has not run since the request, so
        // the generator still counts as busy however fast the computation is.
        QVERIFY(generator.isBusy());
    }
    // The computation ended inside the destructor; nothing arrives afterwards.
    QCoreApplication::processEvents();
    QCOMPARE(spy->count(), 0);
    delete spy;
}

// Supplies main() with the application object and runs the slots. The generated file included
// after it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestImageItem)
#include "tst_imageitem.moc"
