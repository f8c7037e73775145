/*
 * Checks a reflection effect on three levels: the function that paints the background brush, the
 * worker that appends a faded, optionally tilted mirror image below a photo, and the editor page
 * that drives that worker. The worker tests call it directly with a parameter map and compare
 * pixels or sizes. The page tests open the page on a small photo, spy on its processor's request
 * signal and wait for the asynchronous run to settle before they read the preview. Page and worker
 * share the parameter keys, but the page's boxes hold percentages while the map holds fractions.
 * The page also keeps its brush in a stored setting, which has to be cleared between tests.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorPropertyReflection.h"
#include "editor/basic/FilterReflectionWorker.h"
#include "editor/render/PaintBackgroundBrush.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The page reads its initial brush from this setting and has stored the last one there by the time
// it is deactivated, so a value left over from one test would reach the next.
const QString BackKey = QStringLiteral("Editor/Filter.TransformBack");
const QRgb Red = qRgb(230, 20, 20);
const QRgb Blue = qRgb(20, 40, 220);
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// QColor built from a QRgb ignores the alpha byte, so the opacity travels as its own brush field,
// from 0 to 255.
QString solid(QRgb colour, int opacity = 255)
{
    return CoBrush(QColor(colour), QString(), opacity).toString();
}

QString transparentBrush()
{
    CoBrush brush;
    brush.setType(CoBrush::Transparent);
    return brush.toString();
}

// Sizes are fractions of the photo's height, the slope acts within 1 to 2, and the tilt runs from
// -1 to 1 with 0 meaning flat. The default brush is transparent so that the alpha of the result
// shows the fade alone.
QVariantMap reflection(double size, double slope, double tilt, const QString& brush = transparentBrush())
{
    return {{"refSize", size}, {"refSlope", slope}, {"refPerspective", tilt}, {"backgroundBrush", brush}};
}

// Each row has its own red level, so a mirrored row shows where it came from.
QImage rowPhoto(int w, int h)
{
    // Opaque pixels read the same premultiplied or not, so the levels can be written directly. The
    // max in the loop keeps a photo of one row from dividing by zero.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((y * 255) / std::max(1, h - 1), 90, 160, 255));
    return image;
}

// A fresh worker for each call keeps one test's run from influencing another.
QImage reflect(const QImage& photo, const QVariantMap& parameters, int threads = 2)
{
    FilterReflectionWorker worker;
    return runWorker(worker, threads, photo, parameters);
}

} // namespace

// Qt Test runs the private slots in order and pairs a slot with the one of the same name ending in
// _data, calling the test once per row.
class TestReflection : public QObject {
    Q_OBJECT
private slots:
    // Signal spies keep the signal's arguments as QVariants, so the action type has to be
    // registered before a page test reads one back.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before each test and each data row; the empty value makes the page tests independent of
    // the brush an earlier page stored.
    void init() { CoConfigStore::setValue(BackKey, QString()); }

    void backgroundBrushFillsTheClip();
    void backgroundBrushOpacity();

    void heights_data();
    void heights();
    void fadeStartsAtTheLevel_data();
    void fadeStartsAtTheLevel();
    void reflectionIsTheMirroredPhoto();
    void backgroundShowsThroughTheFade_data();
    void backgroundShowsThroughTheFade();
    void tiltNarrowsThePicture_data();
    void tiltNarrowsThePicture();
    void tiltSameOnAnyBandCount();
    void oddParameters_data();
    void oddParameters();

    void opensOnItsDefaults();
    void storedActions_data();
    void storedActions();
    void brushComesFromAndGoesToTheSetting();
    void applyRecordsAndReplays();
    void clicksDuringARunAreIgnored();
};

void TestReflection::backgroundBrushFillsTheClip()
{
    // The picture starts with a visible leftover colour, so the loop proves two things: columns 2
    // to 5 of rows 3 to 7 take the brush, and everything outside is cleared, not just left alone.
    QImage image(12, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(1, 2, 3, 200));
    paintBackgroundBrush(nullptr, &image, {{"backgroundBrush", solid(Red)}}, QRect(2, 3, 4, 5));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = QRect(2, 3, 4, 5).contains(x, y);
            QCOMPARE(image.pixel(x, y), inside ? Red : qRgba(0, 0, 0, 0));
        }
    }
    // No brush at all still clears the picture.
    image.fill(qRgba(1, 2, 3, 200));
    paintBackgroundBrush(nullptr, &image, {}, QRect());
    QCOMPARE(image.pixel(5, 5), qRgba(0, 0, 0, 0));
}

void TestReflection::backgroundBrushOpacity()
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    // The image is not filled beforehand, so the expected alpha also depends on the old contents
    // being cleared before the brush is blended in. The two corners show that the fill is even up
    // to the edges of the clip.
    paintBackgroundBrush(nullptr, &image, {{"backgroundBrush", solid(Blue, 51)}}, image.rect());
    const QRgb p = image.pixel(4, 4);
    QVERIFY2(std::abs(qAlpha(p) - 51) <= 1, qPrintable(QString::number(qAlpha(p))));
    QCOMPARE(image.pixel(0, 0), p);
    QCOMPARE(image.pixel(7, 7), p);
}

// The added height is the photo's 300 rows times the size, rounded and held between 0 and 300. So
// 0.1 adds 30 rows, 1.5 / 300 gives 1.5 rows and adds 2, and 0.001 gives 0.3 of a row and adds
// none.
void TestReflection::heights_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("height");
    QTest::newRow("half") << 0.5 << 450;
    QTest::newRow("1.0 doubles the height") << 1.0 << 600;
    QTest::newRow("1.5 stops at the photo's height") << 1.5 << 600;
    QTest::newRow("0.1") << 0.1 << 330;
    QTest::newRow("a half row rounds up") << 1.5 / 300 << 302;
    QTest::newRow("too small for a row") << 0.001 << 300;
    QTest::newRow("0") << 0.0 << 300;
    QTest::newRow("negative") << -2.0 << 300;
    QTest::newRow("huge") << 1.0e300 << 600;
}

void TestReflection::heights()
{
    QFETCH(double, size);
    QFETCH(int, height);
    const QImage photo = rowPhoto(400, 300);
    const QImage out = reflect(photo, reflection(size, 1.2, 0, solid(Red)));
    QCOMPARE(out.size(), QSize(400, height));
    // The photo itself stays on top, unchanged.
    QCOMPARE(out.copy(0, 0, 400, 300), photo);
}

// The rows fit a starting opacity of 1.5 - slope / 2 with the slope held to 1 to 2: 1.2 gives 0.9,
// or about 229 of 255, and 2.0 gives 0.5, or about 127. A slope that is not a number falls back to
// the opaque start.
void TestReflection::fadeStartsAtTheLevel_data()
{
    QTest::addColumn<double>("slope");
    QTest::addColumn<int>("alpha");
    QTest::newRow("default 1.2 starts at 0.9") << 1.2 << 229;
    QTest::newRow("2.0 halves it") << 2.0 << 127;
    QTest::newRow("1.0 starts opaque") << 1.0 << 255;
    QTest::newRow("2.5 acts as 2") << 2.5 << 127;
    QTest::newRow("0.5 acts as 1") << 0.5 << 255;
    QTest::newRow("NaN acts as 1") << NaN << 255;
}

void TestReflection::fadeStartsAtTheLevel()
{
    QFETCH(double, slope);
    QFETCH(int, alpha);
    // A plain photo over a transparent brush leaves the fade as the one thing that varies. Half of
    // 300 rows is added, so the reflection covers rows 300 to 449.
    const QImage white = filledPhoto(QSize(400, 300), qRgb(255, 255, 255));
    const QImage out = reflect(white, reflection(0.5, slope, 0));
    QCOMPARE(out.size(), QSize(400, 450));
    const int first = qAlpha(out.pixel(200, 300));
    QVERIFY2(std::abs(first - alpha) <= 3, qPrintable(QString::number(first)));
    // A quarter-sine ramp down to nothing, the same across the width.
    QVERIFY(qAlpha(out.pixel(200, 449)) <= 3);
    // One above the largest alpha, so the first row passes whatever its level; after that the
    // alpha may stay level or fall but not rise.
    int previous = 256;
    for (int y = 300; y < 450; y += 10) {
        const int a = qAlpha(out.pixel(200, y));
        QVERIFY2(a <= previous, qPrintable(QString("row %1: %2 after %3").arg(y).arg(a).arg(previous)));
        QCOMPARE(out.pixel(0, y), out.pixel(200, y));
        previous = a;
    }
    // Halfway down the ramp stands at sin(45 degrees) of the start.
    const int middle = qAlpha(out.pixel(200, 375));
    // Row 375 is 75 rows into the 150. For a slope of 1.2 that is 229 * 0.707, about 162, where a
    // straight ramp would give about 115.
    QVERIFY2(std::abs(middle - alpha * std::sin(M_PI / 4)) <= 4, qPrintable(QString::number(middle)));
}

void TestReflection::reflectionIsTheMirroredPhoto()
{
    const QImage photo = rowPhoto(40, 100);
    const QImage out = reflect(photo, reflection(1.0, 1.0, 0));
    QCOMPARE(out.size(), QSize(40, 200));
    // Row 100 + k must match photo row 99 - k: k = 10 compares row 110 with row 89, whose red is
    // 89 * 255 / 99 = 229. The checks stop at 80 because dividing by a very small alpha in the
    // last rows would magnify rounding beyond the tolerance of 3.
    for (int k : {0, 1, 10, 50, 80}) {
        // The faded rows keep their colour under the growing transparency.
        const QColor shown = QColor::fromRgba(qUnpremultiply(out.pixel(20, 100 + k)));
        const QColor source = QColor::fromRgba(photo.pixel(20, 99 - k));
        QVERIFY2(std::abs(shown.red() - source.red()) <= 3,
                 qPrintable(QString("row %1: %2, not %3").arg(k).arg(shown.red()).arg(source.red())));
        QVERIFY(std::abs(shown.blue() - 160) <= 3);
    }
}

void TestReflection::backgroundShowsThroughTheFade_data()
{
    QTest::addColumn<QString>("brush");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("transparent stays see-through") << transparentBrush() << 0 << QRgb(0);
    QTest::newRow("solid colour shows") << solid(Blue) << 255 << Blue;
    QTest::newRow("the brush's opacity dims it") << solid(Blue, 128) << 128 << Blue;
}

void TestReflection::backgroundShowsThroughTheFade()
{
    QFETCH(QString, brush);
    QFETCH(int, alpha);
    QFETCH(QRgb, colour);
    const QImage photo = filledPhoto(QSize(60, 40), Red);
    // The full size doubles 40 rows to 80. In the last one the fade has almost reached zero, so
    // what is left there is the background.
    const QImage out = reflect(photo, reflection(1.0, 2.0, 0, brush));
    QCOMPARE(out.size(), QSize(60, 80));
    const QRgb last = out.pixel(30, 79);
    QVERIFY2(std::abs(qAlpha(last) - alpha) <= 3, qPrintable(QString::number(qAlpha(last), 16)));
    // The pixels are premultiplied, so their channels equal the brush's colour just when the
    // result is opaque. At opacity 128 a blue of 220 is held as about 110, and the alpha check has
    // to do.
    if (alpha == 255) {
        QVERIFY(std::abs(qBlue(last) - qBlue(colour)) <= 4);
        QVERIFY(std::abs(qRed(last) - qRed(colour)) <= 4);
    }
    // The photo covers the background.
    QCOMPARE(out.pixel(30, 20), Red);
}

// The tilt is a share of a quarter turn, so 0.5 is 45 degrees and the width shrinks by its cosine.
// At 1 or -1 the cosine is zero, yet one column remains. The height stays at 300 + 150 rows
// throughout.
void TestReflection::tiltNarrowsThePicture_data()
{
    QTest::addColumn<double>("tilt");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("background");
    QTest::addColumn<QPoint>("picture");
    // c = cos(pi / 4): the canvas is 282.8 wide and the short edge loses 65.9 at each end.
    QTest::newRow("-0.5 turns the left side away") << -0.5 << QSize(282, 450) << QPoint(0, 10) << QPoint(281, 10);
    QTest::newRow("0.5 turns the right side away") << 0.5 << QSize(282, 450) << QPoint(281, 10) << QPoint(0, 10);
    QTest::newRow("1 leaves a line") << 1.0 << QSize(1, 450) << QPoint(-1, -1) << QPoint(-1, -1);
    QTest::newRow("-1 leaves a line") << -1.0 << QSize(1, 450) << QPoint(-1, -1) << QPoint(-1, -1);
}

void TestReflection::tiltNarrowsThePicture()
{
    QFETCH(double, tilt);
    QFETCH(QSize, size);
    QFETCH(QPoint, background);
    QFETCH(QPoint, picture);
    const QImage photo = filledPhoto(QSize(400, 300), Red);
    const QImage out = reflect(photo, reflection(0.5, 1.2, tilt, solid(Blue)));
    QCOMPARE(out.size(), size);
    // A negative point marks the rows where the picture is a single column and has no separate
    // triangle to sample.
    if (background.x() < 0)
        return;
    // The triangles beside the tilted picture take the background; the tall edge the photo.
    QCOMPARE(out.pixel(background), Blue);
    QCOMPARE(out.pixel(picture), Red);
    // The sloping edge cuts about 33 rows halfway across, so this point lies well inside the
    // photo.
    QCOMPARE(out.pixel(141, 150), Red);
}

void TestReflection::tiltSameOnAnyBandCount()
{
    FilterReflectionWorker worker;
    // Uneven size, slope and tilt together exercise the mirror, the fade and the perspective in
    // one run. The expected height is 60 + 0.7 * 60 = 102.
    const QImage out = runWorkerOnAnyBands(worker, generatedPicture(90, 60, 4), reflection(0.7, 1.4, -0.3, solid(Blue)));
    QVERIFY(!out.isNull());
    QCOMPARE(out.height(), 102);
    QVERIFY(channelsWithinAlpha(out));
}

// A size that is missing, not finite or not numeric adds no rows, unlike the huge but finite size
// in the heights test, which is cut to the full height. A tilt that is not finite counts as flat,
// while a huge finite one still tilts.
void TestReflection::oddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("size");
    QTest::newRow("nothing") << QVariantMap{} << QSize(50, 30);
    QTest::newRow("NaN size") << reflection(NaN, 1.2, 0) << QSize(50, 30);
    QTest::newRow("inf size") << reflection(Inf, 1.2, 0) << QSize(50, 30);
    QTest::newRow("-inf size") << reflection(-Inf, 1.2, 0) << QSize(50, 30);
    QTest::newRow("NaN tilt is no tilt") << reflection(0.5, 1.2, NaN) << QSize(50, 45);
    QTest::newRow("inf tilt is no tilt") << reflection(0.5, 1.2, Inf) << QSize(50, 45);
    QTest::newRow("huge tilt") << reflection(0.5, 1.2, 1.0e300) << QSize(-1, 45);
    QTest::newRow("text everywhere") << QVariantMap{{"refSize", "x"}, {"refSlope", "y"}, {"refPerspective", "z"},
                                                    {"backgroundBrush", 7}} << QSize(50, 30);
    QTest::newRow("broken brush text") << reflection(0.5, 1.2, 0.2, QStringLiteral("type=%zz&&=opacity=-5"))
                                       << QSize(-1, 45);
}

void TestReflection::oddParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    const QImage out = reflect(generatedPicture(50, 30, 2), parameters);
    // A width of -1 means that the tilt decides it, so just the height and a minimum of one column
    // are checked.
    if (size.width() >= 0)
        QCOMPARE(out.size(), size);
    else
        QCOMPARE(out.height(), size.height());
    QVERIFY(out.width() >= 1);
    // Premultiplied pixels may not hold a colour channel larger than their alpha, so bad
    // parameters must not leave such pixels behind.
    QVERIFY(channelsWithinAlpha(out));
}

void TestReflection::opensOnItsDefaults()
{
    PageEditor editor(filledPhoto(QSize(80, 60), Red));
    // Declared after the editor and therefore destroyed before it, while the area the page was
    // created on still exists.
    std::unique_ptr<EditorPropertyReflection> page(qobject_cast<EditorPropertyReflection*>(
        EditorPropertyFactory::create("Reflection", editor.area, editor.area)));
    QVERIFY(page);
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());
    QVERIFY(!page->splitToggle());
    QVERIFY(!page->presetsButton());
    QCOMPARE(page->sizeBox()->minimum(), 10.0);
    QCOMPARE(page->sizeBox()->maximum(), 100.0);
    QCOMPARE(page->levelBox()->minimum(), 100.0);
    QCOMPARE(page->levelBox()->maximum(), 200.0);
    // Percent, so the page offers tilts of -0.5 to 0.5 and stays clear of the angles at which the
    // worker's picture collapses to one column.
    QCOMPARE(page->perspectiveBox()->minimum(), -50.0);
    QCOMPARE(page->perspectiveBox()->maximum(), 50.0);
    QCOMPARE(page->brushButton()->titleLabel()->text(), QStringLiteral("background"));
    // The spy has to exist before the page is activated, since activation leads to the first
    // preview request.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->sizeBox()->value(), 50.0);
    QCOMPARE(page->levelBox()->value(), 120.0);
    QCOMPARE(page->perspectiveBox()->value(), 0.0);
    QTRY_COMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/reflection"));
    for (const char* key : {"refSize", "refSlope", "refPerspective"})
        QCOMPARE(int(sent.value(key).userType()), int(QMetaType::Double));
    QCOMPARE(sent.value("refSize").toDouble(), 0.5);
    QCOMPARE(sent.value("refSlope").toDouble(), 1.2);
    QCOMPARE(sent.value("refPerspective").toDouble(), 0.0);
    QCOMPARE(sent.value("backgroundBrush").toString(), page->brushButton()->brush());
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->previewResultImage().size(), QSize(80, 90));

    // A committed slider change previews after the base's delay.
    page->perspectiveBox()->setValue(-20);
    // Checked straight after the change, before the event loop runs: the request must wait for the
    // delay and not go out at once.
    QCOMPARE(requests.count(), 1);
    QTRY_COMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("refPerspective").toDouble(), -0.2);
    QVERIFY(pageSettled(page.get()));
    // A tilt of -0.2 is 18 degrees, which brings the width of 80 down to about 76.
    QVERIFY(page->previewResultImage().width() < 80);
}

// Stored fractions become percentages held to the boxes' ranges, so a size of 5 shows as 100.
// Values that are not finite end where a 0 would: the lowest size and level, and no tilt, even for
// an infinite slope.
void TestReflection::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("perspective");
    QTest::newRow("in range") << reflection(0.8, 1.5, -0.3, solid(Red)) << 80.0 << 150.0 << -30.0;
    QTest::newRow("beyond the ranges") << reflection(5, 9, 3, solid(Red)) << 100.0 << 200.0 << 50.0;
    QTest::newRow("below the ranges") << reflection(-5, -9, -3, solid(Red)) << 10.0 << 100.0 << -50.0;
    QTest::newRow("not finite") << reflection(NaN, Inf, -Inf, solid(Red)) << 10.0 << 100.0 << 0.0;
}

void TestReflection::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, size);
    QFETCH(double, level);
    QFETCH(double, perspective);
    PageEditor editor(filledPhoto(QSize(40, 30), Blue));
    auto page = openShownPage<EditorPropertyReflection>(editor, "Reflection", ActionProperty("Reflection", stored));
    QVERIFY(page);
    QCOMPARE(page->sizeBox()->value(), size);
    QCOMPARE(page->levelBox()->value(), level);
    QCOMPARE(page->perspectiveBox()->value(), perspective);
    QCOMPARE(page->brushButton()->coBrush().color(), QColor(Red));
    // The spy can be attached after opening because the first request arrives later, through the
    // event loop that the next line runs.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QTRY_COMPARE(requests.count(), 1);
    // The request carries the value shown in the box, not the stored one: a stored size of 5 is
    // sent as 1.0.
    QCOMPARE(sentAt(requests, 0).value("refSize").toDouble(), size / 100);
    QVERIFY(pageSettled(page.get()));
}

void TestReflection::brushComesFromAndGoesToTheSetting()
{
    // Has to be set before the page opens, as that is when the brush is taken from the setting.
    CoConfigStore::setValue(BackKey, solid(Blue));
    PageEditor editor(filledPhoto(QSize(40, 30), Red));
    auto page = openShownPage<EditorPropertyReflection>(editor, "Reflection");
    QCOMPARE(page->brushButton()->coBrush().color(), QColor(Blue));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(CoBrush(sentAt(requests, 0).value("backgroundBrush").toString()).color(), QColor(Blue));
    QVERIFY(pageSettled(page.get()));
    // The faded reflection shows the stored colour.
    const QRgb last = page->previewResultImage().pixel(20, 44);
    QVERIFY(qBlue(last) > 150 && qAlpha(last) == 255);

    // As the picker reports a new fill.
    page->brushButton()->setBrush(solid(qRgb(10, 200, 30)));
    emit page->brushButton()->brushChanged(page->brushButton()->coBrush());
    QTRY_COMPARE(requests.count(), 2);
    QCOMPARE(CoBrush(sentAt(requests, 1).value("backgroundBrush").toString()).color(), QColor(10, 200, 30));
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    QVERIFY(page->previewResultImage().isNull());
    // Compares the parsed colour, so the check does not hang on how the brush text is laid out.
    QCOMPARE(CoBrush(CoConfigStore::stringValue(BackKey)).color(), QColor(10, 200, 30));
}

void TestReflection::applyRecordsAndReplays()
{
    const QImage photo = rowPhoto(60, 40);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyReflection>(
        editor, "Reflection", ActionProperty("Reflection", reflection(0.5, 1.3, 0.2, solid(Blue))));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QTRY_COMPARE(requests.count(), 1);
    QVERIFY(pageSettled(page.get()));
    const QImage preview = page->previewResultImage();
    QCOMPARE(preview.height(), 60);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    // The history holds one entry for the opened photo, so the applied action is the second, at
    // index 1.
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("Reflection"));
    QCOMPARE(editor.area->currentImage(), preview);
    // A macro step of the recorded action draws the same picture.
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
    QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("Reflection")->isPlaceholder());
    history->undo();
    QCOMPARE(editor.area->currentImage().size(), photo.size());
}

void TestReflection::clicksDuringARunAreIgnored()
{
    PageEditor editor(filledPhoto(QSize(40, 30), Red));
    auto page = openShownPage<EditorPropertyReflection>(editor, "Reflection");
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Clicked while the preview's request is on its way: nothing happens.
    int clicks = 0;
    // Runs inside the signal's emission, so the clicks land while the page is processing. The spy
    // was connected first and has already counted the request by then.
    const auto connection = connect(page->processor(), &FilterProcessor::processRequested, page.get(), [&]() {
        ++clicks;
        QVERIFY(page->isProcessing());
        page->applyButton()->click();
        page->cancelButton()->click();
    });
    QTRY_COMPARE(requests.count(), 1);
    // Removed before the real click on Apply below, so that nothing emitted by that run can click
    // the buttons again.
    disconnect(connection);
    QCOMPARE(clicks, 1);
    QVERIFY(pageSettled(page.get()));
    // Still active means that the click on Cancel did nothing, and the single history entry below
    // shows the same for Apply.
    QVERIFY(page->isActive());
    HistoryManager* history = editor.area->historyManager();
    QCOMPARE(history->count(), 1);
    // Once the run is back the click applies.
    QVERIFY(!page->isProcessing());
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    QCOMPARE(editor.area->currentImage().size(), QSize(40, 45));
}

QTEST_MAIN(TestReflection)
#include "tst_reflection.moc"
