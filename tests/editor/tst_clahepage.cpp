/*
 * Exercises the CLAHE property page inside a working editor: its controls and defaults, the
 * preview it computes, the presets menu, the recorded action and its reaction to a canceled run. A
 * test builds its own editor on a generated picture, opens the page through openPage and waits for
 * settled before it changes anything, because opening the page already leads to a first preview.
 * It then moves sliders, spies on the requests sent to the processor, or hands the page a finished
 * run directly. The applied action is also replayed in a separate worker, which ties the recorded
 * values to the picture.
 */
#include "KernelTestSupport.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/hdr/EditorPropertyCLAHE.h"
#include "editor/workers/FilterHDRWorker.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

// Looks the page up by name in the editor's property box and returns null when the box has no page
// of this class. The lookup comes first, so nothing is shown in that case; the tests use the
// pointer without deleting it.
EditorPropertyCLAHE* openPage(PageEditor& editor, const ActionProperty& stored = ActionProperty())
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyCLAHE*>(box->page(QStringLiteral("CLAHE")));
    if (!page)
        return nullptr;
    box->showPropertyWidget(QStringLiteral("CLAHE"), stored);
    return page;
}

// Needs a preview image as well as an idle page, since a page that has not begun its first run is
// idle too. After a slider change the old preview is still there, so a test that needs the new one
// must also compare the images.
bool settled(EditorPropertyCLAHE* page)
{
    return !page->previewResultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

// Builds the menu anew on each call, so the ticks reflect the slider values of that moment.
// Returns the texts of the ticked entries in menu order, or an empty list when no preset matches.
QStringList checkedPresets(EditorPropertyCLAHE* page, QObject* owner)
{
    QStringList checked;
    for (QAction* action : page->presetMenuActions(owner)) {
        if (!action->isSeparator() && action->isChecked())
            checked << action->text();
    }
    return checked;
}

} // namespace

class TestClahePage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // sliderChangeSendsEveryValue reads an ActionProperty back out of a recorded signal
        // argument, which is a QVariant, so the type has to be known to Qt before that test runs.
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    void controlsAndDefaults();
    void moreToggleShowsHiddenSliders();
    void storedActionStillLoadsDefaults();
    void sliderChangeSendsEveryValue();
    void applyRecordsActionThatReplays();
    void presetsMenu_data();
    void presetsMenu();
    void choosingPresetSetsAmountAndRadius();
    void canceledRunRestoresControls();
    void canceledRunWithoutChangeClosesPage();
};

void TestClahePage::controlsAndDefaults()
{
    PageEditor editor(generatedPicture(160, 120, 3));
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(page->amountBox()->value(), 50.0);
    QCOMPARE(page->radiusBox()->value(), 100.0);
    QCOMPARE(page->brightnessBox()->value(), 0.0);
    QCOMPARE(page->saturationBox()->value(), 0.0);
    // The extra parentheses keep the commas of the brace list from splitting the macro's
    // arguments. The stops are unevenly spaced, and those of the radius start at 1, not 0.
    QCOMPARE(page->amountBox()->slider()->stops(), (std::vector<int>{0, 20, 40, 50, 60, 80, 100}));
    QCOMPARE(page->radiusBox()->slider()->stops(), (std::vector<int>{1, 5, 30, 60, 80, 100}));
    QCOMPARE(page->saturationBox()->minimum(), -100.0);
    QCOMPARE(page->saturationBox()->maximum(), 100.0);
    QCOMPARE(page->brightnessBox()->minimum(), -100.0);
    QCOMPARE(page->brightnessBox()->maximum(), 100.0);
    for (CoSliderBox* box : {page->amountBox(), page->radiusBox(), page->brightnessBox(), page->saturationBox()}) {
        QVERIFY(!box->hasTracking());
        QCOMPARE(box->slider()->sliderType(), int(CoSlider::Bar));
    }
    QVERIFY(page->presetsButton());
    QVERIFY(page->compareButton());
    QVERIFY(page->cancelButton());
    QVERIFY(page->applyButton());
    QVERIFY(page->isHistogramEnabled());
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("CLAHE"));
    QCOMPARE(built.text(), QCoreApplication::translate("", "filter/clahe"));
    QCOMPARE(built.value("type").toInt(), 0);
    // The equalised preview differs from the photo.
    QVERIFY(page->previewResultImage() != editor.area->currentImage());
}

