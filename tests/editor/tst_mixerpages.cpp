/*
 * Checks the channel mixer and selective colour adjustments at three levels: the bare worker, the
 * property page with its preview, and the step recorded in the history. Worker tests push a
 * parameter map through run() and compare a pixel of a uniformly filled image. Page tests open the
 * page on a PageEditor, move its controls and wait for the preview, which arrives asynchronously.
 * The apply tests take the recorded ActionProperty and put it through the macro catalogue's
 * worker, which must give the same image as the editor. Worker rows and stored page settings come
 * from the same map builders, so a changed key name has to be followed there.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "editor/color/EditorPropertyChannelMixer.h"
#include "editor/color/EditorPropertySelectiveColor.h"
#include "editor/color/FilterChannelMixerWorker.h"
#include "editor/color/FilterSelectiveColorWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QtTest>

namespace {

// The controller lives on this stack frame, so it is taken off the worker again before returning.
// The worker can outlive the call, as the catalogue's worker in replayed() does, and would
// otherwise keep a pointer to a destroyed controller.
QImage run(FilterWorker& worker, const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

// The neutral setting in percent. The first letter of a key is the output and the second the
// source, so "rb" is how much blue goes into red; "cr", "cg", "cb" and "cm" are the constants
// added to an output. The monochrome row holds 40/40/20 even while "mono" is off, and
// mixerPageDefaults compares the page's parameters with this whole map, so an extra or missing key
// fails there.
QVariantMap identityMixer()
{
    return {{"rr", 100}, {"rg", 0},  {"rb", 0}, {"cr", 0}, {"gr", 0},  {"gg", 100}, {"gb", 0},  {"cg", 0},
            {"br", 0},   {"bg", 0},  {"bb", 100}, {"cb", 0}, {"mr", 40}, {"mg", 40},  {"mb", 20}, {"cm", 0},
            {"mono", false}};
}

// Starts from the neutral map and overwrites the named keys. A misspelt key is added as a new
// entry and leaves the intended setting neutral, without any error.
QVariantMap mixer(std::initializer_list<std::pair<const char*, QVariant>> changes)
{
    QVariantMap m = identityMixer();
    for (const auto& c : changes)
        m[QLatin1String(c.first)] = c.second;
    return m;
}

// Builds the full set of nine ranges with four inks, of which one range gets values. The range is
// an index from 0 to 8; 0 is the reds, 2 the greens, 7 the neutrals and 8 the blacks. The opacity
// is a QVariant so that rows can also pass text or a very large double.
QVariantMap selective(int range, int cyan, int magenta, int yellow, int black, bool relative, QVariant opacity = 100)
{
    QVariantMap m{{"channel", 9}, {"process", 1}, {"relative", relative}, {"opacity", opacity}};
    // Zeroing comes first because the four assignments below overwrite one range of it; in the
    // reverse order they would be lost.
    for (int i = 0; i < 9; ++i)
        for (const char* key : {"cyan", "magenta", "yellow", "black"})
            m[QString::fromLatin1(key) + QString::number(i)] = 0;
    m[QString("cyan%1").arg(range)] = cyan;
    m[QString("magenta%1").arg(range)] = magenta;
    m[QString("yellow%1").arg(range)] = yellow;
    m[QString("black%1").arg(range)] = black;
    return m;
}

// What the macro catalogue's worker of the recorded step makes of the photo.
QImage replayed(const ActionProperty& recorded, const QImage& photo)
{
    // A missing worker or a placeholder gives a null image, so the caller's comparison with the
    // edited image fails instead of the test dereferencing a null pointer.
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker(recorded.name());
    if (!replay || replay->isPlaceholder())
        return QImage();
    return run(*replay, photo, recorded.parameters());
}

} // namespace

// Qt Test runs the private slots in the order of declaration and finds the rows for a test through
// the slot of the same name with "_data" added, so such a pair has to be renamed together.
// initTestCase() runs once; init() and cleanup() run around every test function and every data
// row.
class TestMixerPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Fixes the screen size the pages see, so that their layout does not depend on the machine
    // running the test. cleanup() passes an invalid QSize to end the override.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void mixerWorker_data();
    void mixerWorker();
    void mixerPageDefaults();
    void mixerPagePreviewAndMonochrome();
    void mixerPageLoads_data();
    void mixerPageLoads();
    void mixerPageApplyUndoReplay();
    void mixerPageDropsPreviewOfUndoneChange();

    void selectiveWorker_data();
    void selectiveWorker();
    void selectivePageDefaults();
    void selectivePagePreviewAndMethod();
    void selectivePageRunsOnCommittedChanges();
    void selectivePageLoads_data();
    void selectivePageLoads();
    void selectivePageApplyUndoReplay();
};

// ---- channel mixer ----

void TestMixerPages::mixerWorker_data()
{
    // Values in a row must follow the order and the exact types of these columns, since QFETCH
    // reads them back by name and type.
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("expected");
    const QRgb p = qRgb(200, 100, 50);
    QTest::newRow("identity keeps the photo") << p << identityMixer() << p;
    // The monochrome row gives 200 * 0.4 + 100 * 0.4 + 50 * 0.2 = 80 + 40 + 10 = 130 for all three
    // outputs.
    QTest::newRow("monochrome defaults") << p << mixer({{"mono", true}}) << qRgb(130, 130, 130);
    // A constant of 100 percent adds the full 255, so red would be 455 and has to stop at 255
    // rather than wrap around.
    QTest::newRow("red constant 100 clamps") << p << mixer({{"cr", 100}}) << qRgb(255, 100, 50);
    // 100 * -2 = -200, which has to end at 0.
    QTest::newRow("own channel -200 is black") << p << mixer({{"gg", -200}}) << qRgb(200, 0, 50);
    QTest::newRow("red from blue") << p << mixer({{"rr", 0}, {"rb", 100}}) << qRgb(50, 100, 50);
    // Premultiplied colour values may not exceed alpha. With alpha 128 the raised red must stop at
    // 128, not at 255, so the expected value is the same pixel with its red byte replaced by 0x80.
    const QRgb half = qPremultiply(qRgba(100, 40, 20, 128));
    QTest::newRow("constant limited by alpha") << half << mixer({{"cr", 100}}) << ((half & 0xff00ffffu) | 0x00800000u);
    // Absent keys count as 0, not as the neutral 100. An empty map therefore turns the photo black
    // instead of leaving it alone, while alpha stays 255.
    QTest::newRow("missing keys black out") << p << QVariantMap() << qRgb(0, 0, 0);
    // Text that is no number and an invalid QVariant both convert to 0. Red and green lose their
    // own channel, while blue keeps its 100 percent and stays 50.
    QTest::newRow("text values read as 0") << p << mixer({{"rr", "lots"}, {"gg", QVariant()}}) << qRgb(0, 0, 50);
}

void TestMixerPages::mixerWorker()
{
    QFETCH(QRgb, pixel);
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, expected);
    // For this format fill() and pixel() handle the raw premultiplied value, so the numbers in the
    // rows are compared without conversion.
    QImage source(5, 3, QImage::Format_ARGB32_Premultiplied);
    source.fill(pixel);
    FilterChannelMixerWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage result = run(worker, source, parameters);
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(result.size(), source.size());
    // The pixel read is the last one of the last row, so a run that stops short of the end shows
    // up. Hex strings make a failure readable as alpha, red, green and blue.
    QCOMPARE(QString::number(result.pixel(4, 2), 16), QString::number(expected, 16));
}

void TestMixerPages::mixerPageDefaults()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(200, 100, 50));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChannelMixer>(editor, "ChannelMixer");
    QVERIFY(page);
    // The result image is null until the first preview run has delivered, so the checks on it must
    // wait for that and for the page to settle.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    QCOMPARE(page->tabs()->currentId(), 0);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(page->sourceBox(i)->minimum(), -200.0);
        QCOMPARE(page->sourceBox(i)->maximum(), 200.0);
        QCOMPARE(page->sourceBox(i)->value(), i == 0 ? 100.0 : 0.0);
    }
    QCOMPARE(page->constantBox()->minimum(), -200.0);
    QCOMPARE(page->constantBox()->maximum(), 200.0);
    // The constant and the monochrome box sit in a collapsed section; the click on the toggle
    // further down has to reveal both.
    QVERIFY(!page->constantBox()->isVisible());
    QVERIFY(!page->monochromeBox()->isVisible());
    QVERIFY(!page->compareButton()->isEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->resultImage().pixel(3, 3), photo.pixel(3, 3));
    const ActionProperty property = page->buildActionProperty(true);
    QCOMPARE(property.name(), QStringLiteral("ChannelMixer"));
    QCOMPARE(property.parameters(), identityMixer());
    page->moreToggles().first()->click();
    QVERIFY(page->constantBox()->isVisible());
    QVERIFY(page->monochromeBox()->isVisible());
    page->deactivate();
}

void TestMixerPages::mixerPagePreviewAndMonochrome()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(200, 100, 50));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChannelMixer>(editor, "ChannelMixer");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    // Green output: half of its own channel.
    page->tabs()->setCurrentId(1);
    // The three source sliders are shared by the tabs and show the row of the current output. On
    // the green tab the 100 percent therefore moves from slider 0 to slider 1.
    QCOMPARE(page->sourceBox(1)->value(), 100.0);
    page->sourceBox(1)->setValue(50);
    // Green becomes 100 * 50 / 100 = 50, while red and blue keep their neutral rows.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(200, 50, 50), 10000);
    QVERIFY(page->resetButton()->isEnabled());
    QCOMPARE(page->buildActionProperty(true).value("gg").toInt(), 50);

    page->moreToggles().first()->click();
    page->monochromeBox()->setChecked(true);
    // Monochrome has a single output row, so the tabs are disabled and the same sliders now show
    // 40/40/20. The grey of 130 does not depend on the green row, which still holds 50.
    QVERIFY(!page->tabs()->isEnabled());
    QCOMPARE(page->sourceBox(0)->value(), 40.0);
    QCOMPARE(page->sourceBox(1)->value(), 40.0);
    QCOMPARE(page->sourceBox(2)->value(), 20.0);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(130, 130, 130), 10000);
    page->monochromeBox()->setChecked(false);
    QVERIFY(page->tabs()->isEnabled());
    // The green row must have survived the switch to monochrome and back, and the green tab must
    // still be the current one.
    QCOMPARE(page->sourceBox(1)->value(), 50.0);

    // The page has to settle before the click, because click() does nothing on a disabled button.
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    page->resetButton()->click();
    QCOMPARE(page->sourceBox(1)->value(), 100.0);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), photo.pixel(3, 3), 10000);
    QVERIFY(!page->resetButton()->isEnabled());
    page->deactivate();
}

void TestMixerPages::mixerPageLoads_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("tabsEnabled");
    QTest::addColumn<bool>("extrasShown");
    QTest::addColumn<QList<double>>("sliders");
    QTest::addColumn<QRgb>("pixel");
    // Red alone feeds the grey, so 200/100/50 becomes 200 throughout. The sliders show the
    // monochrome row, and the extras open because the monochrome box lies there.
    QTest::newRow("monochrome") << mixer({{"mono", true}, {"mr", 100}, {"mg", 0}, {"mb", 0}}) << 0 << false << true
                                << QList<double>{100, 0, 0, 0} << qRgb(200, 200, 200);
    // The page opens on the output whose row differs from neutral, here blue with 50 * 50 / 100 =
    // 25.
    QTest::newRow("blue row opens its tab") << mixer({{"bb", 50}}) << 2 << true << false
                                            << QList<double>{0, 0, 50, 0} << qRgb(200, 100, 25);
    // A constant is a percentage of the full range, not a number of levels: 10 percent of 255 is
    // 25.5, and 100 + 25.5 ends as 125. A constant other than 0 also opens the extras, since its
    // slider would be hidden otherwise.
    QTest::newRow("constant shows extras") << mixer({{"cg", 10}}) << 1 << true << true
                                           << QList<double>{0, 100, 0, 10} << qRgb(200, 125, 50);
    // The text "false" converts to a false bool, so monochrome stays off. Red reads as 0, which
    // makes its row the one that differs from neutral; green and blue need their 100 spelled out
    // because missing keys count as 0.
    QTest::newRow("bad values read as 0") << QVariantMap{{"rr", "x"}, {"gg", 100}, {"bb", 100}, {"mono", "false"}} << 0
                                          << true << false << QList<double>{0, 0, 0, 0} << qRgb(0, 100, 50);
}

void TestMixerPages::mixerPageLoads()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, tab);
    QFETCH(bool, tabsEnabled);
    QFETCH(bool, extrasShown);
    QFETCH(QList<double>, sliders);
    QFETCH(QRgb, pixel);
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(200, 100, 50)));
    auto page = openShownPage<EditorPropertyChannelMixer>(editor, "ChannelMixer",
                                                          ActionProperty(QStringLiteral("ChannelMixer"), stored));
    // The stored settings must reach the preview without any control being touched.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), pixel, 10000);
    QCOMPARE(page->tabs()->currentId(), tab);
    QCOMPARE(page->tabs()->isEnabled(), tabsEnabled);
    QCOMPARE(page->monochromeBox()->isVisible(), extrasShown);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(page->sourceBox(i)->value(), sliders[i]);
    QCOMPARE(page->constantBox()->value(), sliders[3]);
    page->deactivate();
}

void TestMixerPages::mixerPageApplyUndoReplay()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(200, 100, 50));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChannelMixer>(editor, "ChannelMixer");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    // The page opens on the red tab, so these two sliders set "rr" and "rb". Red then takes the
    // blue value of 50.
    page->sourceBox(0)->setValue(0);
    page->sourceBox(2)->setValue(100);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(50, 100, 50), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Entry 0 is there from opening the photo, so the applied step is entry 1. It arrives
    // asynchronously, hence the wait before the list is read.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("ChannelMixer"));
    QCOMPARE(recorded.value("rb").toInt(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(50, 100, 50), 10000);
    // Compares the whole image, not one pixel: replaying the recorded parameters on the untouched
    // photo must equal what the page applied.
    QCOMPARE(replayed(recorded, photo), editor.area->currentImage());
    history->undo();
    // No wait here, so undo() has to restore the image before it returns.
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
}

void TestMixerPages::mixerPageDropsPreviewOfUndoneChange()
{
    const QImage photo = filledPhoto(QSize(400, 300), qRgb(200, 100, 50));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyChannelMixer>(editor, "ChannelMixer");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    // The spy is created after the page has settled, so the first preview run is not counted and
    // index 0 is the request caused below.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->sourceBox(0)->setValue(0);
    // wait() succeeds only for a signal that arrives while it is waiting. The mixer page therefore
    // has to send its request from the event loop some time after setValue(), unlike the selective
    // colour page, which sends within the call.
    QVERIFY(requests.wait(10000));
    QCOMPARE(sentAt(requests, 0).value("rr").toInt(), 0);
    // Back to neutral while that run is out: its result arrives only after this.
    page->sourceBox(0)->setValue(100);
    QVERIFY(!page->resetButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 30000);
    QVERIFY(!page->isProcessing());
    // A late result for "rr" = 0 would show red as 0. The page must discard it, keep the photo's
    // colour and offer nothing to apply.
    QCOMPARE(page->resultImage().pixel(7, 7), photo.pixel(7, 7));
    QVERIFY(!page->applyButton()->isEnabled());
    page->deactivate();
}

// ---- selective colour ----

void TestMixerPages::selectiveWorker_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QRgb>("expected");
    const QRgb red = qRgb(255, 0, 0);
    const QRgb grey = qRgb(100, 100, 100);
    // Both maps carry a cyan of 100 that turns pure red black, so a row that returns red proves
    // that the adjustment was skipped. Without the "process" key the worker must return the
    // source.
    QVariantMap off = selective(0, 100, 0, 0, 0, false);
    off.remove("process");
    QVariantMap many = selective(0, 100, 0, 0, 0, false);
    // Claims 40 ranges although the map has keys for nine. The reds must still be applied and the
    // excess must do no harm.
    many["channel"] = 40;
    QTest::newRow("all zero keeps the photo") << qRgb(200, 100, 50) << selective(0, 0, 0, 0, 0, true)
                                              << qRgb(200, 100, 50);
    QTest::newRow("without process the source") << red << off << red;
    // Full cyan in absolute mode takes away all the red, which leaves black.
    QTest::newRow("reds cyan absolute") << red << selective(0, 100, 0, 0, 0, false) << qRgb(0, 0, 0);
    // Relative mode scales the ink already present. Pure red contains no cyan, and 100 percent of
    // nothing changes nothing.
    QTest::newRow("reds cyan relative on full red") << red << selective(0, 100, 0, 0, 0, true) << red;
    QTest::newRow("grey outside hue ranges") << grey << selective(0, 100, 100, 100, 100, false) << grey;
    // A grey of 100 belongs to both the neutrals and the blacks, but with different weight: the
    // same full black ink lowers it to 21 through the neutrals and to 78 through the blacks.
    QTest::newRow("neutrals black") << grey << selective(7, 0, 0, 0, 100, false) << qRgb(21, 21, 21);
    QTest::newRow("blacks black") << grey << selective(8, 0, 0, 0, 100, false) << qRgb(78, 78, 78);
    QTest::newRow("amount 0") << red << selective(0, 100, 0, 0, 0, false, 0) << red;
    // Text as opacity converts to 0, which cancels the adjustment rather than falling back to 100.
    QTest::newRow("text amount reads as 0") << red << selective(0, 100, 0, 0, 0, false, "half") << red;
    QTest::newRow("too many ranges") << red << many << qRgb(0, 0, 0);
}

void TestMixerPages::selectiveWorker()
{
    QFETCH(QRgb, pixel);
    QFETCH(QVariantMap, parameters);
    QFETCH(QRgb, expected);
    QImage source(5, 3, QImage::Format_ARGB32_Premultiplied);
    source.fill(pixel);
    FilterSelectiveColorWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage result = run(worker, source, parameters);
    QCOMPARE(result.size(), source.size());
    QCOMPARE(QString::number(result.pixel(4, 2), 16), QString::number(expected, 16));
}

void TestMixerPages::selectivePageDefaults()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(255, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySelectiveColor>(editor, "SelectiveColor");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    QCOMPARE(page->channelBox()->count(), 9);
    QCOMPARE(page->channelBox()->currentIndex(), 0);
    // The ink boxes are in the order cyan, magenta, yellow, black, and they show the range
    // selected in the channel box.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(page->inkBox(i)->minimum(), -100.0);
        QCOMPARE(page->inkBox(i)->maximum(), 100.0);
        QCOMPARE(page->inkBox(i)->value(), 0.0);
    }
    QCOMPARE(page->amountBox()->value(), 100.0);
    QVERIFY(page->relativeButton()->isChecked());
    QVERIFY(!page->compareButton()->isEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    QCOMPARE(page->resultImage().pixel(3, 3), photo.pixel(3, 3));
    const ActionProperty property = page->buildActionProperty(true);
    QCOMPARE(property.name(), QStringLiteral("SelectiveColor"));
    QCOMPARE(property.value("channel").toInt(), 9);
    QCOMPARE(property.value("process").toInt(), 1);
    QCOMPARE(property.value("opacity").toDouble(), 100.0);
    QCOMPARE(property.value("relative").toBool(), true);
    // Four general keys, "channel", "process", "relative" and "opacity", plus nine ranges with
    // four inks. The full set is written even when every ink is 0.
    QCOMPARE(property.parameters().size(), 4 + 36);
    page->deactivate();
}

void TestMixerPages::selectivePagePreviewAndMethod()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(255, 0, 0));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySelectiveColor>(editor, "SelectiveColor");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    // Absolute has to be chosen first, because cyan in the default relative mode has no effect on
    // pure red and the preview would not change.
    page->absoluteButton()->click();
    page->inkBox(0)->setValue(100);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(0, 0, 0), 10000);
    QVERIFY(page->resetButton()->isEnabled());
    QCOMPARE(page->buildActionProperty(true).value("cyan0").toInt(), 100);
    // Another range shows its own values; the reds keep theirs.
    page->channelBox()->setCurrentIndex(3);
    QCOMPARE(page->inkBox(0)->value(), 0.0);
    page->channelBox()->setCurrentIndex(0);
    QCOMPARE(page->inkBox(0)->value(), 100.0);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    page->relativeButton()->click();
    // The cyan of 100 is still set; switching the method alone brings the red back.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(255, 0, 0), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    page->resetButton()->click();
    QCOMPARE(page->inkBox(0)->value(), 0.0);
    QVERIFY(!page->resetButton()->isEnabled());
    page->deactivate();
}

void TestMixerPages::selectivePageRunsOnCommittedChanges()
{
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(255, 0, 0)));
    auto page = openShownPage<EditorPropertySelectiveColor>(editor, "SelectiveColor");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->channelBox()->setCurrentIndex(4);
    // Choosing a range only changes what the ink boxes show, so it must not start a run.
    QCOMPARE(requests.count(), 0);
    page->amountBox()->setValue(40);
    // The count is read without waiting, so the request has to be sent inside setValue().
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("opacity").toDouble(), 40.0);
    QCOMPARE(sentAt(requests, 0).value("process").toInt(), 1);
    // Inks go to the range the box shows.
    page->inkBox(1)->setValue(-30);
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("magenta4").toInt(), -30);
    // The reds must stay at 0, which shows that the ink was stored for range 4 and not for the
    // first range.
    QCOMPARE(sentAt(requests, 1).value("magenta0").toInt(), 0);
    page->absoluteButton()->click();
    QCOMPARE(requests.count(), 3);
    QCOMPARE(sentAt(requests, 2).value("relative").toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    // Reset clears the inks and keeps the amount and the method.
    requests.clear();
    page->resetButton()->click();
    // Reset has to send a single request, not one for each ink it clears.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("magenta4").toInt(), 0);
    QCOMPARE(sentAt(requests, 0).value("opacity").toDouble(), 40.0);
    QCOMPARE(sentAt(requests, 0).value("relative").toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    page->deactivate();
}

void TestMixerPages::selectivePageLoads_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("relative");
    QVariantMap greens = selective(2, 0, 0, 30, 0, false, 50);
    // A missing method reads as false, that is absolute, although a freshly opened page starts
    // with relative.
    greens.remove("relative");
    QVariantMap otherCount = selective(2, 0, 0, 30, 0, true, 40);
    // Inks stored for a range count other than nine are not loaded, and the box stays on the first
    // range. Amount and method are still taken over.
    otherCount["channel"] = 5;
    // Stored values are cut to the limits of the boxes: yellow 900 becomes 100, and so does the
    // opacity of 1e9.
    QVariantMap wild = selective(2, 0, 0, 900, 0, true, 1e9);
    QTest::newRow("greens, missing method is absolute") << greens << 2 << 30 << 50.0 << false;
    QTest::newRow("other range count loads no values") << otherCount << 0 << 0 << 40.0 << true;
    QTest::newRow("out of range values are limited") << wild << 2 << 100 << 100.0 << true;
}

void TestMixerPages::selectivePageLoads()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, range);
    QFETCH(int, yellow);
    QFETCH(double, amount);
    QFETCH(bool, relative);
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(60, 200, 90)));
    auto page = openShownPage<EditorPropertySelectiveColor>(editor, "SelectiveColor",
                                                            ActionProperty(QStringLiteral("SelectiveColor"), stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->channelBox()->currentIndex(), range);
    QCOMPARE(page->inkBox(2)->value(), double(yellow));
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->relativeButton()->isChecked(), relative);
    // Only inks enable the reset button. The row with amount 40 and no loaded inks leaves it
    // disabled, which fits a reset that keeps amount and method.
    QCOMPARE(page->resetButton()->isEnabled(), yellow != 0);
    page->deactivate();
}

void TestMixerPages::selectivePageApplyUndoReplay()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(100, 100, 100));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertySelectiveColor>(editor, "SelectiveColor");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    page->absoluteButton()->click();
    // Range 8 is the blacks and ink box 3 is black, so this repeats the "blacks black" row of the
    // worker test through the page and has to reach the same 78.
    page->channelBox()->setCurrentIndex(8);
    page->inkBox(3)->setValue(100);
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage().pixel(3, 3), qRgb(78, 78, 78), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pageSettled(page.get()), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("SelectiveColor"));
    QCOMPARE(recorded.value("black8").toInt(), 100);
    QCOMPARE(recorded.value("relative").toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(3, 3), qRgb(78, 78, 78), 10000);
    // Replay needs the recorded "relative" = false as well as the ink; with another method or
    // range the images could differ.
    QCOMPARE(replayed(recorded, photo), editor.area->currentImage());
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
}

// Supplies main(). The moc output is included below because the class with Q_OBJECT is defined in
// this source file, not in a header.
QTEST_MAIN(TestMixerPages)
#include "tst_mixerpages.moc"
