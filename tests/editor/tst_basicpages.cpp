/*
 * Tests two editor pages, white balance and sharpen, by driving their controls and the photo view
 * as a user would, then comparing the preview with what the filter worker gives for the same
 * parameters. The tests build a PageEditor on a synthetic photo, open a page through
 * EditorPropertyFactory and count processRequested signals to see when a run is asked for. Runs
 * finish later, so results are awaited through runsInFlight before images are compared. The
 * program also has a second role: main passes on runChild, which plays one white balance session
 * on a real display, saves a screenshot and reports through its exit code.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/basic/EditorPropertySharpen.h"
#include "editor/basic/EditorPropertyWhiteBalance.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/filter/FilterSharpenWorker.h"
#include "editor/filter/FilterWhiteBalanceWorker.h"
#include "editor/filter/WhiteBalanceEngine.h"
#include "editor/shell/pages/EditorPropertyFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A photo with a different colour in each quarter.
QImage quarters(int w, int h)
{
    // The halves come from integer division, so at 160 x 100 the pixel (20, 20) is in the top-left
    // quarter and reads (200, 120, 60). The pixels are opaque, so the premultiplied values equal
    // the plain ones and tests can compare photo.pixel() directly with a picked colour.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? (y < h / 2 ? qRgb(200, 120, 60) : qRgb(90, 140, 210))
                                           : (y < h / 2 ? qRgb(128, 128, 128) : qRgb(30, 200, 40)));
    return image;
}

// Creates the page without showing or activating it, so a test can hand it a stored action or
// attach a signal spy before the first run. The result is null when the factory's object is not a
// Page. Declare the editor before the page, so that the page is destroyed first and does not
// outlive the area it was given.
template <class Page>
std::unique_ptr<Page> openPage(PageEditor& editor, const QString& action)
{
    std::unique_ptr<Page> page(qobject_cast<Page*>(EditorPropertyFactory::create(action, editor.area, editor.area)));
    return page;
}

// The test that starts the child and main, which recognises it, must use this same text.
const char* const ChildSwitch = "--under-xvfb";

// The page on a photo of four colours under a real X server: the mouse over the top-left
// quarter shows the magnifier, a click picks there and the view shows the balanced preview.
int runChild(const QString& output)
{
    // Each step that fails has its own exit code: 3 window not exposed, 4 no magnifier, 5 no
    // balanced preview, 6 wrong cursor, 8 magnifier gone after the second move, 7 preview not seen
    // on screen, 1 image not saved. 0 means the shot was written. The resources and theme are set
    // before any widget is built.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    selectTheme("basic");
    const QImage photo = quarters(300, 200);
    PageEditor editor(photo);
    editor.host.show();
    std::unique_ptr<EditorPropertyWhiteBalance> page(
        qobject_cast<EditorPropertyWhiteBalance*>(EditorPropertyFactory::create("WhiteBalance", editor.area, editor.area)));
    page->show();
    page->activate();
    page->setGeometry(600, 0, 300, 300);
    if (!QTest::qWaitForWindowExposed(&editor.host))
        return 3;
    QWidget* viewport = editor.area->view()->viewport();
    const QPoint spot = viewPointOf(editor.area, 40, 30);
    // The display's own pointer is moved in global coordinates, while the test event takes
    // viewport coordinates, hence the mapping.
    QCursor::setPos(viewport->mapToGlobal(spot));
    QTest::mouseMove(viewport, spot);
    CoColorMagnifier* magnifier = page->colorMagnifier();
    if (!QTest::qWaitFor([&]() { return magnifier->isVisible(); }, 10000))
        return 4;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, spot);
    // Both conditions are needed. Before the pick takes effect the page is idle too, but its
    // preview still equals the photo.
    if (!QTest::qWaitFor([&]() { return page->runsInFlight() == 0 && page->previewResultImage() != photo; }, 10000))
        return 5;
    if (viewport->cursor().shape() != Qt::CrossCursor)
        return 6;
    // The magnifier goes on following the mouse over the balanced preview.
    const QPoint next = spot + QPoint(2, 1);
    QCursor::setPos(viewport->mapToGlobal(next));
    QTest::mouseMove(viewport, next);
    if (!QTest::qWaitFor([&]() { return magnifier->isVisible(); }, 10000))
        return 8;
    // The rectangle is in screen coordinates and is taken after the last move, since the magnifier
    // follows the mouse. The colour at (40, 30) still holds after that small move, because the
    // whole top-left 150 x 100 quarter has one colour.
    const QRect cell(magnifier->mapToGlobal(QPoint(0, 0)), magnifier->size());
    const QColor picked(photo.pixel(40, 30));
    TestSupport::writeCellNote(output, cell, picked);
    // The balanced preview is drawn in the view, a little away from the magnifier.
    const QRgb balanced = page->previewResultImage().pixel(200, 150);
    // The area starts at image point (190, 140) and the reference colour comes from (200, 150).
    // Both lie in the single-coloured bottom-right quarter, which starts at (150, 100). The area
    // has 100 pixels, so the limit of 50 asks for more than half of them.
    const QRect previewArea(viewport->mapToGlobal(viewPointOf(editor.area, 190, 140)), QSize(10, 10));
    // A shot is good when over a quarter of the magnifier shows the picked colour and over half of
    // the preview area shows the balanced one, each within a tolerance of 2.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, cell, picked, 2) > cell.width() * cell.height() / 4 &&
               TestSupport::pixelsNear(image, previewArea, QColor(balanced), 2) > 50;
    });
    // The preview is counted again on the returned shot, so one that lacks it ends with 7 instead
    // of being saved.
    if (TestSupport::pixelsNear(shot, previewArea, QColor(balanced), 2) <= 50)
        return 7;
    return shot.save(output, "PNG") ? 0 : 1;
}

// Accepts an image that exists and passes channelsWithinAlpha. In premultiplied pixels no colour
// channel may exceed alpha, so a larger one means broken output.
bool finite(const QImage& image)
{
    return !image.isNull() && channelsWithinAlpha(image);
}

} // namespace

// Qt Test runs the private slots as tests, and calls a slot ending in _data first to fill the
// table of rows for the test of the same name.
class TestBasicPages : public QObject {
    Q_OBJECT
private slots:
    void whiteBalanceGain_data();
    void whiteBalanceGain();
    void whiteBalanceToeGain_data();
    void whiteBalanceToeGain();
    void whiteBalanceOpensAsAPicker();
    void whiteBalancePicksAndApplies();
    void whiteBalanceSubmitsNothingWithoutAPick();
    void whiteBalanceResetUnderKeepRedo();
    void whiteBalanceStoredColourZeroShowsTheSource();
    void whiteBalanceMagnifierFollowsTheMouse();

    void sharpenDefaultsFollowTheImage();
    void sharpenLevelMatch_data();
    void sharpenLevelMatch();
    void sharpenPresetMenuChecksAndRuns();
    void sharpenLoadsAStoredAction();

    void whiteBalanceScreenshot();

private:
    QTemporaryDir m_dir;
};

void TestBasicPages::whiteBalanceGain_data()
{
    // The test adds a fixed blue of 160, so even the "black" row is a real pick. qRgb also sets
    // alpha to 255, so none of these colours packs to 0, the value that stands for no pick.
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::newRow("level 1") << 1 << 120;
    QTest::newRow("level 10") << 10 << 120;
    QTest::newRow("level 30") << 30 << 120;
    QTest::newRow("no red") << 0 << 120;
    QTest::newRow("no green") << 90 << 0;
    QTest::newRow("black") << 0 << 0;
}

void TestBasicPages::whiteBalanceGain()
{
    // A pick lacking red gets red lifted; a pick with no red or green still gives a picture.
    QFETCH(int, red);
    QFETCH(int, green);
    const QImage src = generatedPicture(31, 17, 4);
    FilterWhiteBalanceWorker worker;
    const QVariantMap parameters{{"color", uint(qRgb(red, green, 160))}, {"preserve_luminosity", false}};
    const QImage out = runWorkerOnAnyBands(worker, src, parameters, true);
    QVERIFY(finite(out));
    QCOMPARE(out.size(), src.size());
    // In these rows red (1, 10 or 30) is below green (120), so balancing must push a grey of 100
    // towards red: red rises above 100 and green does not exceed it. Rows with a zero channel are
    // only held to a valid image of the right size.
    if (red > 0 && green > 0) {
        const QImage grey = solid(4, 4, qRgb(100, 100, 100));
        const QRgb p = runWorker(worker, 1, grey, parameters, true).pixel(1, 1);
        QVERIFY2(qRed(p) > 100 && qGreen(p) <= qRed(p), qPrintable(QString::number(p, 16)));
    }
    // Colour 0 hands the source back.
    QCOMPARE(runWorker(worker, 2, src, {{"color", 0u}}, true), src);
}

void TestBasicPages::whiteBalanceToeGain_data()
{
    // The worker's tone curve has a toe of 0.5 and no black point: at level i the gain is
    // (1 - 0.5 exp(-(i / 256)^2 / 0.002)) x 255 / 256, about 0.50, 0.76 and 0.996.
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("about");
    QTest::newRow("level 1") << 1 << 0.50;
    QTest::newRow("level 10") << 10 << 0.76;
    QTest::newRow("level 30") << 30 << 0.996;
}

void TestBasicPages::whiteBalanceToeGain()
{
    QFETCH(int, level);
    QFETCH(double, about);
    const double x = level / 256.0;
    const double gain = (1.0 - 0.5 * std::exp(-x * x / 0.002)) * 255.0 / 256.0;
    // Checks the formula against the rounded table value before it is used as a reference. For
    // level 10, x squared over 0.002 is about 0.763 and the gain comes to 0.764, within 0.006 of
    // the listed 0.76.
    QVERIFY2(std::abs(gain - about) < 0.006, qPrintable(QString::number(gain)));

    // The engine as the worker prepares it for a picked colour.
    const QRgb picked = qRgb(100, 120, 160);
    const WhiteBalanceEstimate estimate = estimateTemperature(picked);
    WhiteBalanceEngine engine;
    // The temperature and green estimated from the picked colour must go into prepare before
    // develop() is read. The gain table is indexed directly by level.
    engine.prepare(0.0, 0.0, estimate.temperature, estimate.green, 0.5, 1.0, 1.0);
    QVERIFY2(std::abs(engine.develop().gain[level] - gain) < 1e-4,
             qPrintable(QString("gain %1, expected %2").arg(engine.develop().gain[level]).arg(gain)));

    // A pixel whose only channel is the one of factor 1 sits at that level: the worker writes
    // the level times its gain, truncated.
    const WhiteBalanceMultipliers m = engine.develop().multipliers;
    // Finds the channel with the smallest multiplier, which must be exactly 1. With the level in
    // that channel alone, the multiplier changes nothing and the tone gain can be seen by itself.
    const float factors[3] = {m.red, m.green, m.blue};
    const int c = int(std::min_element(factors, factors + 3) - factors);
    QCOMPARE(factors[c], 1.0f);
    const QRgb pixel = qRgb(c == 0 ? level : 0, c == 1 ? level : 0, c == 2 ? level : 0);
    FilterWhiteBalanceWorker worker;
    const QVariantMap parameters{{"color", uint(picked)}, {"preserve_luminosity", false}};
    const QRgb out = runWorker(worker, 1, solid(2, 2, pixel), parameters, true).pixel(1, 1);
    const int got[3] = {qRed(out), qGreen(out), qBlue(out)};
    // Truncation, not rounding, is expected: level 1 gives 0.50 and so 0, level 10 gives 7.64 and
    // so 7, level 30 gives 29.87 and so 29.
    QCOMPARE(got[c], int(level * gain));
    // The other two channels went in as 0 and must stay 0. The remainder wraps the index, so for c
    // = 2 they are 0 and 1.
    QCOMPARE(got[(c + 1) % 3], 0);
    QCOMPARE(got[(c + 2) % 3], 0);
}

void TestBasicPages::whiteBalanceOpensAsAPicker()
{
    const QImage photo = quarters(160, 100);
    PageEditor editor(photo);
    auto page = openPage<EditorPropertyWhiteBalance>(editor, "WhiteBalance");
    QVERIFY(page);
    QCOMPARE(page->helpId(), QStringLiteral("editor_whitebalance"));
    QVERIFY(page->commentLabel()->wordWrap());
    QVERIFY(page->compareButton() && page->resetButton() && page->applyButton() && page->cancelButton());
    QVERIFY(!page->splitToggle());
    editor.host.show();
    EditorObjectControlItem* layer = editor.area->objectItem();
    QVERIFY(layer && layer->isVisible());
    page->show();
    page->activate();
    // Objects would hide the colours being picked.
    QVERIFY(!layer->isVisible());
    QCOMPARE(page->viewCursor().shape(), page->pickerCursor().shape());
    QVERIFY(!editor.area->view()->isPanMode());
    QVERIFY(page->preserveLuminosityBox()->isChecked());
    QVERIFY(!page->resetButton()->isEnabled());
    // Before a pick the colour is 0 and the preview is the untouched photo, so there is nothing to
    // reset.
    QCOMPARE(page->pickedColor(), 0u);
    QCOMPARE(page->previewResultImage(), photo);
    // Deactivating has to undo what activating did: the preview is dropped and the object layer
    // comes back.
    page->deactivate();
    QVERIFY(page->previewResultImage().isNull());
    QVERIFY(layer->isVisible());
}

void TestBasicPages::whiteBalancePicksAndApplies()
{
    const QImage photo = quarters(160, 100);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyWhiteBalance>(editor, "WhiteBalance");
    // The spy is attached once the page is open, so it counts only the requests made by the steps
    // below.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    QVERIFY(requests.isValid());

    QTest::mouseClick(editor.area->view()->viewport(), Qt::LeftButton, {}, viewPointOf(editor.area, 20, 20));
    QCOMPARE(page->pickedColor(), quint32(photo.pixel(20, 20)));
    // Checked without waiting: the click itself must send the request, and just one.
    QCOMPARE(requests.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(page->previewResultImage() != photo, 10000);
    QVERIFY(page->resetButton()->isEnabled());
    QVERIFY(page->applyButton()->isEnabled());

    // The box now runs again.
    page->preserveLuminosityBox()->setChecked(false);
    QCOMPARE(requests.count(), 2);
    // A preview that differs from the photo proves nothing here, because the first pick's result
    // already does. So the test waits until the page is idle and then compares with the exact
    // image.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);

    FilterWhiteBalanceWorker worker;
    // The reference comes from running the worker directly with the same colour and the box's new
    // state, so the page must pass on both parameters.
    const QImage expected = runWorker(worker, 2, photo,
                                      {{"color", uint(photo.pixel(20, 20))}, {"preserve_luminosity", false}}, true);
    QTRY_COMPARE_WITH_TIMEOUT(page->previewResultImage(), expected, 10000);

    page->applyButton()->click();
    // After this single apply the history must hold two entries. The last one carries the pick
    // under "color", and the current image is the one that was previewed.
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), 2, 10000);
    const QList<ActionProperty> actions = editor.area->historyManager()->actionList(false);
    QCOMPARE(actions.last().id(), QStringLiteral("WhiteBalance"));
    QCOMPARE(actions.last().value("color").toUInt(), uint(photo.pixel(20, 20)));
    QCOMPARE(editor.area->currentImage(), expected);
}

void TestBasicPages::whiteBalanceSubmitsNothingWithoutAPick()
{
    const QImage photo = quarters(60, 40);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyWhiteBalance>(editor, "WhiteBalance");
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // The box starts checked, so these two calls are two real changes. Neither may ask for a run
    // while the picked colour is 0.
    page->preserveLuminosityBox()->setChecked(false);
    page->preserveLuminosityBox()->setChecked(true);
    // A press beside the photo is not a pick.
    const QPoint outside = viewPointOf(editor.area, -8, -8);
    // Makes sure that the point eight pixels outside the photo is still inside the viewport.
    // Otherwise the click would miss the view and the checks below would pass for the wrong
    // reason.
    QVERIFY(editor.area->view()->viewport()->rect().contains(outside));
    QTest::mouseClick(editor.area->view()->viewport(), Qt::LeftButton, {}, outside);
    QCOMPARE(page->pickedColor(), 0u);
    QCOMPARE(requests.count(), 0);
    QCOMPARE(page->previewResultImage(), photo);
}

void TestBasicPages::whiteBalanceResetUnderKeepRedo()
{
    const QImage photo = quarters(80, 60);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyWhiteBalance>(editor, "WhiteBalance");
    QTest::mouseClick(editor.area->view()->viewport(), Qt::LeftButton, {}, viewPointOf(editor.area, 70, 50));
    QTRY_VERIFY_WITH_TIMEOUT(page->previewResultImage() != photo, 10000);
    // The run has to be over before the reset, so that the checks below are not made while a
    // result may still arrive.
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0, 10000);

    page->resetButton()->click();
    QCOMPARE(page->pickedColor(), 0u);
    QCOMPARE(page->previewResultImage(), photo);
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(!page->compareButton()->isEnabled());
    QVERIFY(!page->applyButton()->isEnabled());

    // The same pick and reset are repeated with redo history kept. Now Apply stays enabled after
    // the reset, where it was disabled above.
    editor.area->historyManager()->setKeepRedoHistory(true);
    QTest::mouseClick(editor.area->view()->viewport(), Qt::LeftButton, {}, viewPointOf(editor.area, 70, 50));
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && page->previewResultImage() != photo, 10000);
    page->resetButton()->click();
    QVERIFY(page->applyButton()->isEnabled());
    editor.area->historyManager()->setKeepRedoHistory(false);
}

void TestBasicPages::whiteBalanceStoredColourZeroShowsTheSource()
{
    const QImage photo = quarters(50, 30);
    PageEditor editor(photo);
    auto page = openPage<EditorPropertyWhiteBalance>(editor, "WhiteBalance");
    // The stored action is handed over before activate(), and the checks after it expect the
    // stored box state with no run, since colour 0 means no pick.
    page->setDefinedProperty(ActionProperty(QString(), {{"color", 0}, {"preserve_luminosity", false}}));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->activate();
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(!page->preserveLuminosityBox()->isChecked());
    QCOMPARE(requests.count(), 0);
    QCOMPARE(page->previewResultImage(), photo);

    // A stored pick runs at once, also when JSON brought the colour back as a real number.
    auto again = openPage<EditorPropertyWhiteBalance>(editor, "WhiteBalance");
    // The pixel (200, 120, 60) packs to 4291328060, which is above the largest signed 32-bit
    // number, so it must not be read through int. A double holds every 32-bit integer exactly, so
    // the pick must come back unchanged.
    again->setDefinedProperty(ActionProperty(QString(), {{"color", double(quint32(photo.pixel(1, 1)))}}));
    QSignalSpy second(again->processor(), &FilterProcessor::processRequested);
    again->activate();
    QCOMPARE(again->pickedColor(), quint32(photo.pixel(1, 1)));
    QVERIFY(again->resetButton()->isEnabled());
    QCOMPARE(second.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(again->runsInFlight() == 0, 10000);
}

void TestBasicPages::whiteBalanceMagnifierFollowsTheMouse()
{
    const QImage photo = quarters(160, 100);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyWhiteBalance>(editor, "WhiteBalance");
    CoColorMagnifier* magnifier = page->colorMagnifier();
    QVERIFY(magnifier);
    QWidget* viewport = editor.area->view()->viewport();
    const QPoint a = viewPointOf(editor.area, 30, 20);
    QTest::mouseMove(viewport, a);
    QTRY_VERIFY_WITH_TIMEOUT(magnifier->isVisible(), 5000);
    QCOMPARE(magnifier->color().rgb(), QColor(photo.pixel(30, 20)).rgb());
    const QPoint first = magnifier->pos();
    // The first point is in the top-left quarter and this one in the bottom-right, so the colour
    // check fails if the magnifier moves but keeps its old colour.
    const QPoint b = viewPointOf(editor.area, 120, 80);
    QTest::mouseMove(viewport, b);
    QTRY_VERIFY_WITH_TIMEOUT(magnifier->pos() != first, 5000);
    QCOMPARE(magnifier->color().rgb(), QColor(photo.pixel(120, 80)).rgb());
    // The leave event is given straight to the page's handler, so hiding does not depend on where
    // the pointer really is.
    QEvent leave(QEvent::Leave);
    page->onViewLeaveEvent(&leave);
    QVERIFY(!magnifier->isVisible());
}

void TestBasicPages::sharpenDefaultsFollowTheImage()
{
    const QImage photo = solid(1920, 1080, qRgb(90, 100, 110));
    PageEditor editor(photo);
    auto page = openPage<EditorPropertySharpen>(editor, "Sharpen");
    QVERIFY(page);
    QVERIFY(page->helpId().isEmpty());
    QVERIFY(page->splitToggle());
    QVERIFY(page->presetsButton());
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->activate();
    // The value agrees with short side x 3 / 960 cut to one decimal: 1080 x 3 / 960 = 3.375, so
    // 3.3.
    QCOMPARE(page->radiusBox()->value(), 3.3);
    QCOMPARE(page->thresholdBox()->value(), 0.0);
    QCOMPARE(page->amountBox()->value(), 42.0);
    QCOMPARE(requests.count(), 1);
    // The action is the fourth argument of processRequested, so a change to the signal's argument
    // order breaks this index.
    const ActionProperty sent = requests.at(0).at(3).value<ActionProperty>();
    QCOMPARE(sent.value("threshold").toUInt(), 0u);
    QCOMPARE(sent.value("amount").toUInt(), 42u);
    // A tolerance is needed because a radius held as a float reads back as about 3.29999995, not
    // exactly 3.3.
    QVERIFY(std::abs(sent.value("radius").toDouble() - 3.3) < 1e-6);
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && !page->previewResultImage().isNull(), 30000);
    // The radius takes 0.1 at least.
    page->radiusBox()->setValue(0.0);
    QCOMPARE(page->radiusBox()->value(), 0.1);
}

void TestBasicPages::sharpenLevelMatch_data()
{
    // A level's radius has one decimal, and the rows expect a match when the box's radius cuts
    // down to it: 2.96 belongs to 2.9, while 3.0 and 2.89 do not. The float row guards against a
    // plain cut, as 3.3f is slightly below 3.3 and would otherwise become 3.2.
    QTest::addColumn<double>("levelRadius");
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("match");
    QTest::newRow("2.9 at 2.96") << 2.9 << 2.96 << true;
    QTest::newRow("float 3.3 at 3.3") << double(3.3f) << 3.3 << true;
    QTest::newRow("2.9 at 3.0") << 2.9 << 3.0 << false;
    QTest::newRow("2.9 at 2.89") << 2.9 << 2.89 << false;
}

void TestBasicPages::sharpenLevelMatch()
{
    QFETCH(double, levelRadius);
    QFETCH(double, radius);
    QFETCH(bool, match);
    const ActionProperty level(QString(), {{"radius", float(levelRadius)}, {"threshold", 6}, {"amount", 83}});
    QCOMPARE(EditorPropertySharpen::levelMatches(level, radius, 6, 83), match);
    // Threshold and amount must be equal exactly. One step off in either spoils the match, even in
    // the rows whose radius fits.
    QVERIFY(!EditorPropertySharpen::levelMatches(level, radius, 7, 83));
    QVERIFY(!EditorPropertySharpen::levelMatches(level, radius, 6, 84));
}

void TestBasicPages::sharpenPresetMenuChecksAndRuns()
{
    // At 1200 x 950 the default level "3" has radius 2.9.
    const QImage photo = generatedPicture(1200, 950, 8);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySharpen>(editor, "Sharpen");
    QCOMPARE(page->radiusBox()->value(), 2.9);
    // The opening run must finish first, so that it is not mixed up with the run started from the
    // menu.
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0, 30000);

    QObject owner;
    const QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 7);
    // -1 means none found yet. The comparison inside the loop fails on a second checked entry, so
    // together with the final check exactly one is checked: index 2, level "3".
    int checked = -1;
    for (int i = 0; i < actions.size(); ++i) {
        QVERIFY(actions[i]->isCheckable());
        if (actions[i]->isChecked()) {
            QCOMPARE(checked, -1);
            checked = i;
        }
    }
    QCOMPARE(checked, 2);

    // Choosing level "6" through the real menu sets the controls without their own runs and
    // previews once.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // The timer is set before the click because the menu is handled while click() is still
    // running, and the checks after it rely on the choice being made. Index 5 is level "6",
    // counting from 0. If no menu is open the function returns and those checks fail.
    QTimer::singleShot(0, this, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menu->setActiveAction(menu->actions().at(5));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    page->presetsButton()->click();
    QCOMPARE(page->thresholdBox()->value(), 6.0);
    QCOMPARE(page->amountBox()->value(), 83.0);
    // 950 x 5.5 / 960 is about 5.443. Times 10 and floored it is 54, so the box must show 5.4.
    QCOMPARE(page->radiusBox()->value(), std::floor(950 * 5.5 / 960 * 10) / 10);
    // Three controls changed, yet one request is allowed, so their own change signals must not
    // start runs.
    QCOMPARE(requests.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0, 30000);
    FilterSharpenWorker worker;
    // The radius goes in as a float, because the result must match the preview pixel for pixel.
    const QImage expected = runWorker(
        worker, 3, photo, {{"radius", float(page->radiusBox()->value())}, {"threshold", 6u}, {"amount", 83u}}, true);
    QCOMPARE(page->previewResultImage(), expected);

    // A dismissed menu changes nothing.
    QTimer::singleShot(0, this, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    page->presetsButton()->click();
    // Still the one request from choosing level "6", as the spy has been counting since before
    // that choice.
    QCOMPARE(requests.count(), 1);
}

void TestBasicPages::sharpenLoadsAStoredAction()
{
    const QImage photo = generatedPicture(200, 120, 3);
    PageEditor editor(photo);
    auto page = openPage<EditorPropertySharpen>(editor, "Sharpen");
    page->setDefinedProperty(ActionProperty(QString(), {{"radius", 12.5}, {"threshold", 9}, {"amount", 150}}));
    page->activate();
    // The stored values must win over the defaults that the page would otherwise take from the
    // image size.
    QCOMPARE(page->radiusBox()->value(), 12.5);
    QCOMPARE(page->thresholdBox()->value(), 9.0);
    QCOMPARE(page->amountBox()->value(), 150.0);
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0, 30000);
    // Unconvertible values load as 0: the amount shows its minimum.
    auto broken = openPage<EditorPropertySharpen>(editor, "Sharpen");
    broken->setDefinedProperty(ActionProperty(QString(), {{"radius", "wide"}, {"amount", "much"}}));
    broken->activate();
    // The radius goes the same way: the text becomes 0 and the box raises it to its minimum of
    // 0.1. For the amount the minimum is 10.
    QCOMPARE(broken->radiusBox()->value(), 0.1);
    QCOMPARE(broken->amountBox()->value(), 10.0);
    QTRY_VERIFY_WITH_TIMEOUT(broken->runsInFlight() == 0, 30000);
}

void TestBasicPages::whiteBalanceScreenshot()
{
    DMX_REQUIRE_XVFB();
    // An empty result means success. Any other text describes the problem and becomes the failure
    // message. The child's picture goes into the temporary directory, which is removed together
    // with the test object.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("white-balance.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    // One program serves as test runner and as screenshot child, with ChildSwitch telling them
    // apart. The metatype function is handed over too, because ActionProperty travels as a signal
    // argument and is read back from a QSignalSpy as a QVariant.
    return TestSupport::mainWithScreenshotChild<TestBasicPages>(argc, argv, ChildSwitch, runChild,
                                                                ActionProperty::registerMetaType);
}
#include "tst_basicpages.moc"
