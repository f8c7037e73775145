// The geometric collage: the designs drawn over the photo with seeded patches and one stroked
// outline, and the page that drives it.
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/lines/EditorPropertyGeometricCollage.h"
#include "editor/lines/FilterGeometricCollageWorker.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/pagebase/EditorPointSelectFrame.h"

#include <QButtonGroup>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Renders straight through the worker, with no page or editor involved, so the renderer tests see
// what process() returns and nothing else. The page tests use the same helper as their reference:
// the picture on the page has to equal run() with the parameters the page built.
QImage run(const QImage& source, const QVariantMap& parameters)
{
    FilterGeometricCollageWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller is declared after the worker and is therefore destroyed before it. Clearing
    // the pointer here keeps the worker from holding a dangling controller while it is itself
    // destroyed.
    worker.setController(nullptr);
    return result;
}

// Builds the parameter map in the shape the worker and the page share. The centre is a fraction of
// the picture, so (0.5, 0.5) is its middle, and it sits one level down under "pointparameters".
// Thickness defaults to 0, so a test that wants an outline has to ask for one. The default colour
// is opaque white, which shows up well on the dark photos used below.
QVariantMap design(const QString& type, int seed = 77, int radius = 80, int thickness = 0, double angle = 0,
                   QPointF centre = QPointF(0.5, 0.5), uint color = 0xFFFFFFFFu)
{
    return {{"type", type},
            {"seed", seed},
            {"radius", double(radius)},
            {"thickness", double(thickness)},
            {"angle", angle},
            {"color", color},
            {"pointparameters", QVariantMap{{"centerpos", centre}}}};
}

// Red holds x and green y, so a pixel tells where in the photo it came from.
QImage coordinatePhoto(int w, int h)
{
    // Neither side may exceed 256, because a channel holds 0 to 255 and qRgb() keeps just the low
    // eight bits: x = 256 would read as 0 again. The caller below uses 200 x 150.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 128));
    return image;
}

// Smooth in both directions and different everywhere, so a turned patch can be told apart.
QImage smoothPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The divisions by w - 1 and h - 1 make the last column and row reach 255, and they need both
    // sides to be at least 2. At 80 x 60 one pixel to the right adds about 3.2 to red and one
    // pixel down about 4.3 to green, which is what the tolerances in the turning test build on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), (x + y) * 255 / (w + h - 2)));
    return image;
}

// Returns the largest gap in any of the four channels at any pixel, so one stray pixel is enough
// to raise it. The loops follow the size of a, so b must be at least as large. An empty a gives 0.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// The n-th real the generator gives for a seed: two outputs each, the first as the low half.
double unitAt(quint32 seed, int n)
{
    std::mt19937 engine;
    engine.seed(seed);
    double u = 0;
    // The engine starts afresh in each call, so reals 0 to n are drawn and the last one is kept.
    // For n = 1 the outputs 0 and 1 are thrown away and outputs 2 and 3 make the result.
    for (int i = 0; i <= n; ++i) {
        // The two draws stand in separate statements because C++ leaves the order of evaluation
        // within one sum open, and a swap would exchange the low and the high half.
        const double a = engine();
        const double b = engine();
        // The constants are 2^32 and 2^64: the pair forms one 64-bit number, scaled to the range
        // from 0 to 1. With a = 0 and b = 2^31 the result is 0.5.
        u = (a + b * 4294967296.0) / 18446744073709551616.0;
    }
    return u;
}

// Share of the pixels of row y whose red level is above 128.
double litShare(const QImage& image, int y)
{
    // A level of exactly 128 does not count as lit. On a black photo with a white outline the
    // share is thus the part of the row that the stroke covers by more than about half.
    int lit = 0;
    for (int x = 0; x < image.width(); ++x)
        lit += qRed(image.pixel(x, y)) > 128 ? 1 : 0;
    // The cast comes before the division, as two integers would give 0 for every row that is not
    // wholly lit. The picture must have a width above 0.
    return double(lit) / image.width();
}

} // namespace

