/*
 * Checks the wrap-around offset in two places: the worker that shifts an image, and the property
 * page that drives it in an editor. Worker tests compare its output with a plain per-pixel shift
 * of a synthetic photo. Page tests open the page on a fresh editor, move sliders or load stored
 * parameters, wait until the background preview matches the controls, and then read the result,
 * the buttons and the history. Reading the preview sooner could catch a picture of older settings,
 * so that wait sits between a control change and the checks on its picture.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/distort/EditorPropertyOffset.h"
#include "editor/distort/FilterOffsetWorker.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QtTest>

#include <limits>

namespace {

// Every pixel names its own place, so a shifted photo shows where each part went.
QImage placePhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // At the sizes used in these tests x and y stay below 256, so red is x and green is y and no
    // two pixels are alike. Full alpha means the premultiplied format leaves these values
    // unchanged.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 255, y & 255, (x >> 8) * 16 + 100, 255));
    return image;
}

// What a wrap-around shift by (dx, dy) must give.
QImage shifted(const QImage& source, int dx, int dy)
{
    const int w = source.width(), h = source.height();
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    // The remainder of a negative number is negative or zero in C++, so w is added and the
    // remainder taken again. With w = 200 and dx = 100, column 0 gives -100, then 100, and reads
    // source column 100. Shifts beyond a full width work too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y, source.pixel((((x - dx) % w) + w) % w, (((y - dy) % h) + h) % h));
    return out;
}

// Converts the worker's output to the format of placePhoto, because comparing two QImages also
// compares their pixel formats.
QImage runOffset(const QImage& source, const QVariantMap& parameters)
{
    FilterOffsetWorker worker;
    return worker.process(source, parameters, 0, 100).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Gives null when the box has no page of this class under the name, so callers verify the pointer
// first. An empty stored map opens the page as a new edit with a default ActionProperty; a filled
// one opens it as an existing action.
EditorPropertyOffset* openPage(PageEditor& editor, const QVariantMap& stored = QVariantMap())
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyOffset*>(box->page(QStringLiteral("Offset")));
    if (page) {
        editor.host.show();
        box->showPropertyWidget(QStringLiteral("Offset"),
                                stored.isEmpty() ? ActionProperty() : ActionProperty(QStringLiteral("Offset"), stored));
    }
    return page;
}

// The last preview is of what the controls show now, and nothing is pending.
bool caughtUp(EditorPropertyOffset* page)
{
    // Polled by the waiting macros. A missing result, a page still processing or a run in flight
    // all mean that the picture may yet change.
    if (page->resultImage().isNull() || page->isProcessing() || page->runsInFlight() != 0)
        return false;
    // Idle is not enough: just after a slider moves, no run may have started and the old preview
    // is still there. Comparing each parameter the controls would build with the last property
    // used rules that moment out.
    const QVariantMap shown = page->buildActionProperty(false).parameters();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (page->lastProperty().value(it.key()) != it.value())
            return false;
    }
    return true;
}

} // namespace

// Each page test builds its own PageEditor, so no slider position or history entry carries over
// from one test to the next.
class TestOffsetPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The resource path and language base are set
    // before the language is loaded.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }

    // Each row gives the stored parameters and the whole-pixel shift expected from them; positive
    // dx moves right and positive dy moves down.
    void workerShiftsWithWrapAround_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("X 50 % of 200 moves the halves (dx 100)")
                << QSize(200, 60) << QVariantMap{{"offsetPercent", true}, {"X", 50.0}, {"Y", 0.0}} << 100 << 0;
        // Y is left out here, and a missing axis must count as 0.
        QTest::newRow("X -50 % gives dx -100")
                << QSize(200, 60) << QVariantMap{{"offsetPercent", true}, {"X", -50.0}} << -100 << 0;
        QTest::newRow("X 25 % of 101 rounds 25.25 to 25")
                << QSize(101, 40) << QVariantMap{{"offsetPercent", true}, {"X", 25.0}} << 25 << 0;
        QTest::newRow("Y -10 % of 60 moves up by 6")
                << QSize(50, 60) << QVariantMap{{"offsetPercent", true}, {"Y", -10.0}} << 0 << -6;
        // Without offsetPercent the values are taken as pixels.
        QTest::newRow("pixels move right and down") << QSize(80, 50) << QVariantMap{{"X", 7.0}, {"Y", 3.0}} << 7 << 3;
        // Both axes are cut: X 500 to (81 + 1) / 2 = 41, and Y 40 to (50 + 1) / 2 = 25 in integer
        // division.
        QTest::newRow("a pixel X past half the width is cut to (w + 1) / 2")
                << QSize(81, 50) << QVariantMap{{"X", 500.0}, {"Y", 40.0}} << 41 << 25;
        // The limit applies to the positive side alone. On a width of 80, -130 wraps to the same
        // picture as 30 to the right.
        QTest::newRow("negative pixels are used as they are")
                << QSize(80, 50) << QVariantMap{{"X", -130.0}, {"Y", -1.0}} << -130 << -1;
        // Halves round upward, not away from zero: 2.5 becomes 3 but -2.5 becomes -2.
        QTest::newRow("stored fractions round") << QSize(80, 50) << QVariantMap{{"X", 2.5}, {"Y", -2.5}} << 3 << -2;
        QTest::newRow("a huge stored percent turns whole rounds; 13 % of 50 rounds 6.5 up")
                << QSize(80, 50) << QVariantMap{{"offsetPercent", true}, {"X", 1e300}, {"Y", 13.0}} << 0 << 7;
        // The expected shift is that of -1e9 pixels, which leaves -64 on a width of 83. On a width
        // of 80 the remainder would be 0, and the row could not tell a wrapped shift from none.
        QTest::newRow("a huge negative pixel shift wraps")
                << QSize(83, 50) << QVariantMap{{"X", -1e300}} << int(-qint64(1e9) % 83) << 0;
        // The bad X must not spoil the other axis, so Y still moves by 4.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("not a number does not move")
                << QSize(80, 50) << QVariantMap{{"X", nan}, {"Y", 4.0}} << 0 << 4;
    }

    void workerShiftsWithWrapAround()
    {
        QFETCH(QSize, size);
        QFETCH(QVariantMap, parameters);
        QFETCH(int, dx);
        QFETCH(int, dy);
        const QImage photo = placePhoto(size.width(), size.height());
        const QImage out = runOffset(photo, parameters);
        QCOMPARE(out.size(), size);
        QCOMPARE(out, shifted(photo, dx, dy));
    }

    void nothingToDoReturnsThePhoto_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("nothing stored") << QVariantMap();
        QTest::newRow("zero in pixels") << QVariantMap{{"X", 0.0}, {"Y", 0.0}};
        // Nonzero percents can still round to no shift: on the 30 x 20 photo they come to 0.06 and
        // -0.08 pixels.
        QTest::newRow("zero in percent") << QVariantMap{{"offsetPercent", true}, {"X", 0.2}, {"Y", -0.4}};
    }

    void nothingToDoReturnsThePhoto()
    {
        QFETCH(QVariantMap, parameters);
        const QImage photo = placePhoto(30, 20);
        FilterOffsetWorker worker;
        // Compared without conversion, so the pixel format must come back unchanged as well.
        QCOMPARE(worker.process(photo, parameters, 0, 100), photo);
        // A null image stays null even when a shift is asked for.
        QVERIFY(worker.process(QImage(), {{"X", 5}}, 0, 100).isNull());
    }

    void transparentPixelsStayTransparent()
    {
        QImage photo = placePhoto(40, 30);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                photo.setPixel(x, y, 0);
        // No colour channel exceeds the alpha of 40, as a premultiplied pixel requires. The pixel
        // must arrive at (12 + 15, 12 + 5) with its four channels intact.
        photo.setPixel(12, 12, qRgba(20, 10, 5, 40));
        const QImage out = runOffset(photo, {{"X", 15.0}, {"Y", 5.0}});
        // The cleared 10 x 10 block lands on columns 15 to 24 and rows 5 to 14; this and the next
        // check look at its opposite corners.
        QCOMPARE(out.pixel(15, 5), 0u);
        QCOMPARE(out.pixel(24, 14), 0u);
        QCOMPARE(out.pixel(27, 17), qRgba(20, 10, 5, 40));
        QCOMPARE(out, shifted(photo, 15, 5));
    }

    void rangesFollowThePhoto_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("xLimit");
        QTest::addColumn<int>("yLimit");
        QTest::newRow("200 x 100") << QSize(200, 100) << 100 << 50;
        // The limit is (side + 1) / 2 in integer division: 101 gives 51 and 33 gives 17.
        QTest::newRow("odd sides round up") << QSize(101, 33) << 51 << 17;
    }

    void rangesFollowThePhoto()
    {
        QFETCH(QSize, size);
        QFETCH(int, xLimit);
        QFETCH(int, yLimit);
        PageEditor editor(placePhoto(size.width(), size.height()));
        EditorPropertyOffset* page = openPage(editor);
        QVERIFY(page);
        QCOMPARE(page->xPixelSlider()->minimum(), -double(xLimit));
        QCOMPARE(page->xPixelSlider()->maximum(), double(xLimit));
        QCOMPARE(page->yPixelSlider()->minimum(), -double(yLimit));
        QCOMPARE(page->yPixelSlider()->maximum(), double(yLimit));
        // The percent range stays at -50 to 50 whatever the size of the photo.
        QCOMPARE(page->xPercentSlider()->minimum(), -50.0);
        QCOMPARE(page->yPercentSlider()->maximum(), 50.0);
        // A new edit starts in percent, at 0, with the percent pair shown.
        QVERIFY(page->unitSwitch()->isChecked());
        QCOMPARE(page->xPercentSlider()->value(), 0.0);
        QVERIFY(page->xPercentSlider()->isVisibleTo(page));
        QVERIFY(!page->xPixelSlider()->isVisibleTo(page));
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // With a shift of 0 the preview must equal the current image.
        QCOMPARE(page->resultImage(), editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void unitSwitchShowsTheOtherPair()
    {
        PageEditor editor(placePhoto(200, 100));
        EditorPropertyOffset* page = openPage(editor);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        page->unitSwitch()->click();
        QVERIFY(page->xPixelSlider()->isVisibleTo(page));
        QVERIFY(page->yPixelSlider()->isVisibleTo(page));
        QVERIFY(!page->xPercentSlider()->isVisibleTo(page));
        page->xPixelSlider()->setValue(-30);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.value("offsetPercent").toBool(), false);
        QCOMPARE(int(built.value("X").userType()), int(QMetaType::Double));
        QCOMPARE(built.value("X").toDouble(), -30.0);
        QCOMPARE(page->resultImage(), shifted(placePhoto(200, 100), -30, 0));
    }

    void applyNeedsAShift()
    {
        PageEditor editor(placePhoto(200, 100));
        EditorPropertyOffset* page = openPage(editor);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The wait above comes first, so the button is read in its settled state, with a finished
        // preview of no shift.
        QVERIFY(!page->applyButton()->isEnabled());
        page->yPercentSlider()->setValue(20);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QVERIFY(page->applyButton()->isEnabled());
        QCOMPARE(page->resultImage(), shifted(placePhoto(200, 100), 0, 20));
        page->yPercentSlider()->setValue(0);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        QVERIFY(!page->applyButton()->isEnabled());

        // Editing an earlier step, applying "no shift" is a change too.
        PageEditor keeping(placePhoto(200, 100));
        // Set before the page opens, since the button is checked straight after opening, with both
        // sliders still at 0.
        keeping.area->historyManager()->setKeepRedoHistory(true);
        EditorPropertyOffset* again = openPage(keeping);
        QVERIFY(again->applyButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(again), 20000);
    }

    void storedActionReopens_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("pixels") << QVariantMap{{"offsetPercent", false}, {"X", 30.0}, {"Y", -10.0}} << false << 30.0
                                << -10.0;
        QTest::newRow("percent") << QVariantMap{{"offsetPercent", true}, {"X", -25.0}, {"Y", 40.0}} << true << -25.0
                                 << 40.0;
        // On the 200 x 100 photo the pixel sliders end at 100 and 50, so 1e12 becomes 100 and -400
        // becomes -50.
        QTest::newRow("out of range values stop at the ends")
                << QVariantMap{{"offsetPercent", false}, {"X", 1e12}, {"Y", -400.0}} << false << 100.0 << -50.0;
        // Text that is no number is treated like NaN: both open the slider at 0.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("not a number reads 0") << QVariantMap{{"offsetPercent", true}, {"X", nan}, {"Y", "x"}} << true
                                              << 0.0 << 0.0;
    }

    void storedActionReopens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, percent);
        QFETCH(double, x);
        QFETCH(double, y);
        PageEditor editor(placePhoto(200, 100));
        EditorPropertyOffset* page = openPage(editor, stored);
        QVERIFY(page);
        QCOMPARE(page->unitSwitch()->isChecked(), percent);
        QCOMPARE((percent ? page->xPercentSlider() : page->xPixelSlider())->value(), x);
        QCOMPARE((percent ? page->yPercentSlider() : page->yPixelSlider())->value(), y);
        QVERIFY((percent ? page->xPercentSlider() : page->xPixelSlider())->isVisibleTo(page));
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // The expected picture uses the parameters the page builds now, not the stored ones, so it
        // follows values that were cut to the slider range.
        QCOMPARE(page->resultImage(), runOffset(placePhoto(200, 100), page->buildActionProperty(false).parameters()));
    }

    void applyRecordsTheShiftAndReplays()
    {
        const QImage photo = placePhoto(200, 100);
        PageEditor editor(photo);
        EditorPropertyOffset* page = openPage(editor);
        QVERIFY(page);
        page->xPercentSlider()->setValue(50);
        page->yPercentSlider()->setValue(-10);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // Kept before applying, to compare with the applied image and the replay. 50 % of 200 is
        // 100 and -10 % of 100 is -10.
        const QImage result = page->resultImage();
        QCOMPARE(result, shifted(photo, 100, -10));
        HistoryManager* history = editor.area->historyManager();
        const int entries = history->count();
        page->applyButton()->click();
        // The new entry may arrive some time after the click, so the count is polled; the image
        // and the recorded action are read once it is there.
        QTRY_COMPARE_WITH_TIMEOUT(history->count(), entries + 1, 20000);
        QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), result);
        const ActionProperty recorded = history->actionList(false).last();
        QCOMPARE(recorded.name(), QStringLiteral("Offset"));
        QCOMPARE(recorded.value("offsetPercent").toBool(), true);
        QCOMPARE(recorded.value("X").toDouble(), 50.0);
        QCOMPARE(recorded.value("Y").toDouble(), -10.0);
        // A macro step of the recorded action draws the same picture.
        QCOMPARE(replayThroughMacroTable(recorded, photo), result);
    }

    void cancelLeavesThePhoto()
    {
        const QImage photo = placePhoto(200, 100);
        PageEditor editor(photo);
        EditorPropertyOffset* page = openPage(editor);
        QVERIFY(page);
        page->xPercentSlider()->setValue(10);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp(page), 20000);
        // Counted after the shifted preview is ready, so the test shows that neither previewing
        // nor cancelling changes the image or, from here on, the history length.
        const int entries = editor.area->historyManager()->count();
        page->cancelButton()->click();
        QVERIFY(!page->isActive());
        QCOMPARE(editor.area->historyManager()->count(), entries);
        QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
    }
};

// Supplies main, which creates the application object and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOffsetPage)
#include "tst_offsetpage.moc"
