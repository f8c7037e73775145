/*
 * Tests the editor's margin page and the code behind it at three levels. The first tests call
 * resolveMargins, marginCentreShift and FilterMarginWorker directly with parameter maps and
 * compare numbers or single pixels. The next ones open a real page on a small photo, move its
 * controls, wait until the preview has settled and then look at the result image, the undo history
 * and the position of an object on the canvas. The last test runs this same program again as a
 * child, which draws the page on an X server and judges a screen grab. The stored fill brush is
 * shared by all page tests and is cleared before each one.
 */
#include "PropertyPageSupport.h"
#include "editor/area/EditorArea.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/distort/EditorPropertyMargin.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/shell/pages/EditorPropertyFactory.h"

#include "image/DecodeLimits.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <sys/mman.h>

namespace {

// The config key under which the page looks up its fill brush on opening and keeps a newly chosen
// one. Tests that need a certain fill write it before they open the page.
const QString kBackKey = QStringLiteral("Editor/Filter.MarginBack");
// Both colours are opaque and far apart in red and blue, so an exact pixel compare, or a count
// with a small tolerance on the screen, cannot take photo for fill.
const QRgb Red = qRgb(230, 20, 20);
const QRgb Blue = qRgb(20, 40, 220);

// Gives a plain brush in the text form that both the config store and the "backgroundBrush"
// parameter take. An opacity of 0 gives a fill that leaves no trace, which the geometry test uses
// for transparent margins.
QString solid(QRgb colour, int opacity = 255)
{
    return CoBrush(QColor(colour), QString(), opacity).toString();
}

// Every pixel names its own place, so a shifted or cut photo shows where it went.
QImage placePhoto(int w, int h)
{
    // Alpha is 255 throughout, so the premultiplied format keeps the colour values as they are and
    // results can be compared exactly. Coordinates are taken modulo 256: in a 300 pixel wide
    // photo, column 259 has the red value 3, the same as column 3.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 255, y & 255, 128, 255));
    return image;
}

// Builds the parameter map of a margin step. The order is left, top, right, bottom, as in
// QMargins. The numbers are pixels, or with percent set, hundredths of half the photo's shorter
// side: for 300 x 200, 50 % is 50 pixels. Values go in unchecked, so tests can pass negative, huge
// or non-finite ones.
QVariantMap sides(double left, double top, double right, double bottom, bool percent = false)
{
    return {{"marginLeft", left}, {"marginTop", top}, {"marginRight", right}, {"marginBottom", bottom},
            {"marginPercent", percent}};
}

QVariantMap with(QVariantMap map, const QVariantMap& more)
{
    // insert replaces a key that is already there, so entries of the second map win. The text row
    // of the bad-value test relies on this to put "lots" over the number that sides() wrote for
    // marginTop.
    for (auto it = more.begin(); it != more.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Opens the margin page on the editor the way the tests need it and hands it to the caller, or
// returns null if the factory gives no page of this type. Declare the result after its PageEditor:
// locals are destroyed in reverse order, so the page then goes before the area it was created
// with.
std::unique_ptr<EditorPropertyMargin> openMargin(PageEditor& editor, const QVariantMap& stored = QVariantMap())
{
    std::unique_ptr<EditorPropertyMargin> page(
        qobject_cast<EditorPropertyMargin*>(EditorPropertyFactory::create("Margin", editor.area, editor.area)));
    if (page) {
        // Stored parameters go in before the page is shown and activated, so the first preview and
        // the first object shift already come from them. An empty map is not passed on, which
        // leaves the page with its own starting values.
        if (!stored.isEmpty())
            page->setDefinedProperty(ActionProperty(QStringLiteral("Margin"), stored));
        editor.host.show();
        page->show();
        page->activate();
    }
    return page;
}

// The page's first preview has arrived and nothing is pending.
bool settled(EditorPropertyMargin* page)
{
    // An image left from an earlier preview satisfies the first condition too. After changing a
    // control, tests therefore also wait for the size or parameter that the new preview must
    // bring, not for this alone.
    return !page->resultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

// Sends one left-button event straight to the widget, at half its height and at the given fraction
// of its width. sendEvent delivers it before returning, so the widget has handled it when the next
// statement runs.
void sendMouse(QWidget* widget, QEvent::Type type, double fraction, Qt::MouseButtons buttons)
{
    const QPointF at(widget->width() * fraction, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A drag along the box's slider by the pointer, left held; released by releaseSlider.
void dragSlider(CoSliderBox* box, const QList<double>& fractions)
{
    CoSlider* slider = box->slider();
    // The first fraction is the press and the others are moves, so the list must not be empty.
    // With {0.1, 0.3, 0.5} the pointer goes down at a tenth of the width and is still held at the
    // middle on return.
    sendMouse(slider, QEvent::MouseButtonPress, fractions.first(), Qt::LeftButton);
    for (double f : fractions.mid(1))
        sendMouse(slider, QEvent::MouseMove, f, Qt::LeftButton);
}

void releaseSlider(CoSliderBox* box, double fraction)
{
    // On a release the state of held buttons no longer includes the button that went up, hence
    // NoButton here, while sendMouse still names the left one as the cause of the event.
    sendMouse(box->slider(), QEvent::MouseButtonRelease, fraction, Qt::NoButton);
}

EditorObjectShapeItem* addSquare(EditorArea* area, const QSizeF& canvas, const QPointF& at)
{
    auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
    shape->setRefSize(canvas);
    // The rectangle is centred on the item's own origin, so pos() is the middle of the 20 x 20
    // square and position checks need no allowance for its size.
    shape->setRect(QRectF(-10, -10, 20, 20));
    shape->setPos(at);
    area->objectItem()->addObject(shape);
    return shape;
}

// The argument that tells this program to act as the screenshot child. The parent passes it in
// screenshot() and main() hands the same constant to the dispatcher, so both sides have to use
// this one name.
const char* const ChildSwitch = "--under-xvfb";

// The margin page under a real X server with a blue 40-pixel margin around a red photo: the
// view shows both, the page shows its controls.
int runChild(const QString& output)
{
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    selectTheme("basic");
    CoConfigStore::setValue(kBackKey, solid(Blue));
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    auto page = openMargin(editor);
    if (!page)
        return 2;
    if (!QTest::qWaitForWindowExposed(&editor.host))
        return 3;
    // What the page box does: the page gets the height it may take and is as tall as it needs.
    page->setGeometry(600, 0, 300, 100);
    page->setPageHeight(540);
    page->resize(300, page->sizeHint().height());
    // A checked switch means percent. The page starts in percent, so one click brings out the
    // pixel sliders; if it is still checked, the value set next would go to a hidden control.
    page->marginUnitSwitch()->click();
    if (page->marginUnitSwitch()->isChecked())
        return 4;
    page->pixelSlider(EditorPropertyMargin::AllSides)->setValue(40);
    // The blue margin adds 40 pixels on the left and 40 on the right: 300 + 80 = 380. Waiting for
    // this width makes sure the grab does not catch the preview from before the slider was set.
    if (!QTest::qWaitFor([&] { return settled(page.get()) && page->resultImage().width() == 380; }, 10000))
        return 5;
    QWidget* viewport = editor.area->view()->viewport();
    // The grab covers the screen, so the viewport is given in global coordinates. Counting only
    // inside it keeps the page's own colours, such as the fill button, out of the red and blue
    // totals.
    const QRect view(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const QColor red(Red), blue(Blue);
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, view, red, 6) > 2000 && TestSupport::pixelsNear(image, view, blue, 6) > 500;
    });
    // Saved before the checks, so a run that fails on the colours still leaves the picture that
    // shows why. The counts are then taken again from this shot, each with its own exit code.
    shot.save(output, "PNG");
    if (TestSupport::pixelsNear(shot, view, red, 6) <= 2000)
        return 6;
    if (TestSupport::pixelsNear(shot, view, blue, 6) <= 500)
        return 7;
    // The all-sides slider is drawn on the page, not hidden in a collapsed scroll area.
    CoSliderBox* all = page->pixelSlider(EditorPropertyMargin::AllSides);
    if (!all->isVisible() || all->visibleRegion().isEmpty())
        return 8;
    const QRect sliderRect(all->mapToGlobal(QPoint(0, 0)), all->size());
    // An area painted in one flat colour, or in two, fails here: a drawn slider shows at least
    // three colours within its rectangle.
    if (TestSupport::distinctColours(shot.copy(sliderRect), 1) < 3)
        return 9;
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the test of the same name, which then runs once for each row and reads its
// values with QFETCH; column names and types must match there.
class TestMarginPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        m_dir.reset(new QTemporaryDir);
    }
    // Qt Test calls this before every test and every data row. Without it, a fill stored by one
    // page test would still be in the config for the next one.
    void init() { CoConfigStore::setValue(kBackKey, QString()); }

    void resolvedMargins_data();
    void resolvedMargins();
    void centreShift_data();
    void centreShift();
    void nothingToDoReturnsTheSource_data();
    void nothingToDoReturnsTheSource();
    void workerGeometry_data();
    void workerGeometry();
    void roundedCornersShowTheFill();
    void transparentPhotoStaysTransparentOverTheFill();
    void canvasPastTheDecodeLimitLeavesThePhoto();

    void allSidesDragMovesFourSlidersWithoutPreview();
    void insideLowersThePixelLimit();
    void reopeningShowsAllSides_data();
    void reopeningShowsAllSides();
    void roundingRanges_data();
    void roundingRanges();
    void applyNeedsAChange();
    void objectsFollowThePhotoAndCancelPutsThemBack();
    void applyRecordsTheMarginAndTheObjects();
    void closingWithoutApplyPutsTheObjectsBack();
    void keepRedoShiftsTheObjectsOnce();
    void applyBeforeThePreviewAppliesTheChange();
    void badStoredValuesAreLimited_data();
    void badStoredValuesAreLimited();
    void fillIsKept();
    void screenshot();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMarginPage::resolvedMargins_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("expected"); // left, top, right, bottom
    // The limit is half the shorter side on every edge, also on the longer axis: min(300, 200) / 2
    // = 100, so 1000 becomes 100 on the left and right as well. Two opposite margins can thus
    // never exceed the shorter side together.
    QTest::newRow("pixels stop at half the shorter side") << sides(1000, 1000, 1000, 1000) << QSize(300, 200)
                                                          << QList<int>{100, 100, 100, 100};
    QTest::newRow("50 % is a quarter of the shorter side") << sides(50, 50, 50, 50, true) << QSize(300, 200)
                                                            << QList<int>{50, 50, 50, 50};
    QTest::newRow("each side on its own") << sides(1, 2, 3, 4) << QSize(300, 200) << QList<int>{1, 2, 3, 4};
    // Rounding is to the nearest pixel with halves going up: 10.4 gives 10, 10.6 gives 11 and 0.5
    // gives 1.
    QTest::newRow("fractions round") << sides(10.4, 10.6, 0.5, 0) << QSize(300, 200) << QList<int>{10, 11, 1, 0};
    QTest::newRow("missing keys are 0") << QVariantMap() << QSize(300, 200) << QList<int>{0, 0, 0, 0};
    QTest::newRow("negative margins are 0") << sides(-40, -1, -1e12, 5) << QSize(300, 200) << QList<int>{0, 0, 0, 5};
    QTest::newRow("huge percent is capped at 100 %") << sides(1e12, 500, 101, 100, true) << QSize(300, 200)
                                                      << QList<int>{100, 100, 100, 100};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity counts as no number and gives 0. It is not capped to 100 as the finite 1e12 is in
    // the row above.
    QTest::newRow("not a number is 0") << sides(nan, inf, -inf, 7) << QSize(300, 200) << QList<int>{0, 0, 0, 7};
    QTest::newRow("empty photo") << sides(10, 10, 10, 10) << QSize(0, 0) << QList<int>{0, 0, 0, 0};
}

void TestMarginPage::resolvedMargins()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    QFETCH(QList<int>, expected);
    const QMargins m = resolveMargins(parameters, size.width(), size.height());
    QCOMPARE((QList<int>{m.left(), m.top(), m.right(), m.bottom()}), expected);
}

void TestMarginPage::centreShift_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QPoint>("expected");
    // The shift is how far the photo's centre lies from the centre of the enlarged canvas: half of
    // left minus right, and half of top minus bottom. Here (40 - 10) / 2 = 15 to the right.
    QTest::newRow("left 40, right 10") << sides(40, 0, 10, 0) << QPoint(15, 0);
    // Halves go towards positive infinity for either sign: (0 - 5) / 2 = -2.5 becomes -2, and 1.5
    // in the next row becomes 2. Rounding away from zero would give -3 here.
    QTest::newRow("right 5 rounds -2.5 up") << sides(0, 0, 5, 0) << QPoint(-2, 0);
    QTest::newRow("top 3 rounds 1.5 up") << sides(0, 3, 0, 0) << QPoint(0, 2);
    QTest::newRow("even margins do not move") << sides(20, 20, 20, 20) << QPoint(0, 0);
}

void TestMarginPage::centreShift()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QPoint, expected);
    QCOMPARE(marginCentreShift(parameters, 300, 200), expected);
}

