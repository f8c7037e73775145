/*
 * Drives the HDR property page as a user would. A page test builds an editor on a small picture,
 * opens the page through the editor's property box, waits until the preview has settled, then
 * changes a control and checks the request, the preview, the recorded action or the restored
 * values. The testing mode is global, so these tests set it with a guard before the editor exists.
 * The range parser is tested on a bare slider box. For the screenshot, the program runs again as a
 * child under a virtual screen, where the page is shown and the screen saved as a picture.
 */
#include "KernelTestSupport.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/hdr/EditorPropertyHDR.h"
#include "editor/workers/FilterHDRWorker.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

// Looks the page up in the property box and then has the box show it with the stored values. The
// box hands out the page, so callers must not delete it, and the pointer is of use only while the
// editor exists. The result is null when the box has no page of this type under "Hdr".
EditorPropertyHDR* openPage(PageEditor& editor, const ActionProperty& stored = ActionProperty())
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyHDR*>(box->page(QStringLiteral("Hdr")));
    if (!page)
        return nullptr;
    box->showPropertyWidget(QStringLiteral("Hdr"), stored);
    return page;
}

// True when a preview exists and no run is active or pending. The image alone is not enough after
// a control has changed, because the picture of an earlier run may still be there. Tests therefore
// wait for all three conditions before they go on.
bool settled(EditorPropertyHDR* page)
{
    return !page->previewResultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

// Sets the global testing mode for one scope and puts the former value back. A failing QVERIFY
// returns from the test at once, and the destructor still runs then, so the mode does not leak
// into the next test. Declare it before the editor, since the page's controls depend on the mode.
struct TestingMode {
    explicit TestingMode(bool on) : was(isTestingMode()) { setTestingMode(on); }
    ~TestingMode() { setTestingMode(was); }
    bool was;
};

// Used both where the child is started and in main(), so that the two agree on the argument that
// selects runChild().
const char* const ChildSwitch = "--under-xvfb";

// The page open on a uniform purple photo: the look turns it into one other colour, which the
// screen must show in the middle of the view.
int runChild(const QString& output)
{
    // The resource path, the theme and the screen size are set before the first widget is built.
    // The size is that of the virtual screen which screenshot() asks for.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    selectTheme("basic");
    EditorPropertyWidget::setScreenSizeOverride(QSize(1000, 800));
    const QRgb purple = qRgb(200, 0, 200);
    PageEditor editor(filledPhoto(QSize(200, 100), purple));
    editor.host.show();
    // The exit code tells which step failed: 3 the window was not exposed, 2 there is no page, 4
    // no settled preview within 30 seconds, 5 the look is not one new colour, 1 the picture could
    // not be saved.
    if (!QTest::qWaitForWindowExposed(&editor.host))
        return 3;
    EditorPropertyHDR* page = openPage(editor);
    if (!page)
        return 2;
    if (!QTest::qWaitFor([&]() { return settled(page); }, 30000))
        return 4;
    // On a uniform photo the look must be uniform too, so the centre of the 200 x 100 picture has
    // to match the pixel near its corner. QColor takes the QRgb as opaque, so the comparison with
    // pixel (10, 10) also demands full alpha there.
    const QColor look = QColor(page->previewResultImage().pixel(100, 50));
    if (look.rgb() == purple || page->previewResultImage().pixel(10, 10) != look.rgb())
        return 5;
    QWidget* viewport = editor.area->view()->viewport();
    const QPoint centre = viewport->mapToGlobal(viewport->rect().center());
    // An area of 80 x 40 around the middle of the view, in global coordinates because it is
    // compared with a picture of the whole screen.
    const QRect cell(centre - QPoint(40, 20), QSize(80, 40));
    TestSupport::writeCellNote(output, cell, look);
    // Accepts the screen once more than half of the cell, that is over 1600 of its 3200 pixels,
    // lies within 12 of the look colour.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, cell, look, 12) > cell.width() * cell.height() / 2;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// Page tests build their own editor, so no picture, history or control value passes from one to
// the next.
class TestHdrPage : public QObject {
    Q_OBJECT

private slots:
    void controlsAndDefaults();
    void sliderReleasePreviewsOnceAndVibranceZeroDisablesSkinTones();
    void applyRecordsOneEntryAndUndoRestores();
    void presetsMenuChecksTheMatchingLevel();
    void storedPropertyLoads();
    void canceledRunRestoresControls();
    void canceledRunWithoutChangeClosesPage();
    void testingModeBuildsOperatorControls();
    void operatorCaptionsFitTheirBars();
    void rangeText_data();
    void rangeText();
    void screenshot();

private:
    // Holds the files of the screenshot run and is deleted with the test object.
    QTemporaryDir m_dir;
};

void TestHdrPage::controlsAndDefaults()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(160, 120, 3));
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(page->amountBox()->value(), 50.0);
    QCOMPARE(page->radiusBox()->value(), 100.0);
    QCOMPARE(page->vibranceBox()->value(), 50.0);
    QCOMPARE(page->amountBox()->minimum(), 0.0);
    QCOMPARE(page->amountBox()->maximum(), 100.0);
    QCOMPARE(page->radiusBox()->minimum(), 1.0);
    // The lowest stop is 1 and not 0, in step with the minimum of the radius box.
    QCOMPARE(page->radiusBox()->slider()->stops(), (std::vector<int>{1, 5, 30, 60, 80, 100}));
    QCOMPARE(page->vibranceBox()->slider()->stops(), (std::vector<int>{0, 20, 40, 50, 60, 80, 100}));
    for (CoSliderBox* box : {page->amountBox(), page->radiusBox(), page->vibranceBox()}) {
        // Without tracking, a drag is to report its value on release only, so a preview is not
        // asked for at each step of the way.
        QVERIFY(!box->hasTracking());
        QCOMPARE(box->slider()->sliderType(), int(CoSlider::Bar));
    }
    QVERIFY(page->skintonesBox()->isEnabled());
    QVERIFY(page->skintonesBox()->isChecked());
    // Outside the testing mode there is no operator list and nothing to unfold. The brightness box
    // exists but stays hidden, and its 0 is still written to the property below.
    QVERIFY(!page->operatorBox());
    QVERIFY(page->moreToggles().isEmpty());
    QVERIFY(page->brightnessBox()->isHidden());
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("type").toInt(), 1);
    QVERIFY(!built.contains("tonemap"));
    QCOMPARE(built.value("brightness").toDouble(), 0.0);
    // The preview is the worker's look, not the photo.
    QVERIFY(page->previewResultImage() != editor.area->currentImage());
}

