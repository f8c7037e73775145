/*
 * Drives the two automatic stretch pages and the colour page inside a small editor, from a slider
 * movement to the history entry. The mappings between slider position and threshold are checked by
 * tables alone; the other tests open a page on a generated photo, wait until the worker runs are
 * over, and then read the controls, the preview and the built action. Applying goes through the
 * apply button, and the recorded action is replayed on the untouched photo to show that it holds
 * the whole edit. Tests that need an editor build their own, so no edit passes from one to the
 * next.
 */
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyAutoContrast.h"
#include "editor/color/EditorPropertyAutoLevel.h"
#include "editor/color/EditorPropertyColor.h"
#include "editor/pageparts/EditorColorControls.h"
#include "editor/mask/EditorMaskItem.h"

#include <QAction>
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/filter/FilterWorkerController.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

// Opening waits for the source's histogram: the page loads its action once the source arrives.
#define SETTLE(page) \
    QTRY_VERIFY_WITH_TIMEOUT(!(page)->sourceImage().isNull() && !(page)->isProcessing() && (page)->runsInFlight() == 0, 10000)

namespace {

// Every channel runs 100..163 across the photo, a flat grey band lower down.
QImage lowContrastPhoto()
{
    // Red and green run from 100 to 163 but blue only from 110 to 141, so stretching per channel
    // and stretching together give different blues. Each level fills at least one column of 16
    // pixels, about 1.6 percent of the 1024, so clipping up to 0.5 percent, about 5 pixels,
    // removes no whole level.
    QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(100 + x, 100 + x, 110 + x / 2));
    return image;
}

// The caller owns the page and must declare it after the PageEditor, so that the page is destroyed
// first.
std::unique_ptr<EditorAutoStretchPage> openAutoPage(PageEditor& editor, const QString& action)
{
    return openShownPage<EditorAutoStretchPage>(editor, action);
}

} // namespace

class TestColorPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // QtTest runs init() and cleanup() around each data row, and cleanup() also after a failed
    // one, so the fixed screen size does not outlast its row.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void thresholdFromSlider_data();
    void thresholdFromSlider();
    void sliderFromThreshold_data();
    void sliderFromThreshold();
    void autoPageStretches_data();
    void autoPageStretches();
    void autoPageLoadsStoredThreshold_data();
    void autoPageLoadsStoredThreshold();
    void autoPagePresets();
    void autoPageApplyAndUndo();
    void colorPagePreviewsAndApplies();
    void colorPageApplyWithoutChangeCloses();
    void colorPageWaitsForAPaintedMask();
};

// The rows lie on two straight lines that meet at slider 50, with 0.0025 per step below it and
// 0.008 above. Slider 30 gives 20 * 0.0025 = 0.05, and slider 75 gives 0.1 + 25 * 0.008 = 0.3.
void TestColorPages::thresholdFromSlider_data()
{
    QTest::addColumn<double>("slider");
    QTest::addColumn<double>("threshold");
    QTest::newRow("10 sends 0") << 10.0 << 0.0;
    QTest::newRow("30 sends 0.05") << 30.0 << 0.05;
    QTest::newRow("50 sends 0.1") << 50.0 << 0.1;
    QTest::newRow("75 sends 0.3") << 75.0 << 0.3;
    QTest::newRow("100 sends 0.5") << 100.0 << 0.5;
}

void TestColorPages::thresholdFromSlider()
{
    QFETCH(double, slider);
    QFETCH(double, threshold);
    // 0.05 and 0.1 have no exact binary form, so a small tolerance replaces an exact comparison.
    QVERIFY(std::abs(EditorAutoStretchPage::thresholdFromSlider(slider) - threshold) < 1e-6);
}

// The way back is limited to 10..100: thresholds above 0.5 show 100 and negative ones show 10. NaN
// fails every ordered comparison and so needs a row of its own. Neither NaN nor 1e30 may reach a
// conversion to int, which C++ leaves undefined for them.
void TestColorPages::sliderFromThreshold_data()
{
    QTest::addColumn<float>("threshold");
    QTest::addColumn<int>("slider");
    QTest::newRow("0.5 shows 100") << 0.5f << 100;
    QTest::newRow("0.05 shows 30") << 0.05f << 30;
    QTest::newRow("0.1 shows 50") << 0.1f << 50;
    QTest::newRow("high preset 1.0 shows 100") << 1.0f << 100;
    QTest::newRow("0 shows 10") << 0.0f << 10;
    QTest::newRow("negative shows 10") << -3.0f << 10;
    QTest::newRow("huge shows 100") << 1e30f << 100;
    QTest::newRow("NaN shows 10") << std::numeric_limits<float>::quiet_NaN() << 10;
}

void TestColorPages::sliderFromThreshold()
{
    QFETCH(float, threshold);
    QFETCH(int, slider);
    QCOMPARE(EditorAutoStretchPage::sliderFromThreshold(threshold), slider);
}