void TestMarginPage::nothingToDoReturnsTheSource_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("nothing set") << QVariantMap();
    // A fill or the inside flag alone changes nothing: with margins and radius at 0 there is no
    // place where the fill could show. Negative values in the next row count as 0 and end the same
    // way.
    QTest::newRow("inside with a fill") << with(sides(0, 0, 0, 0), {{"inside", true}, {"backgroundBrush", solid(Blue)}});
    QTest::newRow("negative margins and radius")
            << with(sides(-5, -5, -5, -5), {{"round", -20}, {"backgroundBrush", solid(Blue)}});
}

void TestMarginPage::nothingToDoReturnsTheSource()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = placePhoto(60, 40);
    FilterMarginWorker worker;
    QCOMPARE(worker.process(photo, parameters, 0, 100), photo);
}

void TestMarginPage::workerGeometry_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("size");
    // A pixel of the result and where in the photo it comes from; (-1, -1) is the fill, (-2, -2)
    // transparent.
    QTest::addColumn<QList<QPoint>>("at");
    QTest::addColumn<QList<QPoint>>("from");
    // The two markers lie outside the photo, so they cannot be mixed up with a real source
    // position.
    const QPoint fill(-1, -1), clear(-2, -2);
    // The canvas is 40 + 300 + 20 = 360 wide and 10 + 200 + 30 = 240 high. The points sit on both
    // sides of each border: column 39 is still fill and column 40 is the photo's column 0; column
    // 340 is the first one past its right edge. A shift by one pixel would fail.
    QTest::newRow("around: the photo moves by the left and top margins")
            << with(sides(40, 10, 20, 30), {{"backgroundBrush", solid(Blue)}}) << QSize(360, 240)
            << QList<QPoint>{{0, 0}, {39, 10}, {40, 10}, {299, 209}, {340, 209}, {359, 239}}
            << QList<QPoint>{fill, fill, {0, 0}, {259, 199}, fill, fill};
    // With inside set nothing moves, so a visible pixel comes from its own position. Margins of 20
    // leave columns 20 to 279 and rows 20 to 179 of the photo; 19 and 280 are covered.
    QTest::newRow("inside: the canvas keeps its size and the margins cover the edges")
            << with(sides(20, 20, 20, 20), {{"inside", true}, {"backgroundBrush", solid(Blue)}}) << QSize(300, 200)
            << QList<QPoint>{{19, 100}, {20, 20}, {150, 100}, {279, 179}, {280, 179}}
            << QList<QPoint>{fill, {20, 20}, {150, 100}, {279, 179}, fill};
    // 100 % of a 200 pixel high photo is 100 pixels above and 100 below, which together cover
    // every row. The middle pixel (150, 100) is therefore fill too.
    QTest::newRow("inside 100 % leaves the fill alone")
            << with(sides(100, 100, 100, 100, true), {{"inside", true}, {"backgroundBrush", solid(Blue)}})
            << QSize(300, 200) << QList<QPoint>{{0, 0}, {150, 100}, {299, 199}} << QList<QPoint>{fill, fill, fill};
    QTest::newRow("a fill of opacity 0 leaves the margins transparent")
            << with(sides(10, 10, 10, 10), {{"backgroundBrush", solid(Blue, 0)}}) << QSize(320, 220)
            << QList<QPoint>{{5, 5}, {10, 10}, {315, 215}} << QList<QPoint>{clear, {0, 0}, clear};
    // The percent value is capped at 100, so each side gets 100 pixels: 300 + 200 by 200 + 200.
    // The photo starts at (100, 100) and (99, 99) is the last fill pixel before its corner.
    QTest::newRow("huge stored margins grow the canvas by the shorter side at most")
            << with(sides(1e15, 1e15, 1e15, 1e15, true), {{"backgroundBrush", solid(Blue)}}) << QSize(500, 400)
            << QList<QPoint>{{100, 100}, {99, 99}} << QList<QPoint>{{0, 0}, fill};
}