// The first group of tests compares pixels returned by run(). The second opens the page in an
// editor, works its controls and compares its picture and its built action with the same worker.
// Page results arrive asynchronously, so those tests poll for a result, wait until the page has
// settled and then compare.
class TestGeometricCollage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Qt Test calls this before each test function and each data row, so the pages are laid out
    // for the same 1920 x 1080 screen whatever machine runs the tests. cleanup() also runs after a
    // failed test, so the size does not carry over into the next one.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void everyDesignDraws();
    void emptySourceComesBackUnchanged();
    void badStoredValuesStayInRange_data();
    void badStoredValuesStayInRange();
    void seedMovesPatchesNotGeometry();
    void patchComesFromTheSeededPlace();
    void circleTypesTurnThePhotoUnderThem_data();
    void circleTypesTurnThePhotoUnderThem();
    void strokeIsOpaqueInTheChosenColour();
    void noThicknessNoStroke();
    void fullTrianglesRows_data();
    void fullTrianglesRows();
    void fullTrianglesOnAThinPicture();
    void unknownOrMiscasedTypeIsFullTriangles();
    void centreAtTheCornerKeepsTheDesignThere();

    void pageDefaults();
    void pageVisibilityFollowsTheType();
    void pageSeedChangesOnlyOnRefreshAndTypeClicks();
    void pageResetKeepsTypeColourAndSeed();
    void pageRestoresStoredAction();
    void pageEmptyActionKeepsControls();
    void pageApplyReplays();
};

// ---- renderer and worker ----

void TestGeometricCollage::everyDesignDraws()
{
    // The lookup goes by the name that the page stores in its action. A placeholder here would
    // mean that a recorded step finds no real worker when it is replayed.
    FilterWorker* listed = MACRO::MacroFilterContainer::instance()->workers()->worker("GeometricCollage");
    QVERIFY(listed && !listed->isPlaceholder());
    const QImage photo = generatedPicture(90, 70, 3);
    const QStringList names = LineEffectTypes::names(LineEffectTypes::GeometricCollage);
    // The page tests address the types by button id 0 to 19, so a name added to or taken from this
    // list has to be matched there.
    QCOMPARE(names.size(), 20);
    for (const QString& name : names) {
        const QImage result = run(photo, design(name, 5, 80, 40));
        QCOMPARE(result.size(), photo.size());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(result != photo, qPrintable(name));
        // The same settings give the same picture.
        QVERIFY2(result == run(photo, design(name, 5, 80, 40)), qPrintable(name));
    }
}

void TestGeometricCollage::emptySourceComesBackUnchanged()
{
    QVERIFY(run(QImage(), design("aperture")).isNull());
    // QImage makes a null image as soon as one side is 0, so the size compared here is 0 x 0.
    const QImage empty(0, 5, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(run(empty, design("aperture")).size(), empty.size());
}

void TestGeometricCollage::badStoredValuesStayInRange_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The type is missing from this map too, but the test puts one in for each design, so this row
    // checks the fallbacks of the remaining keys.
    QTest::newRow("nothing stored") << QVariantMap();
    QTest::newRow("not numbers") << QVariantMap{{"seed", nan}, {"radius", inf}, {"thickness", -inf},
                                                {"angle", nan}, {"color", inf},
                                                {"pointparameters", QVariantMap{{"centerpos", QPointF(nan, inf)}}}};
    // The scalar values here lie outside the range of a 32-bit int, whose largest value is
    // 2147483647. Casting such a double straight to int is undefined in C++, so they have to be
    // limited before any conversion.
    QTest::newRow("far out of range") << QVariantMap{{"seed", -1e300}, {"radius", 1e12}, {"thickness", 1e15},
                                                     {"angle", -1e18}, {"color", 1e20},
                                                     {"pointparameters", QVariantMap{{"centerpos", QPointF(1e9, -1e9)}}}};
    // Qt turns text that is no number into 0. A string in place of the point map yields an empty
    // map, so the centre is absent here instead of wrong.
    QTest::newRow("text") << QVariantMap{{"seed", "x"}, {"radius", "big"}, {"color", "red"}, {"pointparameters", "middle"}};
}

void TestGeometricCollage::badStoredValuesStayInRange()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = generatedPicture(40, 30, 4);
    for (const QString& name : LineEffectTypes::names(LineEffectTypes::GeometricCollage)) {
        // The row's map is copied because the type is overwritten for each design, and the other
        // values must stay as the row gave them.
        QVariantMap p = parameters;
        p.insert("type", name);
        // Only the size is compared. The test asks that a worker given such values comes back with
        // a whole picture, not what the picture shows.
        QCOMPARE(run(photo, p).size(), photo.size());
    }
}