void TestHdrPage::sliderReleasePreviewsOnceAndVibranceZeroDisablesSkinTones()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(160, 120, 4));
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    // Created after the first preview has settled, so the run that opening the page starts is not
    // counted.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->amountBox()->setValue(80);
    // Compared without waiting: the request has to be sent inside setValue(), and only once. Its
    // fourth argument carries the parameters of the run.
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(3).value<ActionProperty>().value("amount").toDouble(), 80.0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    page->vibranceBox()->setValue(0);
    QVERIFY(!page->skintonesBox()->isEnabled());
    // A disabled check box still writes its key, so the property stays complete while the vibrance
    // is 0.
    QVERIFY(page->buildActionProperty(false).contains("skintones"));
    // Lets the run end before the next change, so each step starts from an idle page.
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    page->vibranceBox()->setValue(30);
    QVERIFY(page->skintonesBox()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
}

void TestHdrPage::applyRecordsOneEntryAndUndoRestores()
{
    TestingMode mode(false);
    const QImage photo = generatedPicture(160, 120, 5);
    PageEditor editor(photo);
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    // Moves the radius away from its default of 100, so the recorded 30 proves that the control's
    // value is stored. Amount and vibrance stay at 50 and show that untouched values are recorded
    // as well.
    page->radiusBox()->setValue(30);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    // Taken while the preview is already on the page but before it is applied. Undo has to bring
    // back exactly this image.
    const QImage before = editor.area->currentImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history starts with one entry, so applying makes it two and the new action sits at index
    // 1. The wait is needed because the apply does its work after click() has returned.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Hdr"));
    QCOMPARE(recorded.value("type").toInt(), 1);
    QCOMPARE(recorded.value("amount").toDouble(), 50.0);
    QCOMPARE(recorded.value("radius").toDouble(), 30.0);
    QCOMPARE(recorded.value("vibrance").toDouble(), 50.0);
    QVERIFY(editor.area->currentImage() != before);
    history->undo();
    QCOMPARE(history->undoCount(), 0);
    QCOMPARE(editor.area->currentImage(), before);
}