void TestMarginPage::workerGeometry()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, at);
    QFETCH(QList<QPoint>, from);
    const QImage photo = placePhoto(300, 200);
    FilterMarginWorker worker;
    const QImage out = worker.process(photo, parameters, 0, 100);
    QCOMPARE(out.size(), size);
    for (int i = 0; i < at.size(); ++i) {
        const QRgb got = out.pixel(at[i]);
        // Zero is a fully transparent pixel and stays the expected value when the marker asks for
        // one. The other two cases replace it.
        QRgb want = 0;
        if (from[i] == QPoint(-1, -1))
            want = Blue;
        else if (from[i] != QPoint(-2, -2))
            want = photo.pixel(from[i]);
        QVERIFY2(got == want, qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                                 .arg(at[i].x()).arg(at[i].y())
                                                 .arg(got, 8, 16).arg(want, 8, 16)));
    }
}

void TestMarginPage::roundedCornersShowTheFill()
{
    const QImage photo = filledPhoto(QSize(300, 200), Red);
    FilterMarginWorker worker;
    // The radius is 40 pixels. Result pixel (11, 11) is photo pixel (1, 1), about 55 pixels from
    // the corner circle's centre at (40, 40), so it lies outside the arc and shows the fill. (160,
    // 11) is just as close to the top edge but far from any corner and stays red.
    const QImage out =
            worker.process(photo, with(sides(10, 10, 10, 10), {{"round", 40}, {"backgroundBrush", solid(Blue)}}), 0, 100);
    QCOMPARE(out.size(), QSize(320, 220));
    // The photo's own corner is rounded off to the fill; its middle and edge centres stay.
    QCOMPARE(out.pixel(11, 11), Blue);
    QCOMPARE(out.pixel(308, 208), Blue);
    QCOMPARE(out.pixel(160, 110), Red);
    QCOMPARE(out.pixel(160, 11), Red);
    // Percent: 100 % is half the shorter side, so the short sides are half circles.
    const QImage full = worker.process(
            photo, with(sides(10, 10, 10, 10), {{"round", 100}, {"roundPercent", true}, {"backgroundBrush", solid(Blue)}}),
            0, 100);
    // At 100 % the radius is 100, half the photo's height. (11, 110) is photo pixel (1, 100), at
    // the tip of the half circle, and stays red. (40, 20) is photo pixel (30, 10), about 114 from
    // the centre (100, 100), so it is fill.
    QCOMPARE(full.pixel(11, 110), Red);
    QCOMPARE(full.pixel(40, 20), Blue);
}