void TestGeometricCollage::seedMovesPatchesNotGeometry()
{
    // On a plain photo every patch looks alike, so only the geometry shows.
    const QImage plain = filledPhoto(QSize(120, 90), qRgb(40, 90, 160));
    const QImage photo = smoothPhoto(120, 90);
    // mid(2) leaves out the two circle designs at the head of the list. They turn the photo
    // instead of taking seeded patches, so a new seed would not change them and the second check
    // would fail.
    for (const QString& name : LineEffectTypes::names(LineEffectTypes::GeometricCollage).mid(2)) {
        // The two checks use different thicknesses on purpose. With 60 the outline is drawn on the
        // plain photo and has to match for seeds 1 and 2. With 0 there is no outline on the smooth
        // photo, so a difference can come from the patches alone.
        QCOMPARE(run(plain, design(name, 1, 80, 60)), run(plain, design(name, 2, 80, 60)));
        QVERIFY2(run(photo, design(name, 1, 80, 0)) != run(photo, design(name, 2, 80, 0)), qPrintable(name));
    }
}

void TestGeometricCollage::patchComesFromTheSeededPlace()
{
    // The first rhombus of "boxes_in_hexagon" lies right of the centre; its patch has the
    // rhombus's bounding size and is taken at ((W - width) u1, (H - height) u2).
    const int W = 200;
    const int H = 150;
    const QImage photo = coordinatePhoto(W, H);
    const quint32 seed = 123456;
    const QImage result = run(photo, design("boxes_in_hexagon", int(seed), 80));
    // H / 2 is 75, so R = 75 * 80 / 100 = 60 and q is about 51.96. The box therefore starts at
    // (100, 60) and measures about 52 x 30.
    const double R = (H / 2) * 80 / 100.0;
    const double q = std::sqrt(3.0) * R / 2;
    const QPointF c(W / 2.0, H / 2.0);
    const QRectF box(c.x(), c.y() - R / 4, q, R / 2);
    // Real 0 of the generator sets x and real 1 sets y. The formula holds for the first patch
    // drawn, because any earlier draw would shift the sequence. Subtracting the box size keeps the
    // patch inside the photo: here x stays below about 148 and y below 120.
    const QPointF from((W - box.width()) * unitAt(seed, 0), (H - box.height()) * unitAt(seed, 1));
    // All three points lie near the middle of the rhombus, well away from its slanted sides, where
    // a neighbouring patch could mix in. The first one is (126, 75).
    for (const QPointF offset : {QPointF(0, 0), QPointF(-5, 2), QPointF(6, -3)}) {
        const QPoint p = (c + QPointF(q / 2, 0) + offset).toPoint();
        // Taking off the corner of the box gives the place within the patch, and adding from gives
        // the place in the photo. coordinatePhoto() stores that place as red and green, so the
        // expected point can be compared with the colour directly.
        const QPointF expected = QPointF(p) - box.topLeft() + from;
        const QRgb got = result.pixel(p);
        // One level equals one pixel in this photo. The patch starts at a fractional position, so
        // 1.5 leaves room for rounding but not for a patch that is two pixels off.
        QVERIFY2(std::abs(qRed(got) - expected.x()) <= 1.5 && std::abs(qGreen(got) - expected.y()) <= 1.5,
                 qPrintable(QString("%1,%2: %3 %4 for %5 %6")
                                .arg(p.x()).arg(p.y()).arg(qRed(got)).arg(qGreen(got))
                                .arg(expected.x()).arg(expected.y())));
    }
}

void TestGeometricCollage::circleTypesTurnThePhotoUnderThem_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("circle") << "circle";
    QTest::newRow("circle in circle") << "circle_in_circle";
}