void TestHdrPage::presetsMenuChecksTheMatchingLevel()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(160, 120, 6));
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QObject owner;
    const QList<QAction*> actions = page->presetMenuActions(&owner);
    QStringList checked;
    QAction* level4 = nullptr;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        if (action->isChecked())
            checked << action->text();
        // The level is found by the parameters its action carries, amount 100 and radius 30, and
        // not by its position or its text.
        const ActionProperty level = actionPropertyFromAction(action);
        if (level.value("amount").toInt() == 100 && level.value("radius").toInt() == 30)
            level4 = action;
    }
    // Comparing the whole list checks two things: the entry for the default amount of 50 is
    // ticked, and no other one is.
    QCOMPARE(checked, QStringList{"50% *"});
    QVERIFY(level4);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // The preset moves two controls, the amount from 50 to 100 and the radius from 100 to 30, yet
    // it must send one request and not one for each box.
    page->choosePreset(level4);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(page->amountBox()->value(), 100.0);
    QCOMPARE(page->radiusBox()->value(), 30.0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
}

void TestHdrPage::storedPropertyLoads()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(160, 120, 7));
    editor.host.show();
    // Each value except the type differs from the page's default (amount 50, radius 100, vibrance
    // 50, brightness 0, skin tones on), so a key that is not loaded fails its check.
    const ActionProperty stored(QStringLiteral("Hdr"), {{"type", 1}, {"amount", 30}, {"radius", 60}, {"vibrance", 0},
                                                        {"brightness", 20}, {"skintones", false}});
    EditorPropertyHDR* page = openPage(editor, stored);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QCOMPARE(page->amountBox()->value(), 30.0);
    QCOMPARE(page->radiusBox()->value(), 60.0);
    QCOMPARE(page->vibranceBox()->value(), 0.0);
    QCOMPARE(page->brightnessBox()->value(), 20.0);
    QVERIFY(!page->skintonesBox()->isChecked());
}

void TestHdrPage::canceledRunRestoresControls()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(160, 120, 9));
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    page->amountBox()->setValue(80);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page) && page->runsInFlight() == 0, 20000);
    // With the signals blocked the new values start no run. Otherwise 20 and 10 would be previewed
    // and become the values to go back to.
    page->amountBox()->blockSignals(true);
    page->amountBox()->setValue(20);
    page->vibranceBox()->blockSignals(true);
    page->vibranceBox()->setValue(10);
    page->amountBox()->blockSignals(false);
    page->vibranceBox()->blockSignals(false);
    // The result of a canceled run: the controls go back to the last previewed values.
    page->processFinished(QImage(), page->buildActionProperty(true), 1);
    // 80 was previewed and comes back instead of 20. The vibrance was never previewed at another
    // value than 50, so 10 is dropped. The page stays open because there was a change to take
    // back.
    QCOMPARE(page->amountBox()->value(), 80.0);
    QCOMPARE(page->vibranceBox()->value(), 50.0);
    QVERIFY(page->isActive());
}

void TestHdrPage::canceledRunWithoutChangeClosesPage()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(160, 120, 10));
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QVERIFY(page->isActive());
    // The same canceled result as in canceledRunRestoresControls(), but the controls still hold
    // what was last previewed. With nothing to take back, the page closes.
    page->processFinished(QImage(), page->buildActionProperty(true), 1);
    // Polls because the page need not be closed by the time processFinished() returns.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isActive(), 5000);
    QCOMPARE(page->amountBox()->value(), 50.0);
}

// Every slider an operator brings reads its caption whole inside its bar ("Chromatic Adapta..."
// was cut on the page's width).
void TestHdrPage::operatorCaptionsFitTheirBars()
{
    TestingMode mode(true);
    PageEditor editor(generatedPicture(120, 90, 8));
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QComboBox* combo = page->operatorBox();
    QVERIFY(combo);
    int sliders = 0;
    QStringList clipped;
    // Starts at 1 because entry 0 is "None", which brings no parameters.
    for (int i = 1; i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        // Lets the layout give the new sliders their width before they are painted and measured.
        QApplication::processEvents();
        for (const QVariant& item : page->operatorParameters()) {
            // Each parameter is a map with its control under "widget". Controls that are not
            // sliders give null here and are skipped.
            auto* box = qobject_cast<CoSliderBox*>(item.toMap().value("widget").value<QObject*>());
            if (!box)
                continue;
            ++sliders;
            // Forces the slider to paint now, so the clipped text read next belongs to its present
            // caption and width.
            box->slider()->grab();
            if (!box->slider()->clippedText().isEmpty())
                clipped << combo->itemText(i) + ": " + box->slider()->clippedText();
        }
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    }
    // Guards against an empty pass: if no sliders were found, the list of clipped captions would
    // be empty as well.
    QVERIFY(sliders > 10);
    QCOMPARE(clipped, QStringList());
}