void TestMarginPage::transparentPhotoStaysTransparentOverTheFill()
{
    QImage photo = filledPhoto(QSize(100, 80), Red);
    for (int y = 30; y < 50; ++y)
        for (int x = 40; x < 60; ++x)
            photo.setPixel(x, y, 0);
    FilterMarginWorker worker;
    const QImage out = worker.process(photo, with(sides(10, 10, 10, 10), {{"backgroundBrush", solid(Blue)}}), 0, 100);
    QCOMPARE(out.pixel(5, 5), Blue);
    QCOMPARE(out.pixel(20, 20), Red);
    // The hole covers columns 40 to 59 and rows 30 to 49 of the photo. Moved by the margins of 10,
    // its middle (50, 40) lands at (60, 50). The fill belongs to the margins only and must not
    // shine through the photo's own transparency.
    QCOMPARE(qAlpha(out.pixel(60, 50)), 0);
}

void TestMarginPage::canvasPastTheDecodeLimitLeavesThePhoto()
{
    // A photo just over a quarter of the limit: margins of half its side on every side would
    // make a canvas of four times its pixels. Its pixels live in untouched reserved memory: the
    // worker must refuse before it reads or allocates anything.
    const int side = 8200;
    const size_t bytes = size_t(side) * side * 4;
    // PROT_READ makes any write to the photo crash the test, and MAP_NORESERVE asks for address
    // space without setting memory aside for its roughly 269 million bytes. Pages that are never
    // touched cost nothing.
    void* memory = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        QSKIP("cannot reserve the address space");
    {
        // This QImage only refers to the mapping and does not own it. The inner block ends the
        // life of the photo and of the result, which points to the same bytes, before munmap takes
        // the memory away.
        const QImage photo(static_cast<const uchar*>(memory), side, side, side * 4, QImage::Format_ARGB32_Premultiplied);
        QVERIFY(quint64(2 * side) * quint64(2 * side) > IMG::MaxDecodePixels);
        FilterMarginWorker worker;
        // 100 % adds 4100 pixels on each side, so the canvas would be 16400 x 16400.
        const QImage out = worker.process(photo, with(sides(100, 100, 100, 100, true), {{"backgroundBrush", solid(Blue)}}),
                                          0, 100);
        QCOMPARE(out.size(), photo.size());
        // Equal addresses show that the source image itself came back and not a copy. constBits is
        // used because bits() could detach the image and copy all its data.
        QVERIFY(out.constBits() == photo.constBits());
    }
    munmap(memory, bytes);
}