void TestGeometricCollage::circleTypesTurnThePhotoUnderThem()
{
    QFETCH(QString, type);
    const QImage photo = smoothPhoto(80, 60);
    // Whole-pixel geometry: centre (40, 30), R = 30 * 50 / 100 = 15.
    QVERIFY(largestDifference(run(photo, design(type, 1, 50, 0, 0)), photo) <= 1);
    // The seed plays no part: these designs draw no random patches.
    QCOMPARE(run(photo, design(type, 1, 50, 0, 90)), run(photo, design(type, 2, 50, 0, 90)));

    const QImage turned = run(photo, design(type, 1, 50, 0, 90));
    const QPoint c(40, 30);
    // Six levels are between one and two pixels of this photo. The compared points lie 13 pixels
    // apart in x and in y, about 42 levels of red and 56 of green, so a disc that was not turned
    // cannot pass.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6;
    };
    // A quarter turn clockwise brings what was right of the centre below it (within a pixel).
    QVERIFY(near(turned.pixel(c + QPoint(0, 13)), photo.pixel(c + QPoint(13, 0))));
    // The same turn carries what was below the centre to its left. This second point tells a turn
    // from a mirroring, which could satisfy the first check alone.
    QVERIFY(near(turned.pixel(c + QPoint(-13, 0)), photo.pixel(c + QPoint(0, 13))));
    // Outside the disc the photo stays.
    QCOMPARE(turned.pixel(2, 2), photo.pixel(2, 2));
    // At 20 pixels from the centre the point lies outside R = 15, so it has to match exactly,
    // without the tolerance used inside.
    QCOMPARE(turned.pixel(c + QPoint(20, 0)), photo.pixel(c + QPoint(20, 0)));
    // The inner disc of the ring keeps the photo as it was; the plain disc turns it.
    const bool ring = type == QLatin1String("circle_in_circle");
    // Two booleans are compared, so the equality has to hold for the ring and has to fail for the
    // plain disc. The point 5 pixels out is inside the inner disc, while the 13-pixel points above
    // lie in the part that turns in both designs.
    QCOMPARE(turned.pixel(c + QPoint(5, 0)) == photo.pixel(c + QPoint(5, 0)), ring);
}

void TestGeometricCollage::strokeIsOpaqueInTheChosenColour()
{
    const QImage photo = filledPhoto(QSize(144, 144), qRgb(0, 0, 0));
    // Colour with alpha 0: the stroke is still opaque red. R = 72 * 50 / 100 = 36, pen 144 / 72 = 2.
    const QImage result = run(photo, design("circle", 1, 50, 100, 0, QPointF(0.5, 0.5), 0x00FF0000u));
    // The rightmost point of the circle is (108, 72). A 2-pixel pen centred on it spans x = 107 to
    // 109 and so covers this pixel. The limit of 200 in place of 255 leaves room for smoothing at
    // the rim.
    const QRgb onCircle = result.pixel(72 + 36, 72);
    QCOMPARE(qAlpha(onCircle), 255);
    QVERIFY2(qRed(onCircle) > 200 && qGreen(onCircle) == 0 && qBlue(onCircle) == 0,
             qPrintable(QString::number(onCircle, 16)));
    // The pixel at the centre shows that the circle is outlined and not filled with the colour.
    QCOMPARE(result.pixel(72, 72), qRgb(0, 0, 0));
}

void TestGeometricCollage::noThicknessNoStroke()
{
    // A patch or a turned disc cut from a plain photo looks just like its surroundings. What
    // remains visible is a stroke, which would be white here, or a seam where the pieces meet. One
    // level is allowed for rounding when the pieces are blended.
    const QImage plain = filledPhoto(QSize(100, 80), qRgb(200, 60, 30));
    for (const QString& name : LineEffectTypes::names(LineEffectTypes::GeometricCollage)) {
        const int worst = largestDifference(run(plain, design(name, 9, 80, 0)), plain);
        QVERIFY2(worst <= 1, qPrintable(QString("%1: %2").arg(name).arg(worst)));
    }
}

void TestGeometricCollage::fullTrianglesRows_data()
{
    // "edges" lists pixel rows that carry a horizontal side of the triangles, and "between" lists
    // rows about halfway between two such sides. In the portrait case the sides are 25 pixels
    // apart, so row 137 lies between those at 125 and 150.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("edges");
    QTest::addColumn<QList<int>>("between");
    // Landscape: h = H / 4 = 100, three rows from y0 = -100: edges every 100 pixels.
    QTest::newRow("landscape 600x400") << QSize(600, 400) << QList<int>{100, 200, 300} << QList<int>{50, 150, 250};
    // Portrait: n = qRound(2H / W) = 6, h = 300 / 12 = 25, seven rows from y0 = -25.
    QTest::newRow("portrait 100x300") << QSize(100, 300) << QList<int>{25, 50, 150, 275} << QList<int>{12, 137, 262};
}