void TestColorPages::autoPageStretches_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("right");
    // Per channel each end goes to 0 and 255; together the blue range stays inside.
    QTest::newRow("auto level") << "AutoLevel" << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    // All channels share the range 100..163 here, so blue 110 becomes 10 * 255 / 63 = 40 and blue
    // 141 becomes 41 * 255 / 63 = 166.
    QTest::newRow("auto contrast") << "AutoContrast" << qRgb(0, 0, 40) << qRgb(255, 255, 166);
}

void TestColorPages::autoPageStretches()
{
    QFETCH(QString, action);
    QFETCH(QRgb, left);
    QFETCH(QRgb, right);
    PageEditor editor(lowContrastPhoto());
    auto page = openAutoPage(editor, action);
    QVERIFY(page);
    QCOMPARE(page->thresholdBox()->minimum(), 10.0);
    QCOMPARE(page->thresholdBox()->maximum(), 100.0);
    // The worker's middle level clips 0.1 percent, shown at the slider's centre.
    QTRY_COMPARE_WITH_TIMEOUT(page->thresholdBox()->value(), 50.0, 10000);
    QVERIFY(page->presetsButton());
    QVERIFY(!page->resetButton());
    QVERIFY(page->isHistogramEnabled());
    QVERIFY(page->maskFrame());
    // The action carries the threshold and not the slider position: 50 goes out as 0.1.
    const ActionProperty property = page->buildActionProperty(false);
    QCOMPARE(property.value("mode").toString(), action);
    QCOMPARE(property.value("threshold").toFloat(), 0.1f);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    const QImage result = page->resultImage();
    // The photo's rows are all alike, so row 3 stands for any of them; x 0 and 63 are its darkest
    // and lightest columns.
    QCOMPARE(result.pixel(0, 3), left);
    QCOMPARE(result.pixel(63, 3), right);
    page->deactivate();
}

// An empty map counts as nothing stored and leaves the worker's middle level at 50. A map that has
// other keys but no threshold reads as 0 and lands at 10, and so does text that is not a number.
void TestColorPages::autoPageLoadsStoredThreshold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("slider");
    QTest::newRow("level 0.05 at 30") << "AutoLevel" << QVariantMap{{"threshold", 0.05}} << 30.0;
    QTest::newRow("contrast 0.3 at 75") << "AutoContrast" << QVariantMap{{"threshold", 0.3}} << 75.0;
    QTest::newRow("text reads 0, at 10") << "AutoLevel" << QVariantMap{{"threshold", "much"}} << 10.0;
    QTest::newRow("no threshold reads 0") << "AutoContrast" << QVariantMap{{"mode", "AutoContrast"}} << 10.0;
    QTest::newRow("empty map keeps the middle level") << "AutoLevel" << QVariantMap() << 50.0;
    QTest::newRow("stored high preset 1.0 at 100") << "AutoContrast" << QVariantMap{{"threshold", 1.0}} << 100.0;
}

void TestColorPages::autoPageLoadsStoredThreshold()
{
    QFETCH(QString, action);
    QFETCH(QVariantMap, stored);
    QFETCH(double, slider);
    PageEditor editor(lowContrastPhoto());
    std::unique_ptr<EditorAutoStretchPage> page(
        qobject_cast<EditorAutoStretchPage*>(EditorPropertyFactory::create(action, editor.area, editor.area)));
    // A factory result of another type casts to null and stops the test here.
    QVERIFY(page);
    // The stored action is set before show() and activate(), so that the page already has it when
    // it loads.
    page->setDefinedProperty(ActionProperty(action, stored));
    editor.host.show();
    page->show();
    page->activate();
    // Reading the slider earlier could catch it before the stored threshold has been loaded.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->thresholdBox()->value(), slider);
    page->deactivate();
}

void TestColorPages::autoPagePresets()
{
    PageEditor editor(lowContrastPhoto());
    auto page = openAutoPage(editor, "AutoLevel");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QObject owner;
    QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 3);
    // The worker's levels clip 0, 0.1 and 0.5 percent: slider 10, 50 and 100.
    QCOMPARE(actions[0]->isChecked(), false);
    QCOMPARE(actions[1]->isChecked(), true);
    QCOMPARE(actions[2]->isChecked(), false);
    const QImage before = page->resultImage();
    page->choosePreset(actions[2]);
    QCOMPARE(page->thresholdBox()->value(), 100.0);
    QCOMPARE(page->buildActionProperty(false).value("threshold").toFloat(), 0.5f);
    // A check mark shows the state at the time the list was built, so the menu is built again
    // after a choice. The old pointers are dead from here on, and the next preset has to come from
    // the new list.
    qDeleteAll(actions);
    actions = page->presetMenuActions(&owner);
    QCOMPARE(actions[1]->isChecked(), false);
    QCOMPARE(actions[2]->isChecked(), true);
    page->choosePreset(actions[0]);
    QCOMPARE(page->thresholdBox()->value(), 10.0);
    QCOMPARE(page->buildActionProperty(false).value("threshold").toFloat(), 0.0f);
    // Two presets were chosen without a wait between them, so runs may still be going; the result
    // is read when none is left.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    QCOMPARE(page->resultImage().size(), before.size());
    page->deactivate();
}