void TestMarginPage::allSidesDragMovesFourSlidersWithoutPreview()
{
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    auto page = openMargin(editor);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()), 10000);
    {
        // Changing the unit starts one preview, which emits taskChanged twice. Waiting for both
        // here keeps them out of the count that begins below with a new spy.
        QSignalSpy switched(page.get(), &EditorPropertyWidget::taskChanged);
        page->marginUnitSwitch()->click();
        QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 2, 10000);
    }
    QVERIFY(page->pixelSlider(EditorPropertyMargin::Top)->isVisibleTo(page.get()));
    QVERIFY(!page->percentSlider(EditorPropertyMargin::Top)->isVisibleTo(page.get()));
    QSignalSpy tasks(page.get(), &EditorPropertyWidget::taskChanged);
    CoSliderBox* all = page->pixelSlider(EditorPropertyMargin::AllSides);
    QVERIFY(all->slider()->width() > 50);
    // The pointer is still down after this, so the checks that follow see the page in the middle
    // of a drag.
    dragSlider(all, {0.1, 0.3, 0.5});
    const int held = all->intValue();
    QVERIFY2(held > 0, qPrintable(QString::number(held)));
    for (int side = EditorPropertyMargin::Top; side < EditorPropertyMargin::SideCount; ++side)
        QCOMPARE(page->pixelSlider(side)->intValue(), held);
    // The preview delay has long passed: a held slider starts nothing.
    QTest::qWait(300);
    QCOMPARE(tasks.count(), 0);
    QCOMPARE(page->resultImage().size(), QSize(300, 200));
    releaseSlider(all, 0.5);
    QCOMPARE(all->intValue(), held);
    // The margin itself stops at half the shorter side, 100 pixels. The expected size uses the
    // smaller of the two numbers, so the test does not depend on which value the middle of the
    // slider gives.
    const int m = std::min(held, 100);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().size() == QSize(300 + 2 * m, 200 + 2 * m),
                             10000);
    // Exactly one preview for the whole drag: one pair of signals, started by the release.
    QCOMPARE(tasks.count(), 2);
}

void TestMarginPage::insideLowersThePixelLimit()
{
    PageEditor editor(filledPhoto(QSize(150, 100), Red));
    auto page = openMargin(editor, with(sides(80, 30, 0, 0), {{"inside", false}}));
    QVERIFY(page);
    CoSliderBox* left = page->pixelSlider(EditorPropertyMargin::Left);
    QCOMPARE(left->maximum(), 100.0);
    QCOMPARE(left->intValue(), 80);
    // With inside set the pixel limit falls from 100 to 50, half of this photo's shorter side. The
    // left value of 80 is cut to 50, while 30 at the top already fits and stays. Percent sliders
    // are relative and keep their range.
    page->insideBox()->click();
    for (int side = 0; side < EditorPropertyMargin::SideCount; ++side)
        QCOMPARE(page->pixelSlider(side)->maximum(), 50.0);
    QCOMPARE(left->intValue(), 50);
    QCOMPARE(page->pixelSlider(EditorPropertyMargin::Top)->intValue(), 30);
    QCOMPARE(page->percentSlider(EditorPropertyMargin::Left)->maximum(), 100.0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->lastProperty().value("inside").toBool(), 10000);
    // The cut value must reach the filter as well, not just the slider: the parameters used for
    // the preview hold 50 and no longer the stored 80.
    QCOMPARE(page->lastProperty().value("marginLeft").toInt(), 50);
    QCOMPARE(page->resultImage().size(), QSize(150, 100));
}