void TestHdrPage::testingModeBuildsOperatorControls()
{
    TestingMode mode(true);
    PageEditor editor(generatedPicture(120, 90, 8));
    editor.host.show();
    EditorPropertyHDR* page = openPage(editor);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 20000);
    QComboBox* combo = page->operatorBox();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 10);
    QCOMPARE(combo->maxVisibleItems(), 10);
    QStringList texts, types;
    // Texts and types are collected in the same order, so the two comparisons also pin which type
    // belongs to which caption, such as "reinhard02" to "Reinhard 2002".
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
        types << combo->itemData(i).toString();
    }
    QCOMPARE(texts, (QStringList{"None", "Reinhard", "Reinhard 2002", "Fattal", "Durand", "Drago", "Ashikhmin",
                                 "Pattanaik", "Mai", "Local Laplacian"}));
    QCOMPARE(types, (QStringList{"", "reinhard05", "reinhard02", "fattal02", "durand", "drago", "ashikhmin",
                                 "pattanaik00", "mai", "laplacian"}));
    QCOMPARE(page->moreToggles().size(), 1);
    QVERIFY(page->brightnessBox()->isHidden());
    page->moreToggles().first()->toggle();
    QVERIFY(!page->brightnessBox()->isHidden());
    // Unfolding the extra controls does not choose an operator, so the property still has no
    // "tonemap" entry.
    QVERIFY(!page->buildActionProperty(false).contains("tonemap"));

    // Selected by type and not by index, so this step does not depend on the order of the list.
    combo->setCurrentIndex(combo->findData(QStringLiteral("reinhard05")));
    QVariantMap brightness;
    // Looks for the operator's own "brightness" parameter, which is separate from the page's
    // brightness box and is stored inside the "tonemap" map.
    for (const QVariant& item : page->operatorParameters())
        if (item.toMap().value("name") == "brightness")
            brightness = item.toMap();
    auto* box = qobject_cast<CoSliderBox*>(brightness.value("widget").value<QObject*>());
    QVERIFY(box);
    QCOMPARE(box->minimum(), -20.0);
    QCOMPARE(box->maximum(), 20.0);
    QCOMPARE(box->slider()->stops().size(), size_t(3));
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("tonemap").toMap().value("type").toString(), QStringLiteral("reinhard05"));
    QCOMPARE(built.value("tonemap").toMap().value("brightness").toDouble(), box->value());
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);

    combo->setCurrentIndex(combo->findData(QStringLiteral("pattanaik00")));
    QWidget* acon = nullptr;
    for (const QVariant& item : page->operatorParameters())
        if (item.toMap().value("name") == "acon")
            acon = qobject_cast<QWidget*>(item.toMap().value("widget").value<QObject*>());
    QVERIFY(acon);
    // "local" and "autolum" are off by default, so "acon" may be used.
    QVERIFY(acon->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);

    // Going back to "None" must remove both the operator's controls and its entry in the property.
    combo->setCurrentIndex(0);
    QVERIFY(page->operatorParameters().isEmpty());
    QVERIFY(!page->buildActionProperty(false).contains("tonemap"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
}

void TestHdrPage::rangeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("stops");
    QTest::newRow("one stop") << "-20, 0, 20" << -20.0 << 20.0 << 3;
    // A single number gives no range: the box ends up with 0 to 100 and just the two ends as
    // stops. With three numbers the outer ones are the ends and the middle one is a further stop,
    // which makes three.
    QTest::newRow("one part") << "5" << 0.0 << 100.0 << 2;
    QTest::newRow("two parts") << "0.01, 1.0" << 0.01 << 1.0 << 2;
}

void TestHdrPage::rangeText()
{
    QFETCH(QString, text);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, stops);
    CoSliderBox box(true);
    // The parser is static and needs only a slider box, so no editor or page is built here.
    EditorPropertyHDR::applyRangeText(&box, text);
    QCOMPARE(box.minimum(), minimum);
    QCOMPARE(box.maximum(), maximum);
    QCOMPARE(int(box.slider()->stops().size()), stops);
}

void TestHdrPage::screenshot()
{
    DMX_REQUIRE_XVFB();
    // Returns a text that describes the problem, empty on success, which QVERIFY2 then prints.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("hdr-page.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestHdrPage>(argc, argv, ChildSwitch, runChild, nullptr, [] {
        // The signal spies keep ActionProperty arguments in a QVariant, so the type has to be
        // registered before the tests run. English is loaded because captions are compared with
        // English words.
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    });
}
#include "tst_hdrpage.moc"
