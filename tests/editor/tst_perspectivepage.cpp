/*
 * Checks the perspective filter at three levels: the fill laid under an image, the worker's warp
 * for given parameters, and the editor page that sends those parameters. Worker tests go through
 * warp() and lean on output sizes, because tilt, margin, rule and crop all show there. Page tests
 * open the page on a PageEditor, spy on the processor's requests and let the page settle before
 * they read its preview. Both halves pass the brush as text, and the page also keeps it in a
 * setting that init() empties before each run.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/ComposeOverBackgroundBrush.h"
#include "editor/basic/EditorPropertyPerspective.h"
#include "editor/basic/FilterPerspectiveWorker.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString BackKey = QStringLiteral("Editor/Filter.TransformBack");
// qRgb() sets alpha to 255, so these values are the same premultiplied or not and can be compared
// with pixel() directly.
const QRgb Red = qRgb(230, 20, 20);
const QRgb Blue = qRgb(20, 40, 220);
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Gives a plain colour brush in its text form, as the backgroundBrush parameter and the stored
// setting hold it. QColor(QRgb) ignores the alpha of its argument, so the strength of the fill
// comes from opacity alone.
QString solid(QRgb colour, int opacity = 255)
{
    return CoBrush(QColor(colour), QString(), opacity).toString();
}

// Uses a fresh worker per call, so nothing can carry over between two warps that a test compares
// with each other.
QImage warp(const QImage& photo, const QVariantMap& parameters, int threads = 2)
{
    FilterPerspectiveWorker worker;
    return runWorker(worker, threads, photo, parameters);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a test once for each row of
// its _data() partner. The upper group needs no page, the lower group opens one.
class TestPerspectivePage : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. The spies hold signal arguments as QVariants, and sentAt()
    // reads an ActionProperty back from them.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Qt Test calls this before each test and again before each data row.
    // brushComesFromAndGoesToTheSetting() leaves a colour under the key, which a page opened by a
    // later test would otherwise pick up.
    void init() { CoConfigStore::setValue(BackKey, QString()); }

    void composeOverBrush_data();
    void composeOverBrush();

    void untiltedIsTheSourceOverTheBrush();
    void sizes_data();
    void sizes();
    void cropWindowIsPartOfTheWarp_data();
    void cropWindowIsPartOfTheWarp();
    void marginIsSqueezedIn();
    void fullTiltLeavesALine();
    void rotationKeepsTheFrame();
    void sameOnAnyBandCount();
    void oddParameters_data();
    void oddParameters();

    void opensOnItsDefaults();
    void storedActions_data();
    void storedActions();
    void brushComesFromAndGoesToTheSetting();
    void applyRecordsAndReplays();
};

// The column "under" is the pixel expected where the image is clear. QRgb(0) there means that the
// brush added nothing, neither colour nor alpha.
void TestPerspectivePage::composeOverBrush_data()
{
    CoBrush clear;
    clear.setType(CoBrush::Transparent);
    QTest::addColumn<QString>("brush");
    QTest::addColumn<QRgb>("under");
    QTest::newRow("a solid fill shows under the clear part") << solid(Blue) << Blue;
    QTest::newRow("opacity 0 leaves the image") << solid(Blue, 0) << QRgb(0);
    QTest::newRow("a transparent fill stays clear") << clear.toString() << QRgb(0);
}

void TestPerspectivePage::composeOverBrush()
{
    QFETCH(QString, brush);
    QFETCH(QRgb, under);
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only the left half, x 0 to 9, is painted. That makes (5, 5) a covered pixel and (15, 5) a
    // clear one.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, Red);
    const QImage out = composeOverBackgroundBrush(image, {{"backgroundBrush", brush}});
    // Images of different formats never compare equal, so this line checks that the result is
    // premultiplied ARGB; the pixel values are checked below.
    QCOMPARE(out, QImage(out).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QCOMPARE(out.size(), image.size());
    // The picture keeps its own opacity over the fill.
    QCOMPARE(out.pixel(5, 5), Red);
    QCOMPARE(out.pixel(15, 5), under);
}

void TestPerspectivePage::untiltedIsTheSourceOverTheBrush()
{
    const QImage photo = generatedPicture(40, 30, 3);
    // The copy shares its pixels with photo until fill() detaches it, so photo is still unchanged
    // for the second comparison.
    QImage opaque = photo;
    opaque.fill(Red);
    // The red photo covers the whole frame. Blue could only appear if the untilted warp shifted
    // the photo or blended its edges, so equality rules out both.
    QCOMPARE(warp(opaque, {{"size", 0.0}, {"perspectiveX", 0.0}, {"perspectiveY", 0.0}, {"angle", 0},
                           {"backgroundBrush", solid(Blue)}}),
             opaque);
    // Without a brush key nothing is laid under it.
    QCOMPARE(warp(photo, {{"perspectiveX", 0.0}}), photo);
}

// The sizes for a 400 x 300 photo fit a turn of 90 degrees times the tilt. At 0.5 the factor is
// cos 45 = 0.7071, so 400 becomes 282.8 and 300 becomes 212.1, each cut to whole pixels. Without
// p_mode, rule 0 applies.
void TestPerspectivePage::sizes_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("size");
    QTest::newRow("rule 0, horizontal -0.5") << QVariantMap{{"perspectiveX", -0.5}} << QSize(282, 300);
    // The short side runs from 300 * 0.1464 = 43.9 to 256.1. Both ends are cut first, to 43 and
    // 256, which gives 213 rows and not the 212 that cutting the length would give.
    QTest::newRow("rule 0, horizontal -0.5, crop") << QVariantMap{{"perspectiveX", -0.5}, {"crop", true}} << QSize(282, 213);
    QTest::newRow("rule 0, vertical 0.5") << QVariantMap{{"perspectiveY", 0.5}} << QSize(400, 212);
    QTest::newRow("rule 0, vertical 0.5, crop") << QVariantMap{{"perspectiveY", 0.5}, {"crop", true}} << QSize(283, 212);
    // Rule 1 enlarges the frame: 400 + 282 = 682 across and 300 + 2 * 212 = 724 down. Cropping
    // takes the two strips of 212 rows off again and leaves 300.
    QTest::newRow("rule 1, horizontal 0.5") << QVariantMap{{"perspectiveX", 0.5}, {"p_mode", 1}} << QSize(682, 724);
    QTest::newRow("rule 1, horizontal 0.5, crop") << QVariantMap{{"perspectiveX", 0.5}, {"p_mode", 1}, {"crop", true}}
                                                  << QSize(682, 300);
    QTest::newRow("rule 1, horizontal 0.5, crop, keep size")
        << QVariantMap{{"perspectiveX", 0.5}, {"p_mode", 1}, {"crop", true}, {"keepOriginalSize", true}} << QSize(400, 300);
    // For a tilt the key counts only together with crop, and p_mode 2 gives the same frame as rule
    // 1. A turn does heed the key alone, as rotationKeepsTheFrame() shows.
    QTest::newRow("keep size without crop changes nothing")
        << QVariantMap{{"perspectiveX", 0.5}, {"p_mode", 2}, {"keepOriginalSize", true}} << QSize(682, 724);
}

void TestPerspectivePage::sizes()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    const QImage out = warp(filledPhoto(QSize(400, 300), Red), parameters);
    QCOMPARE(out.size(), size);
}

// The windows use the same numbers as sizes_data(), now with their origin. For rule 1 the top is
// 212, the height of the strip that lies above the photo's 300 rows.
void TestPerspectivePage::cropWindowIsPartOfTheWarp_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRect>("window");
    QTest::newRow("rule 0, horizontal -0.5") << QVariantMap{{"perspectiveX", -0.5}} << QRect(0, 43, 282, 213);
    QTest::newRow("rule 0, vertical 0.5") << QVariantMap{{"perspectiveY", 0.5}} << QRect(58, 0, 283, 212);
    QTest::newRow("rule 1, horizontal 0.5") << QVariantMap{{"perspectiveX", 0.5}, {"p_mode", 1}} << QRect(0, 212, 682, 300);
    // A 400 wide window has to choose its place in the 682 wide warp. The positive tilt puts it at
    // the right end, 682 - 400 = 282, and the negative tilt in the next row at 0.
    QTest::newRow("rule 1, horizontal 0.5, keep size")
        << QVariantMap{{"perspectiveX", 0.5}, {"p_mode", 1}, {"keepOriginalSize", true}} << QRect(282, 212, 400, 300);
    QTest::newRow("rule 1, horizontal -0.5, keep size")
        << QVariantMap{{"perspectiveX", -0.5}, {"p_mode", 1}, {"keepOriginalSize", true}} << QRect(0, 212, 400, 300);
    QTest::newRow("rule 1, vertical 0.5, keep size")
        << QVariantMap{{"perspectiveY", 0.5}, {"p_mode", 1}, {"keepOriginalSize", true}} << QRect(282, 212, 400, 300);
}

void TestPerspectivePage::cropWindowIsPartOfTheWarp()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QRect, window);
    const QImage photo = generatedPicture(400, 300, 7);
    QVariantMap cropped = parameters;
    cropped.insert("crop", true);
    const QImage whole = warp(photo, parameters);
    const QImage out = warp(photo, cropped);
    QCOMPARE(out.size(), window.size());
    // The window is that part of the uncropped warp (both start at the same origin).
    QCOMPARE(out, whole.copy(window));
}

void TestPerspectivePage::marginIsSqueezedIn()
{
    const QImage photo = filledPhoto(QSize(400, 300), Red);
    // 30 rows of margin, 15 on each side; with no tilt the padded image comes back.
    const QImage padded = warp(photo, {{"size", 0.1}});
    QCOMPARE(padded.size(), QSize(430, 330));
    QCOMPARE(padded.pixel(5, 5), qRgba(0, 0, 0, 0));
    // The margin of 15 ends here: (15, 15) is the first pixel of the photo itself, while (5, 5)
    // lies in the clear border.
    QCOMPARE(padded.pixel(15, 15), Red);
    // The quadrilateral still uses 400 x 300: the margin is squeezed into it.
    const QImage out = warp(photo, {{"size", 0.1}, {"perspectiveX", -0.5}});
    QCOMPARE(out.size(), QSize(282, 300));
    // A negative horizontal tilt uncovers the left corner, as the brush test below relies on. A
    // clear pixel at the top of the right edge therefore comes from the margin and not from the
    // tilt.
    QCOMPARE(qAlpha(out.pixel(281, 2)), 0);
    QCOMPARE(out.pixel(141, 150), Red);
    // Margins beyond the photo's height stop there.
    QCOMPARE(warp(photo, {{"size", 1.0e300}}).size(), QSize(700, 600));
    // A negative size counts as no margin and never trims the photo. The upper limit is one photo
    // height, 300 in total on each axis, hence 700 x 600 above.
    QCOMPARE(warp(photo, {{"size", -3.0}}).size(), QSize(400, 300));
}

void TestPerspectivePage::fullTiltLeavesALine()
{
    const QImage photo = filledPhoto(QSize(100, 80), Red);
    // At full tilt the factor is cos 90 = 0, but the frame keeps at least one pixel across, so an
    // uncropped warp still returns an image.
    QCOMPARE(warp(photo, {{"perspectiveX", 1.0}}).size(), QSize(1, 80));
    QCOMPARE(warp(photo, {{"perspectiveY", -1.0}}).size(), QSize(100, 1));
    // Coinciding inner coordinates leave an empty window.
    QVERIFY(warp(photo, {{"perspectiveX", 1.0}, {"crop", true}}).isNull());
}

void TestPerspectivePage::rotationKeepsTheFrame()
{
    const QImage photo = filledPhoto(QSize(200, 100), Red);
    const QImage turned = warp(photo, {{"angle", 30.0}});
    // About the top-left corner, in the turned bounding box.
    QVERIFY(turned.width() > 200 && turned.height() > 100);
    // Blue is laid under the whole frame, so red at the centre can only come from the photo.
    const QImage kept = warp(photo, {{"angle", 30.0}, {"keepOriginalSize", true}, {"backgroundBrush", solid(Blue)}});
    QCOMPARE(kept.size(), photo.size());
    QCOMPARE(kept.pixel(100, 50), Red);
}

void TestPerspectivePage::sameOnAnyBandCount()
{
    FilterPerspectiveWorker worker;
    const QImage out = runWorkerOnAnyBands(worker, generatedPicture(90, 60, 4),
                                           {{"perspectiveX", 0.3}, {"perspectiveY", -0.2}, {"backgroundBrush", solid(Blue)}});
    QVERIFY(!out.isNull());
    // In a premultiplied image no colour channel may exceed alpha. Blending along the slanted
    // edges is where rounding could break that.
    QVERIFY(channelsWithinAlpha(out));
}

// A size of (-1, -1) is invalid on purpose: oddParameters() then skips the size comparison, and
// the row only asks that the run ends with valid pixels.
void TestPerspectivePage::oddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("size");
    QTest::newRow("nothing") << QVariantMap{} << QSize(50, 30);
    QTest::newRow("NaN tilts read 0") << QVariantMap{{"perspectiveX", NaN}, {"perspectiveY", NaN}, {"angle", NaN}} << QSize(50, 30);
    QTest::newRow("infinite tilts read 0") << QVariantMap{{"perspectiveX", Inf}, {"perspectiveY", -Inf}, {"angle", Inf}} << QSize(50, 30);
    QTest::newRow("NaN margin") << QVariantMap{{"size", NaN}} << QSize(50, 30);
    QTest::newRow("huge tilt") << QVariantMap{{"perspectiveX", 1.0e300}, {"p_mode", 1}, {"crop", true}} << QSize(-1, -1);
    QTest::newRow("huge angle") << QVariantMap{{"angle", 1.0e300}, {"keepOriginalSize", true}} << QSize(-1, -1);
    QTest::newRow("text everywhere") << QVariantMap{{"perspectiveX", "x"}, {"p_mode", "y"}, {"crop", "z"}, {"backgroundBrush", 7}}
                                     << QSize(50, 30);
    QTest::newRow("broken brush text") << QVariantMap{{"perspectiveY", 0.2}, {"backgroundBrush", "type=%zz&&=opacity=-5"}}
                                       << QSize(-1, -1);
}

void TestPerspectivePage::oddParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    const QImage out = warp(generatedPicture(50, 30, 2), parameters);
    if (size.isValid())
        QCOMPARE(out.size(), size);
    QVERIFY(channelsWithinAlpha(out));
}

void TestPerspectivePage::opensOnItsDefaults()
{
    PageEditor editor(filledPhoto(QSize(80, 60), Red));
    // If the factory made a page of another type, the cast gives null and the QVERIFY below ends
    // the test before the pointer is used.
    std::unique_ptr<EditorPropertyPerspective> page(qobject_cast<EditorPropertyPerspective*>(
        EditorPropertyFactory::create("Perspective", editor.area, editor.area)));
    QVERIFY(page);
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());
    QVERIFY(!page->splitToggle());
    QVERIFY(!page->presetsButton());
    // The boxes count in hundredths of a tilt, so the page reaches -0.5 to 0.5 although the worker
    // accepts tilts up to 1 either way.
    for (CoSliderBox* box : {page->verticalBox(), page->horizontalBox()}) {
        QCOMPARE(box->minimum(), -50.0);
        QCOMPARE(box->maximum(), 50.0);
    }
    QStringList icons;
    for (CoIconButton* button : page->contentFrame()->findChildren<CoIconButton*>()) {
        if (button->property("_style").toString() == QLatin1String("minIcon"))
            icons << button->iconName();
    }
    icons.sort();
    QCOMPARE(icons, QStringList({"editor_lc_horizontal_01", "editor_lc_horizontal_02", "editor_lc_vertical_01",
                                 "editor_lc_vertical_02"}));
    // The spy must exist before activate(), since the exact counts 1, 2 and 3 below include the
    // request sent on opening.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(page->verticalBox()->value(), 0.0);
    QCOMPARE(page->horizontalBox()->value(), 0.0);
    QVERIFY(!page->applyButton()->isEnabled());
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/perspective"));
    for (const char* key : {"size", "perspectiveX", "perspectiveY"})
        QCOMPARE(int(sent.value(key).userType()), int(QMetaType::Double));
    QCOMPARE(int(sent.value("angle").userType()), int(QMetaType::Int));
    // The page leaves these keys out, so the worker falls back to rule 0 without cropping.
    QVERIFY(!sent.contains("p_mode") && !sent.contains("crop") && !sent.contains("keepOriginalSize"));
    QCOMPARE(sent.value("backgroundBrush").toString(), page->brushButton()->brush());
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->previewResultImage().size(), QSize(80, 60));

    // 20 becomes a tilt of 0.2, which is 18 degrees: 60 * 0.951 = 57 rows, so the preview must be
    // lower than the photo.
    page->verticalBox()->setValue(20);
    QTRY_COMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("perspectiveY").toDouble(), 0.2);
    QVERIFY(page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
    QVERIFY(page->previewResultImage().height() < 60);
    // Returning to 0 still sends a request, so that the preview follows, but leaves nothing to
    // apply.
    page->verticalBox()->setValue(0);
    QTRY_COMPARE(requests.count(), 3);
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
}

// The vertical box shows perspectiveY and the horizontal one perspectiveX, each times 100 and held
// to -50 to 50. A stored 5 would be 500 and shows 50, while NaN and infinity show 0.
void TestPerspectivePage::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<double>("horizontal");
    QTest::newRow("in range") << QVariantMap{{"perspectiveX", 0.3}, {"perspectiveY", -0.1}, {"backgroundBrush", solid(Red)}}
                              << -10.0 << 30.0;
    QTest::newRow("beyond the ranges") << QVariantMap{{"perspectiveX", 5}, {"perspectiveY", -5}, {"backgroundBrush", solid(Red)}}
                                       << -50.0 << 50.0;
    QTest::newRow("not finite") << QVariantMap{{"perspectiveX", NaN}, {"perspectiveY", Inf}, {"backgroundBrush", solid(Red)}}
                                << 0.0 << 0.0;
}

void TestPerspectivePage::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, vertical);
    QFETCH(double, horizontal);
    PageEditor editor(filledPhoto(QSize(40, 30), Blue));
    auto page = openShownPage<EditorPropertyPerspective>(editor, "Perspective", ActionProperty("Perspective", stored));
    QVERIFY(page);
    QCOMPARE(page->verticalBox()->value(), vertical);
    QCOMPARE(page->horizontalBox()->value(), horizontal);
    QCOMPARE(page->brushButton()->coBrush().color(), QColor(Red));
    // A stored brush alone does not enable the button: in the "not finite" row both tilts read 0
    // and red is still set.
    QCOMPARE(page->applyButton()->isEnabled(), vertical != 0 || horizontal != 0);
    // The spy is attached after the page has opened, so the test counts on the first request
    // leaving later, while QTRY_COMPARE runs the event loop.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("perspectiveX").toDouble(), horizontal / 100);
    QVERIFY(pageSettled(page.get()));
}

void TestPerspectivePage::brushComesFromAndGoesToTheSetting()
{
    CoConfigStore::setValue(BackKey, solid(Blue));
    PageEditor editor(filledPhoto(QSize(40, 30), Red));
    auto page = openShownPage<EditorPropertyPerspective>(editor, "Perspective");
    QCOMPARE(page->brushButton()->coBrush().color(), QColor(Blue));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->horizontalBox()->setValue(-40);
    // The opening request and the one for the moved box may arrive merged or apart, so only a
    // lower bound is tested.
    QTRY_VERIFY(requests.count() >= 1);
    QVERIFY(pageSettled(page.get()));
    // The corner the tilt uncovers takes the stored colour.
    QTRY_VERIFY(!page->previewResultImage().isNull());
    const QRgb corner = page->previewResultImage().pixel(0, 0);
    // The photo's own blue is 20 and the fill's is 220. A value over 150 proves the fill and
    // leaves room for some blending at the corner.
    QVERIFY2(qBlue(corner) > 150 && qAlpha(corner) == 255, qPrintable(QString::number(corner, 16)));

    page->brushButton()->setBrush(solid(qRgb(10, 200, 30)));
    // Emitted by hand to take the place of a pick by the user, so the page hears of the new brush
    // either way.
    emit page->brushButton()->brushChanged(page->brushButton()->coBrush());
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    QVERIFY(page->previewResultImage().isNull());
    // Read only after deactivate(), by which time the new brush must be in the setting.
    QCOMPARE(CoBrush(CoConfigStore::stringValue(BackKey)).color(), QColor(10, 200, 30));
}

void TestPerspectivePage::applyRecordsAndReplays()
{
    const QImage photo = generatedPicture(60, 40, 5);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyPerspective>(
        editor, "Perspective", ActionProperty("Perspective", {{"perspectiveX", 0.25}, {"backgroundBrush", solid(Blue)}}));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QTRY_COMPARE(requests.count(), 1);
    QVERIFY(pageSettled(page.get()));
    const QImage preview = page->previewResultImage();
    // A tilt of 0.25 is 22.5 degrees: 60 * 0.924 = 55.4, so a preview narrower than 60 shows that
    // the stored tilt was in use.
    QVERIFY(preview.width() < 60);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history starts with one entry for the opened photo, so applying makes two and the new
    // action stands at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("Perspective"));
    QCOMPARE(editor.area->currentImage(), preview);
    // The recorded parameters must be complete: run on the untouched photo without the page, they
    // have to give the preview again, pixel for pixel.
    QCOMPARE(replayThroughMacroTable(recorded, photo), preview);
    QVERIFY(!MACRO::MacroFilterContainer::instance()->workers()->worker("Perspective")->isPlaceholder());
}

// The page tests show widgets and so need the application object that this macro creates. The moc
// include is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPerspectivePage)
#include "tst_perspectivepage.moc"