void TestMarginPage::reopeningShowsAllSides_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<int>("all");
    QTest::newRow("20 on all four sides") << sides(20, 20, 20, 20) << false << 20;
    // The shared slider can show a value only when all four sides agree. With one side at 30 it
    // shows 0, and the check of the right side makes sure that this 0 is not written over the
    // stored 20.
    QTest::newRow("one side differs") << sides(20, 20, 20, 30) << false << 0;
    QTest::newRow("percent, all equal") << sides(15, 15, 15, 15, true) << true << 15;
}

void TestMarginPage::reopeningShowsAllSides()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, percent);
    QFETCH(int, all);
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    auto page = openMargin(editor, stored);
    QVERIFY(page);
    QCOMPARE(page->marginUnitSwitch()->isChecked(), percent);
    CoSliderBox* allBox = percent ? page->percentSlider(EditorPropertyMargin::AllSides)
                                  : page->pixelSlider(EditorPropertyMargin::AllSides);
    QCOMPARE(allBox->intValue(), all);
    QVERIFY(allBox->isVisibleTo(page.get()));
    CoSliderBox* right = percent ? page->percentSlider(EditorPropertyMargin::Right)
                                 : page->pixelSlider(EditorPropertyMargin::Right);
    QCOMPARE(right->value(), stored.value("marginRight").toDouble());
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()), 10000);
    const QMargins m = resolveMargins(stored, 300, 200);
    QCOMPARE(page->resultImage().size(), QSize(300 + m.left() + m.right(), 200 + m.top() + m.bottom()));
}

void TestMarginPage::roundingRanges_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("percent");
    // The pixel range ends at half the longer side, 1500. Percent is measured against half the
    // shorter side, 1000, so the same radius is 150 %.
    QTest::newRow("3000 x 2000") << QSize(3000, 2000) << 1500 << 150;
    // Half the longer side is 2000 and half the shorter one is 250, which would be 800 %; the
    // range is cut at 500. In the square below, 150.5 rounds up to 151 pixels and the percent
    // range ends at 100.
    QTest::newRow("4000 x 500 stops at 500 %") << QSize(4000, 500) << 2000 << 500;
    QTest::newRow("square") << QSize(301, 301) << 151 << 100;
}

void TestMarginPage::roundingRanges()
{
    QFETCH(QSize, size);
    QFETCH(int, pixels);
    QFETCH(int, percent);
    PageEditor editor(filledPhoto(size, Red));
    auto page = openMargin(editor, {{"round", 40}, {"roundPercent", true}});
    QVERIFY(page);
    QCOMPARE(page->roundPixelSlider()->maximum(), double(pixels));
    QCOMPARE(page->roundPercentSlider()->maximum(), double(percent));
    QCOMPARE(page->roundPixelSlider()->minimum(), 0.0);
    QCOMPARE(page->roundPercentSlider()->intValue(), 40);
    QVERIFY(page->roundPercentSlider()->isVisibleTo(page.get()));
    QVERIFY(!page->roundPixelSlider()->isVisibleTo(page.get()));
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()), 10000);
}

void TestMarginPage::applyNeedsAChange()
{
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    auto page = openMargin(editor);
    QVERIFY(page);
    QVERIFY(!page->applyButton()->isEnabled());
    // The page opened in percent. 10 % of half the shorter side is 10 pixels, so the height
    // becomes 210. Setting it back to 0 must turn apply off again: what counts is the current
    // value, not that something was touched.
    page->percentSlider(EditorPropertyMargin::Bottom)->setValue(10);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().height() == 210, 10000);
    QVERIFY(page->applyButton()->isEnabled());
    page->percentSlider(EditorPropertyMargin::Bottom)->setValue(0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().height() == 200, 10000);
    QVERIFY(!page->applyButton()->isEnabled());

    PageEditor keeping(filledPhoto(QSize(300, 200), Red));
    // When the later history steps are to be kept, apply is available at once, even with nothing
    // changed on the page.
    keeping.area->historyManager()->setKeepRedoHistory(true);
    auto again = openMargin(keeping);
    QVERIFY(again->applyButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(settled(again.get()), 10000);
}