void TestGeometricCollage::fullTrianglesRows()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, edges);
    QFETCH(QList<int>, between);
    // On a black photo the patches are black as well, so every lit pixel belongs to the white
    // outline and litShare() measures the stroke alone.
    const QImage black = filledPhoto(size, qRgb(0, 0, 0));
    const QImage result = run(black, design("full_triangles", 3, 80, 100));
    // The horizontal edges are stroked across the whole width; halfway between them only the
    // slanted edges cross.
    for (int y : edges)
        QVERIFY2(litShare(result, y) > 0.95, qPrintable(QString("%1: %2").arg(y).arg(litShare(result, y))));
    // A horizontal side in the wrong place would light such a row almost completely. The slanted
    // sides cross it at a few places and stay below half.
    for (int y : between)
        QVERIFY2(litShare(result, y) < 0.5, qPrintable(QString("%1: %2").arg(y).arg(litShare(result, y))));
    // Centre and scale play no part.
    QCOMPARE(run(black, design("full_triangles", 3, 10, 100, 0, QPointF(0.1, 0.9))), result);
}

void TestGeometricCollage::fullTrianglesOnAThinPicture()
{
    // A picture a few pixels wide would give triangles of no height and no end of rows.
    for (const QSize size : {QSize(1, 1), QSize(2, 50), QSize(3, 400), QSize(500, 1)}) {
        // By the portrait formula given for the rows above, 3 x 400 leads to n = qRound(800 / 3) =
        // 267 and h = 400 / 534, which is less than one pixel. Stepping down by a height that
        // rounds to 0 would never reach the bottom, so this test fails by hanging as well as by a
        // wrong size.
        const QImage photo = generatedPicture(size.width(), size.height(), 5);
        QCOMPARE(run(photo, design("full_triangles", 3, 80, 100)).size(), size);
    }
}

void TestGeometricCollage::unknownOrMiscasedTypeIsFullTriangles()
{
    const QImage photo = generatedPicture(90, 60, 6);
    const QImage full = run(photo, design("full_triangles", 8, 80, 30));
    // The names are matched whole and with their case. "hexagon" is merely a part of a real name
    // and "Circle" differs in one capital, and both fall back like the empty name.
    for (const char* name : {"Circle", "BOXES_IN_HEXAGON", "hexagon", ""})
        QVERIFY2(run(photo, design(name, 8, 80, 30)) == full, name);
    // Starting from a full map and removing one key leaves the seed, scale and thickness equal to
    // those of the reference picture. A difference could then come only from the missing type.
    QVariantMap noType = design("x", 8, 80, 30);
    noType.remove("type");
    QCOMPARE(run(photo, noType), full);
}

void TestGeometricCollage::centreAtTheCornerKeepsTheDesignThere()
{
    const QImage black = filledPhoto(QSize(160, 120), qRgb(0, 0, 0));
    const QImage result = run(black, design("star_in_circle", 4, 50, 100, 0, QPointF(0, 0)));
    // R = 60 * 50 / 100 = 30 about the top-left corner, pen 120 / 72.
    bool drawn = false;
    // The whole picture is scanned, not just the corner, so a design that was moved inwards to fit
    // would light pixels too far away and be noticed.
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            if (qRed(result.pixel(x, y)) == 0)
                continue;
            drawn = true;
            // The stroke reaches R = 30 plus half the pen, about 0.83. The rest up to 33 is room
            // for smoothed edge pixels.
            QVERIFY2(std::hypot(x, y) < 33, qPrintable(QString("%1 %2").arg(x).arg(y)));
        }
    }
    // Without this check a picture that stayed wholly black would pass, because the loop skips
    // every black pixel.
    QVERIFY(drawn);
}

// ---- page ----