void TestClahePage::moreToggleShowsHiddenSliders()
{
    PageEditor editor(generatedPicture(120, 90, 4));
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(page->moreToggles().size(), 1);
    // isHidden reports the widget's own hidden state, whereas isVisible would also depend on
    // whether its parents are on screen.
    QVERIFY(page->brightnessBox()->isHidden());
    QVERIFY(page->saturationBox()->isHidden());
    // Hidden sliders are still sent.
    const ActionProperty hidden = page->buildActionProperty(false);
    QVERIFY(hidden.contains("brightness"));
    QVERIFY(hidden.contains("saturation"));
    page->moreToggles().first()->toggle();
    QVERIFY(!page->brightnessBox()->isHidden());
    QVERIFY(!page->saturationBox()->isHidden());
    page->moreToggles().first()->toggle();
    QVERIFY(page->brightnessBox()->isHidden());
    QVERIFY(page->saturationBox()->isHidden());
}

// Each stored value differs from its default, so a page that took over even one of them would fail
// here. The page is expected to open with 50, 100, 0 and 0 whatever the action holds.
void TestClahePage::storedActionStillLoadsDefaults()
{
    PageEditor editor(generatedPicture(120, 90, 5));
    editor.host.show();
    const ActionProperty stored(QStringLiteral("CLAHE"), {{"type", 0}, {"amount", 80}, {"radius", 30},
                                                          {"brightness", 40}, {"saturation", -60}});
    EditorPropertyCLAHE* page = openPage(editor, stored);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(page->amountBox()->value(), 50.0);
    QCOMPARE(page->radiusBox()->value(), 100.0);
    QCOMPARE(page->brightnessBox()->value(), 0.0);
    QCOMPARE(page->saturationBox()->value(), 0.0);
}

void TestClahePage::sliderChangeSendsEveryValue()
{
    PageEditor editor(generatedPicture(120, 90, 6));
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    const QImage before = page->previewResultImage();
    // Created after the page has settled, so the request that came from opening is not counted and
    // one slider change must give exactly one.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->saturationBox()->setValue(-100);
    QCOMPARE(requests.count(), 1);
    // The action is the fourth argument of the signal, hence index 3. Moving one slider sends the
    // other three values along, so the worker never has to remember an earlier request.
    const ActionProperty sent = requests.at(0).at(3).value<ActionProperty>();
    QCOMPARE(sent.value("type").toInt(), 0);
    QCOMPARE(sent.value("amount").toDouble(), 50.0);
    QCOMPARE(sent.value("radius").toDouble(), 100.0);
    QCOMPARE(sent.value("brightness").toDouble(), 0.0);
    QCOMPARE(sent.value("saturation").toDouble(), -100.0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->previewResultImage() != before, 20000);
    // Saturation -100 leaves no colour in the preview.
    const QColor pixel = QColor(page->previewResultImage().pixel(60, 45));
    // The difference of up to 2 leaves room for rounding: 120, 122, 120 passes as grey and 120,
    // 123, 120 does not.
    QVERIFY2(qAbs(pixel.red() - pixel.green()) <= 2 && qAbs(pixel.green() - pixel.blue()) <= 2,
             qPrintable(pixel.name()));
}

void TestClahePage::applyRecordsActionThatReplays()
{
    const QImage photo = generatedPicture(160, 120, 7);
    PageEditor editor(photo);
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    page->amountBox()->setValue(80);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    const QImage before = editor.area->currentImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history counts the opened picture too, so one applied action makes 2 entries and stands
    // at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("CLAHE"));
    QCOMPARE(recorded.value("type").toInt(), 0);
    QCOMPARE(recorded.value("amount").toDouble(), 80.0);
    const QImage applied = editor.area->currentImage();
    QVERIFY(applied != before);
    // The stored action run through a fresh worker gives the applied picture.
    FilterHDRWorker worker;
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage replayed = worker.process(before.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                           recorded.parameters(), 0, 100);
    // QImage equality also compares the pixel format, so both sides are brought to the same one
    // before their pixels are compared.
    QCOMPARE(replayed.convertToFormat(QImage::Format_ARGB32), applied.convertToFormat(QImage::Format_ARGB32));
    history->undo();
    QCOMPARE(editor.area->currentImage(), before);
}