void TestMarginPage::objectsFollowThePhotoAndCancelPutsThemBack()
{
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
    auto page = openMargin(editor);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()), 10000);
    page->marginUnitSwitch()->click();
    page->pixelSlider(EditorPropertyMargin::Left)->setValue(40);
    page->pixelSlider(EditorPropertyMargin::Right)->setValue(10);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().width() == 350, 10000);
    QCOMPARE(page->centreShift(), QPoint(15, 0));
    QCOMPARE(shape->pos(), QPointF(115, 50));
    page->pixelSlider(EditorPropertyMargin::Left)->setValue(0);
    page->pixelSlider(EditorPropertyMargin::Top)->setValue(6);
    // Left is 0, right still 10 and top 6. The shift is (0 - 10) / 2 = -5 and (6 - 0) / 2 = 3,
    // counted from the object's first place: 95 and 53. Adding it to the previous shift of 15
    // would give 110 instead.
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().size() == QSize(310, 206), 10000);
    QCOMPARE(shape->pos(), QPointF(95, 53));
    // Inside margins keep the canvas: the objects go back to their own places.
    page->insideBox()->click();
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().size() == QSize(300, 200), 10000);
    QCOMPARE(shape->pos(), QPointF(100, 50));
    page->insideBox()->click();
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().size() == QSize(310, 206), 10000);
    QCOMPARE(shape->pos(), QPointF(95, 53));
    const int entries = editor.area->historyManager()->count();
    page->cancelButton()->click();
    // Cancel puts the object back at once, without waiting for a preview, and leaves neither a
    // history entry nor a changed photo.
    QCOMPARE(shape->pos(), QPointF(100, 50));
    QVERIFY(!page->isActive());
    QCOMPARE(editor.area->historyManager()->count(), entries);
    QCOMPARE(editor.area->currentImage().size(), QSize(300, 200));
}

void TestMarginPage::applyRecordsTheMarginAndTheObjects()
{
    CoConfigStore::setValue(kBackKey, solid(Blue));
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
    EditorObjectControlItem* layer = editor.area->objectItem();
    auto page = openMargin(editor);
    QVERIFY(page);
    page->marginUnitSwitch()->click();
    // The order matters: the shared slider writes all four sides, so the left one has to be set
    // after it. The result is 50 + 300 + 30 = 380 by 30 + 200 + 30 = 260.
    page->pixelSlider(EditorPropertyMargin::AllSides)->setValue(30);
    page->pixelSlider(EditorPropertyMargin::Left)->setValue(50);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().size() == QSize(380, 260), 10000);
    const int entries = editor.area->historyManager()->count();
    const int states = layer->stateIndex();
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), entries + 1, 10000);
    const QImage image = editor.area->currentImage();
    QCOMPARE(image.size(), QSize(380, 260));
    QCOMPARE(image.pixel(10, 10), Blue);
    QCOMPARE(image.pixel(50, 30), Red);
    // The photo covers columns 50 to 349 and rows 30 to 229, so this is its last pixel and (350,
    // 230) is the first one of the fill beyond the corner.
    QCOMPARE(image.pixel(349, 229), Red);
    QCOMPARE(image.pixel(350, 230), Blue);
    const ActionProperty last = editor.area->historyManager()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Margin"));
    QCOMPARE(last.value("marginLeft").toInt(), 50);
    QCOMPARE(last.value("marginTop").toInt(), 30);
    QCOMPARE(CoBrush(last.value("backgroundBrush").toString()).color(), QColor(Blue));
    // The shift (50 - 30) / 2 = 10 stays after apply, and the object layer records it as exactly
    // one new state beside the single history entry.
    QCOMPARE(shape->pos(), QPointF(110, 50));
    QCOMPARE(layer->stateIndex(), states + 1);
}

void TestMarginPage::closingWithoutApplyPutsTheObjectsBack()
{
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
    auto page = openMargin(editor, sides(0, 0, 0, 40));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().height() == 240, 10000);
    // Only the bottom margin is set, so the shift is (0 - 40) / 2 = -20 and the object moves up
    // from 50 to 30.
    QCOMPARE(shape->pos(), QPointF(100, 30));
    page->closeButton()->click();
    QTRY_VERIFY(!page->isActive());
    QCOMPARE(shape->pos(), QPointF(100, 50));
    QCOMPARE(editor.area->currentImage().size(), QSize(300, 200));
}

void TestMarginPage::keepRedoShiftsTheObjectsOnce()
{
    // Editing an earlier step: the objects take the stored step's shift on opening and keep it
    // through the previews; cancel takes it off again.
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
    editor.area->historyManager()->setKeepRedoHistory(true);
    auto page = openMargin(editor, sides(40, 0, 10, 0));
    QVERIFY(page);
    QCOMPARE(page->centreShift(), QPoint(15, 0));
    QCOMPARE(shape->pos(), QPointF(115, 50));
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().width() == 350, 10000);
    page->pixelSlider(EditorPropertyMargin::Left)->setValue(0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().width() == 310, 10000);
    // With left at 0 and right at 10 the shift would now be -5. The object stays at the 15 of the
    // stored step all the same, as previews do not move objects in this mode.
    QCOMPARE(shape->pos(), QPointF(115, 50));
    page->cancelButton()->click();
    QCOMPARE(shape->pos(), QPointF(100, 50));
}

void TestMarginPage::applyBeforeThePreviewAppliesTheChange()
{
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    EditorObjectShapeItem* shape = addSquare(editor.area, QSizeF(300, 200), QPointF(100, 50));
    auto page = openMargin(editor, sides(20, 0, 0, 0));
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().width() == 320, 10000);
    QCOMPARE(shape->pos(), QPointF(110, 50));
    const int entries = editor.area->historyManager()->count();
    // The slider commits and apply follows before the preview delay has passed.
    page->pixelSlider(EditorPropertyMargin::Left)->setValue(60);
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), entries + 1, 10000);
    // The preview still showed a left margin of 20 when apply was clicked. The width of 360, the
    // recorded 60 and the shift of 60 / 2 = 30 show that apply takes the slider's value and not
    // the last preview.
    QCOMPARE(editor.area->currentImage().size(), QSize(360, 200));
    QCOMPARE(editor.area->historyManager()->actionList(false).last().value("marginLeft").toInt(), 60);
    QCOMPARE(shape->pos(), QPointF(130, 50));
}