void TestGeometricCollage::pageDefaults()
{
    const QImage photo = generatedPicture(80, 60, 2);
    // The editor is declared before the page, so the page is destroyed first, while the editor it
    // was opened in still exists. The other page tests keep the same order.
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage");
    QVERIFY(page);
    // The picture is computed after the page has opened, so the test polls for up to ten seconds
    // instead of reading it at once. Waiting for the page to settle afterwards keeps a late result
    // from replacing the one under test.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    const QList<QAbstractButton*> buttons = page->typeGroup()->buttons();
    QCOMPARE(buttons.size(), 20);
    // The button id, the "_group" property and the letter follow one numbering: id 0 is "A" and id
    // 19 is "T". The ids are also the positions in the LineEffectTypes list.
    for (int i = 0; i < 20; ++i) {
        QAbstractButton* button = page->typeGroup()->button(i);
        QCOMPARE(button->text(), QString(QChar('A' + i)));
        QCOMPARE(button->property("_group").toInt(), i);
        QVERIFY(button->isCheckable());
    }
    // Id 16 is "boxes_in_hexagon", as the built action below confirms.
    QCOMPARE(page->typeGroup()->checkedId(), 16);
    QCOMPARE(page->angleBox()->value(), 6.0);
    QCOMPARE(page->angleBox()->minimum(), -180.0);
    QCOMPARE(page->angleBox()->maximum(), 180.0);
    QCOMPARE(page->scaleBox()->value(), 80.0);
    QCOMPARE(page->scaleBox()->minimum(), 1.0);
    QCOMPARE(page->thicknessBox()->value(), 10.0);
    QCOMPARE(page->thicknessBox()->minimum(), 0.0);
    QCOMPARE(page->colorButton()->color(), QColor(255, 255, 255));
    QVERIFY(!page->colorButton()->isAlphaEnabled());

    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("GeometricCollage"));
    QCOMPARE(built.text(), EditorPropertyGeometricCollage::tr("filter/geometriccollage"));
    QCOMPARE(built.value("type").toString(), QStringLiteral("boxes_in_hexagon"));
    QCOMPARE(built.value("seed").toInt(), page->seed());
    QCOMPARE(built.value("color").toUInt(), 0xFFFFFFFFu);
    QCOMPARE(built.value("radius").toDouble(), 80.0);
    QCOMPARE(built.value("pointparameters").toMap().keys(), QStringList{"centerpos"});
    QCOMPARE(built.value("pointparameters").toMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    // Ties the page to the worker: its picture must be what the worker makes of the action the
    // page would store. A control that changed the picture without reaching the action would break
    // this equality.
    QCOMPARE(page->resultImage(), run(photo, built.parameters()));

    // The stored colour is always opaque, whatever the button holds.
    page->colorButton()->setColor(QColor(10, 20, 30, 40));
    // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal. The alpha of 40 is replaced by FF.
    QCOMPARE(page->buildActionProperty(false).value("color").toUInt(), 0xFF0A141Eu);
    page->deactivate();
    // Deactivating drops the result, so a later activation has to compute it anew.
    // pageEmptyActionKeepsControls() relies on this when it waits for a picture after activate().
    QVERIFY(page->resultImage().isNull());
}