void TestClahePage::presetsMenu_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("checked");
    // A preset is ticked when amount and radius both match it. In the last two rows one of the
    // pair misses: 60 is a slider stop but no preset's radius for amount 50, and 55 is no preset
    // amount for radius 100.
    QTest::newRow("defaults") << 50 << 100 << 1;
    QTest::newRow("radius 30 group") << 100 << 30 << 1;
    QTest::newRow("radius between groups") << 50 << 60 << 0;
    QTest::newRow("amount off the levels") << 55 << 100 << 0;
}

void TestClahePage::presetsMenu()
{
    QFETCH(int, amount);
    QFETCH(int, radius);
    QFETCH(int, checked);
    PageEditor editor(generatedPicture(80, 60, 8));
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    // With signals blocked the page hears nothing of the new values and starts no run for a
    // half-set pair. The menu must therefore take its ticks from the boxes themselves.
    page->amountBox()->blockSignals(true);
    page->radiusBox()->blockSignals(true);
    page->amountBox()->setValue(amount);
    page->radiusBox()->setValue(radius);
    page->amountBox()->blockSignals(false);
    page->radiusBox()->blockSignals(false);
    QObject owner;
    QCOMPARE(checkedPresets(page, &owner).size(), checked);
}

void TestClahePage::choosingPresetSetsAmountAndRadius()
{
    PageEditor editor(generatedPicture(120, 90, 9));
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QObject owner;
    QAction* target = nullptr;
    for (QAction* action : page->presetMenuActions(&owner)) {
        const ActionProperty level = actionPropertyFromAction(action);
        if (!action->isSeparator() && level.value("radius").toInt() == 10)
            target = action;
    }
    QVERIFY(target);
    const ActionProperty level = actionPropertyFromAction(target);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->choosePreset(target);
    // Choosing a preset sets two sliders but must send a single request, not one for each slider.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(page->amountBox()->value(), double(level.value("amount").toInt()));
    // 10 is not among the radius stops 1, 5, 30, 60, 80 and 100, so this also shows that a value
    // set by a preset is not pulled to the nearest stop.
    QCOMPARE(page->radiusBox()->value(), 10.0);
    QCOMPARE(checkedPresets(page, &owner), QStringList{target->text()});
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
}

void TestClahePage::canceledRunRestoresControls()
{
    PageEditor editor(generatedPicture(120, 90, 10));
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    page->radiusBox()->setValue(30);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    // Sets up a canceled run by hand: the run with radius 30 has finished, then the box moves to 5
    // without the page noticing. The null image with status 1 reports the cancel, and the page
    // must go back to 30, the last finished value, not to the default 100.
    page->radiusBox()->blockSignals(true);
    page->radiusBox()->setValue(5);
    page->radiusBox()->blockSignals(false);
    page->processFinished(QImage(), page->buildActionProperty(true), 1);
    QCOMPARE(page->radiusBox()->value(), 30.0);
    QVERIFY(page->isActive());
}

void TestClahePage::canceledRunWithoutChangeClosesPage()
{
    PageEditor editor(generatedPicture(120, 90, 11));
    editor.host.show();
    EditorPropertyCLAHE* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QVERIFY(page->isActive());
    // No value has changed since the page opened, so there is no earlier setting to go back to and
    // the same cancel closes the page and drops its preview. The wait allows the closing to pass
    // through the event loop.
    page->processFinished(QImage(), page->buildActionProperty(true), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isActive(), 5000);
    QVERIFY(page->previewResultImage().isNull());
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestClahePage)

#include "tst_clahepage.moc"