void TestMarginPage::badStoredValuesAreLimited_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("round");
    QTest::addColumn<QSize>("result");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // sides() takes left before top, while the expected columns give top before left. The right
    // margin of 10 is valid and kept although its neighbours are dropped, hence a width of 310.
    QTest::newRow("negative margins and radius")
            << with(sides(-20, -5, 10, 0), {{"round", -7}}) << 0 << 0 << 0 << QSize(310, 200);
    QTest::newRow("huge pixel margins")
            << with(sides(1e12, 5e9, 0, 0), {{"round", 1e15}}) << 100 << 100 << 150 << QSize(400, 300);
    // 900 and 1e300 are cut to 100 % each, which adds 100 pixels on the left and at the top. The
    // radius ends at 150 %, since half the longer side is 150 and half the shorter one is 100.
    QTest::newRow("huge percent margins")
            << with(sides(900, 1e300, 0, 0, true), {{"round", 1e9}, {"roundPercent", true}}) << 100 << 100 << 150
            << QSize(400, 300);
    QTest::newRow("not a number") << with(sides(nan, nan, nan, nan), {{"round", nan}}) << 0 << 0 << 0
                                  << QSize(300, 200);
    // Neither a word nor a list converts to a number, so both count as 0 and the photo keeps its
    // size.
    QTest::newRow("text instead of numbers")
            << with(sides(0, 0, 0, 0), {{"marginTop", "lots"}, {"marginLeft", QVariantList{1, 2}}}) << 0 << 0 << 0
            << QSize(300, 200);
}

void TestMarginPage::badStoredValuesAreLimited()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, round);
    QFETCH(QSize, result);
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    auto page = openMargin(editor, stored);
    QVERIFY(page);
    const bool percent = stored.value("marginPercent").toBool();
    auto box = [&](int side) { return percent ? page->percentSlider(side) : page->pixelSlider(side); };
    QCOMPARE(box(EditorPropertyMargin::Top)->intValue(), top);
    QCOMPARE(box(EditorPropertyMargin::Left)->intValue(), left);
    CoSliderBox* roundBox = stored.value("roundPercent").toBool() ? page->roundPercentSlider() : page->roundPixelSlider();
    QCOMPARE(roundBox->intValue(), round);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()), 10000);
    QCOMPARE(page->resultImage().size(), result);
    // The worker holds the stored map itself to the same limits.
    FilterMarginWorker worker;
    const QImage direct = worker.process(filledPhoto(QSize(300, 200), Red), stored, 0, 100);
    // Here the map goes to the worker without the page's sliders limiting it first. 100 pixels on
    // every side is the most it may add, so 500 x 400 is the upper bound for every row.
    QVERIFY(direct.width() <= 500 && direct.height() <= 400);
}

void TestMarginPage::fillIsKept()
{
    CoConfigStore::setValue(kBackKey, solid(Blue));
    {
        PageEditor editor(filledPhoto(QSize(300, 200), Red));
        auto page = openMargin(editor);
        QCOMPARE(page->fillButton()->coBrush().color(), QColor(Blue));
        // The choice is stored although the page is then cancelled: cancel drops the margin step,
        // not the preferred fill. The block destroys the first page and editor, so the second page
        // can only know the colour from the config store.
        page->fillButton()->setBrush(solid(qRgb(10, 200, 30)));
        QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()), 10000);
        page->cancelButton()->click();
        QVERIFY(!page->isActive());
    }
    QCOMPARE(CoBrush(CoConfigStore::value(kBackKey).toString()).color(), QColor(10, 200, 30));
    PageEditor editor(filledPhoto(QSize(300, 200), Red));
    auto page = openMargin(editor);
    QCOMPARE(page->fillButton()->coBrush().color(), QColor(10, 200, 30));
    page->percentSlider(EditorPropertyMargin::AllSides)->setValue(10);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page.get()) && page->resultImage().width() == 320, 10000);
    // The margin is 10 pixels wide, so (2, 2) lies in it and shows that the kept fill is painted
    // and not merely displayed on the button.
    QCOMPARE(page->resultImage().pixel(2, 2), qRgb(10, 200, 30));
}

void TestMarginPage::screenshot()
{
    DMX_REQUIRE_XVFB();
    // The child gets a screen of 1000 x 800 with 24-bit colour, large enough for the page that
    // runChild puts at x = 600 with a width of 300. An empty text means that the child ran well
    // and its picture was accepted.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("margin-page.png"), m_dir->path(),
        TestSupport::ShotCheck::Written);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    // One program serves both roles: started with ChildSwitch it runs runChild, otherwise the
    // tests.
    return TestSupport::mainWithScreenshotChild<TestMarginPage>(argc, argv, ChildSwitch, runChild,
                                                                ActionProperty::registerMetaType);
}
#include "tst_marginpage.moc"