void TestGeometricCollage::pageVisibilityFollowsTheType()
{
    const QImage photo = generatedPicture(60, 40, 3);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // isVisibleTo() asks whether the widget would show if the page did, so the answer does not
    // depend on the state of the window around it.
    QVERIFY(!page->angleBox()->isVisibleTo(page.get()));
    QVERIFY(page->refreshButton()->isEnabled());
    // Types 0 and 1 turn the photo: they need the angle but use no seed, so refresh is disabled
    // for them. Type 19 fills the whole picture with triangles and ignores centre and scale, so
    // those two controls are hidden. Clicking through all ids also checks that controls hidden for
    // one type come back for the next.
    for (int type = 0; type < 20; ++type) {
        page->typeGroup()->button(type)->click();
        QCOMPARE(page->angleBox()->isVisibleTo(page.get()), type < 2);
        QCOMPARE(page->refreshButton()->isEnabled(), type >= 2);
        QCOMPARE(page->scaleBox()->isVisibleTo(page.get()), type != 19);
        QCOMPARE(page->pointFrame()->isVisibleTo(page.get()), type != 19);
        QVERIFY(page->thicknessBox()->isVisibleTo(page.get()));
        QVERIFY(page->colorButton()->isVisibleTo(page.get()));
        QCOMPARE(page->buildActionProperty(false).value("type").toString(),
                 LineEffectTypes::nameAt(LineEffectTypes::GeometricCollage, type));
    }
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestGeometricCollage::pageSeedChangesOnlyOnRefreshAndTypeClicks()
{
    const QImage photo = smoothPhoto(80, 60);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // The spy is created once the page has settled, so its count starts at 0 and the requests made
    // while opening do not count.
    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);

    // Slider and colour moves keep the arrangement.
    const int seed = page->seed();
    // The thickness goes from 10 to 0 and back. With an unchanged seed the settings are then the
    // same as at the start, so the picture must equal this one to the pixel.
    const QImage first = page->resultImage();
    page->thicknessBox()->setValue(0);
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() >= 1, 10000);
    QVERIFY(pageSettled(page.get()));
    page->thicknessBox()->setValue(10);
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() >= 2, 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->seed(), seed);
    QCOMPARE(page->resultImage(), first);

    // Refresh takes a new seed and so new patches.
    QTest::qWait(2);
    page->refreshButton()->click();
    QVERIFY(page->seed() != seed);
    // The wait looks at the seed in the latest request instead of counting requests, so it works
    // however many are sent for one click.
    QTRY_VERIFY_WITH_TIMEOUT(sentAt(sent, sent.count() - 1).value("seed").toInt() == page->seed(), 10000);
    QVERIFY(pageSettled(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() != first, 10000);

    // So does a type click, even on the checked button.
    const int refreshed = page->seed();
    QTest::qWait(2);
    // Button 16 is checked already. Clicking it changes no checked state, so a handler tied to
    // toggling would not run, and the new seed has to come from the click itself.
    page->typeGroup()->button(16)->click();
    QVERIFY(page->seed() != refreshed);
    QTRY_VERIFY_WITH_TIMEOUT(sentAt(sent, sent.count() - 1).value("seed").toInt() == page->seed(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestGeometricCollage::pageResetKeepsTypeColourAndSeed()
{
    const QImage photo = generatedPicture(60, 50, 4);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    // Every control is moved off its default before the reset, so a value that is found at its
    // default afterwards was put there by the reset. Type 1 is a design that uses the angle.
    page->typeGroup()->button(1)->click();
    page->colorButton()->setColor(QColor(255, 0, 0));
    page->angleBox()->setValue(-120);
    page->scaleBox()->setValue(20);
    page->thicknessBox()->setValue(70);
    QVERIFY(pageSettled(page.get()));
    // Read after the type click, because that click takes a new seed. Reading it earlier would
    // make the comparison after the reset fail.
    const int seed = page->seed();
    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);
    page->resetButton()->click();
    QCOMPARE(page->angleBox()->value(), 6.0);
    QCOMPARE(page->scaleBox()->value(), 80.0);
    QCOMPARE(page->thicknessBox()->value(), 10.0);
    QCOMPARE(page->typeGroup()->checkedId(), 1);
    QCOMPARE(page->colorButton()->color(), QColor(255, 0, 0));
    QCOMPARE(page->seed(), seed);
    // The count is tested first, and && stops there while the spy is empty, so sentAt() is not
    // asked for entry -1.
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() >= 1 && sentAt(sent, sent.count() - 1).value("angle").toDouble() == 6.0,
                             10000);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestGeometricCollage::pageRestoresStoredAction()
{
    const QImage photo = smoothPhoto(90, 70);
    const QVariantMap stored{{"seed", 4242},       {"type", "aperture"}, {"angle", -30.0},
                             {"radius", 55.0},     {"thickness", 40.0},  {"color", 0xFF00FF00u},
                             {"pointparameters", QVariantMap{{"centerpos", QPointF(0.25, 0.75)}}}};
    // The step is opened twice, each time with a new editor and a new page, so nothing but the
    // stored action can carry the arrangement over.
    for (int open = 0; open < 2; ++open) {
        PageEditor editor(photo);
        auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage",
                                                                  ActionProperty("GeometricCollage", stored));
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(page->seed(), 4242);
        QCOMPARE(page->typeGroup()->checkedId(), 7);
        QCOMPARE(page->angleBox()->value(), -30.0);
        QCOMPARE(page->scaleBox()->value(), 55.0);
        QCOMPARE(page->thicknessBox()->value(), 40.0);
        QCOMPARE(page->colorButton()->color(), QColor(0, 255, 0));
        QVERIFY(!page->angleBox()->isVisibleTo(page.get()));
        // The centre is read back within 0.02, less than two pixels on this 90 x 70 photo. The
        // picture is then compared with a run on the values the page built, not on the stored
        // ones, so a small shift of the centre does not matter there.
        const QPointF c = page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF();
        QVERIFY2(std::abs(c.x() - 0.25) < 0.02 && std::abs(c.y() - 0.75) < 0.02,
                 qPrintable(QString("%1 %2").arg(c.x()).arg(c.y())));
        // The same seed draws the same picture each time the step is opened.
        QCOMPARE(page->resultImage(), run(photo, page->buildActionProperty(false).parameters()));
        page->deactivate();
    }
    // A name not in the list selects the last type; values out of range are kept in it.
    PageEditor editor(photo);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariantMap odd{{"type", "Aperture"}, {"angle", 1e9}, {"radius", -5}, {"thickness", "junk"},
                          {"seed", 1e20}, {"color", nan},
                          {"pointparameters", QVariantMap{{"centerpos", QPointF(nan, 5)}}}};
    auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage",
                                                              ActionProperty("GeometricCollage", odd));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->typeGroup()->checkedId(), 19);
    QVERIFY(!page->scaleBox()->isVisibleTo(page.get()));
    // Numbers are limited to the ends of their boxes: the angle of 1e9 becomes 180 and the scale
    // of -5 becomes 1. The text for the thickness counts as 0, which is also the minimum of that
    // box.
    QCOMPARE(page->angleBox()->value(), 180.0);
    QCOMPARE(page->scaleBox()->value(), 1.0);
    QCOMPARE(page->thicknessBox()->value(), 0.0);
    // 1e20 does not fit an int, so the seed stops at the largest one, 2^31 - 1.
    QCOMPARE(page->seed(), 2147483647);
    // A colour that is no number becomes 0, and the page's rule of storing full alpha turns that
    // into opaque black.
    QCOMPARE(page->buildActionProperty(false).value("color").toUInt(), 0xFF000000u);
    // The two coordinates are treated separately: the one that is not a number becomes 0 and the 5
    // is cut to 1.
    QCOMPARE(page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF(),
             QPointF(0, 1));
    page->deactivate();
}