void TestColorPages::autoPageApplyAndUndo()
{
    const QImage photo = lowContrastPhoto();
    PageEditor editor(photo);
    auto page = openAutoPage(editor, "AutoContrast");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    // The opening run ends before the slider moves, and the slider's run ends before the click, so
    // the steps cannot overlap.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->thresholdBox()->setValue(30);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Entry 0 exists from the opening of the photo, so the applied action is entry 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("AutoContrast"));
    QCOMPARE(recorded.value("threshold").toFloat(), 0.05f);
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(0, 0), qRgb(0, 0, 40), 10000);
    // QImage treats pictures of different formats as unequal, hence the conversion before
    // comparing.
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(0, 0), photo.pixel(0, 0));
}

void TestColorPages::colorPagePreviewsAndApplies()
{
    const QImage photo = filledPhoto(QSize(32, 24), qRgb(100, 100, 100));
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyColor>(editor, "Color");
    QVERIFY(page);
    SETTLE(page);
    QVERIFY(page->controls());
    QVERIFY(page->isHistogramEnabled());
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(!page->applyButton()->isEnabled());
    const ActionProperty neutral = page->buildActionProperty(false);
    QCOMPARE(neutral.name(), QStringLiteral("Color"));
    // Even with nothing changed the action holds one filter entry, so its presence says nothing
    // about a change.
    QCOMPARE(neutral.value("filterList").toList().size(), 1);
    page->controls()->slider("brightness")->setValue(60);
    QVERIFY(page->isChanged());
    QVERIFY(page->resetButton()->isEnabled());
    QVERIFY(page->applyButton()->isEnabled());
    // The photo is 100 throughout, so a red above 110 can only come from a run with the new
    // brightness and not from the opening run.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull() && qRed(page->resultImage().pixel(4, 4)) > 110, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    // Taken once the page is idle, this value is what the applied full picture must match exactly.
    const int brightened = qRed(page->resultImage().pixel(4, 4));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Color"));
    QTRY_COMPARE_WITH_TIMEOUT(qRed(editor.area->currentImage().pixel(4, 4)), brightened, 10000);
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(4, 4), photo.pixel(4, 4));

    // Reopened on the recorded action the controls show its value; reset goes back.
    page->setDefinedProperty(recorded);
    page->activate();
    QCOMPARE(page->controls()->slider("brightness")->value(), 60.0);
    page->resetButton()->click();
    QCOMPARE(page->controls()->slider("brightness")->value(), 0.0);
    QVERIFY(!page->resetButton()->isEnabled());
    page->deactivate();
}

void TestColorPages::colorPageApplyWithoutChangeCloses()
{
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(100, 100, 100)));
    auto page = openShownPage<EditorPropertyColor>(editor, "Color");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    // An unchanged page keeps its apply button disabled, and click() does nothing on a disabled
    // button, so it is enabled by force to reach the handler.
    page->applyButton()->setEnabled(true);
    page->applyButton()->click();
    QVERIFY(!page->isActive());
    // The short wait runs the event loop, so that a wrongly started run would have time to add an
    // entry.
    QTest::qWait(50);
    QCOMPARE(editor.area->historyManager()->count(), 1);
}

void TestColorPages::colorPageWaitsForAPaintedMask()
{
    PageEditor editor(filledPhoto(QSize(32, 24), qRgb(100, 100, 100)));
    auto page = openShownPage<EditorPropertyColor>(editor, "Color");
    SETTLE(page);
    // A brush mask shown but not painted yet.
    editor.area->maskItem()->setBrushMode(0);
    editor.area->maskItem()->setBrushMode(1);
    editor.area->maskItem()->setVisible(true);
    // With the mask visible but empty, a moved slider counts as a change for the controls but not
    // for the page, so both buttons stay disabled.
    QVERIFY(!page->hasMask());
    page->controls()->slider("brightness")->setValue(40);
    QVERIFY(page->controls()->hasChanges());
    QVERIFY(!page->isChanged());
    QVERIFY(!page->resetButton()->isEnabled());
    QVERIFY(!page->applyButton()->isEnabled());
    editor.area->maskItem()->setVisible(false);
    // Once the mask is hidden, the next slider movement makes the same kind of change count again.
    page->controls()->slider("brightness")->setValue(50);
    QVERIFY(page->resetButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing() && page->runsInFlight() == 0, 10000);
    page->deactivate();
}

// The test class is declared in a .cpp file, so its moc output has to be included below; without
// it the class has no meta-object and does not link.
QTEST_MAIN(TestColorPages)

#include "tst_colorpages.moc"