void TestGeometricCollage::pageEmptyActionKeepsControls()
{
    const QImage photo = generatedPicture(60, 40, 5);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->typeGroup()->button(4)->click();
    page->thicknessBox()->setValue(55);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    const int seed = page->seed();
    QTest::qWait(2);
    // An action without parameters is not read as a set of defaults. The type and the thickness
    // set above stay, while the page takes a new seed, so opening the step afresh gives a new
    // arrangement.
    page->setDefinedProperty(ActionProperty("GeometricCollage", QVariantMap()));
    page->activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->seed() != seed);
    QCOMPARE(page->typeGroup()->checkedId(), 4);
    QCOMPARE(page->thicknessBox()->value(), 55.0);
    page->deactivate();
}

void TestGeometricCollage::pageApplyReplays()
{
    const QImage photo = smoothPhoto(64, 48);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyGeometricCollage>(editor, "GeometricCollage");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->thicknessBox()->setValue(50);
    // The expected picture is computed from the page's own parameters on each poll. That waits for
    // exactly the result with thickness 50 before it is applied, not for just any newer one.
    QTRY_VERIFY_WITH_TIMEOUT(page->resultImage() == run(photo, page->buildActionProperty(false).parameters()), 10000);
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Entry 0 is the state the editor started with, so the applied step is entry 1 and the count
    // becomes 2.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("GeometricCollage"));
    QVERIFY(recorded.contains("seed"));
    QTRY_VERIFY_WITH_TIMEOUT(editor.area->currentImage() != photo, 10000);
    // Replaying the recorded step on the untouched photo has to give the editor's picture exactly.
    // This works only because the seed is part of the record; without it the patches would land
    // elsewhere.
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage());
}

QTEST_MAIN(TestGeometricCollage)
#include "tst_geometriccollage.moc"
