/*
 * Drives the Auto Color property page inside an editor and checks what it requests, shows and
 * records. OpenPage creates the page through the factory and attaches a spy before anything loads,
 * and pageRuns then picks the page's own requests out of the processor's traffic. The expected
 * images come from a worker run apart from the page. Requests are counted straight after an
 * action, while results arrive later and are waited for with pageSettled or the QTRY macros. The
 * global testing mode decides which controls a page has, so it has to be set before the page is
 * created.
 */
#include "PropertyPageSupport.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorPropertyAutoColor.h"
#include "editor/workers/FilterAutocolorWorker.h"
#include "TestSupport.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A warm cast over a ramp of levels.
QImage warmPhoto()
{
    QImage image(48, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // v runs from 40 to 228 across the width. Red lies 25 above green except in the last
            // column, where 258 is held to 255, and the y term makes blue differ from row to row.
            const int v = 40 + 4 * x;
            image.setPixel(x, y, qRgb(std::min(255, v + 30), v + 5, std::max(0, v - 25 + y)));
        }
    return image;
}

// What the worker makes of the photo with these parameters, run on its own.
QImage workerResult(const QImage& photo, const QVariantMap& parameters)
{
    // Has its own controller and worker, so it shares no state with the page and may be called
    // while the page is still processing.
    FilterWorkerController controller(2);
    FilterAutocolorWorker worker;
    worker.setController(&controller);
    return worker.process(photo, parameters, 0, 100);
}

// The page's own runs among the processor's requests (the frame also counts the histogram there).
struct OpenPage;
// Declared ahead of OpenPage; the body has to wait until the struct is complete because it reads
// its members.
QList<ActionProperty> pageRuns(const OpenPage& open);

// The parameters the page set, without the frame's own ("_maskSourcePtr").
QStringList pageKeys(const ActionProperty& property)
{
    QStringList keys;
    for (const QString& key : property.parameters().keys())
        if (!key.startsWith('_'))
            keys << key;
    return keys;
}

// The page for the action, opened on a stored action, with a spy on its runs before it loads.
struct OpenPage {
    std::unique_ptr<EditorPropertyAutoColor> page;
    std::unique_ptr<QSignalSpy> requests;

    OpenPage(PageEditor& editor, const ActionProperty& stored = ActionProperty())
    {
        // The cast gives null if the factory returns nothing or a page of another class. The
        // constructor then stops with requests still null, so a test has to check page before it
        // calls pageRuns.
        page.reset(qobject_cast<EditorPropertyAutoColor*>(
            EditorPropertyFactory::create(QStringLiteral("AutoColor"), editor.area, editor.area)));
        if (!page)
            return;
        // The spy must exist before activate, or the first preview request would be missing and
        // the counts in the tests would be one short.
        requests = std::make_unique<QSignalSpy>(page->processor(), &FilterProcessor::processRequested);
        page->setDefinedProperty(stored);
        editor.host.show();
        page->show();
        page->activate();
    }
};

QList<ActionProperty> pageRuns(const OpenPage& open)
{
    QList<ActionProperty> runs;
    // The request's second argument is the worker meant to run; comparing it with the page's own
    // worker drops the histogram requests. The list is built anew from the spy on each call, so an
    // index taken earlier stays valid as later runs are appended.
    for (int i = 0; i < open.requests->count(); ++i)
        if (open.requests->at(i).at(1).value<FilterWorker*>() == open.page->worker())
            runs << sentAt(*open.requests, i);
    return runs;
}

} // namespace

class TestAutocolorPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Has to come before the first spy, because QSignalSpy stores signal arguments as QVariant
        // and needs their types known to the meta-type system.
        ActionProperty::registerMetaType();
        // The program's English texts, so that a caption left as a raw key shows.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    void init()
    {
        setTestingMode(false);
        // A fixed screen size keeps the page's layout from depending on the machine that runs the
        // tests.
        EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080));
    }
    // Runs after a failed test too. A failing QVERIFY returns from the test function at once, so
    // the testing mode could not be reset reliably at the end of the test itself.
    void cleanup()
    {
        setTestingMode(false);
        EditorPropertyWidget::setScreenSizeOverride(QSize());
    }

    void opensWithTheMiddleStrength();
    void loadsStoredThreshold_data();
    void loadsStoredThreshold();
    void emptyActionResetsTheSlider();
    void presetsMenu();
    void sliderChangePreviewsOnce();
    void applyRecordsAndReplays();
    void cancelClosesThePage();
    void testingModeOffersMethodsAndStretches();
    void testingModeSettingsSurviveALoad();
};

void TestAutocolorPage::opensWithTheMiddleStrength()
{
    const QImage photo = warmPhoto();
    PageEditor editor(photo);
    OpenPage open(editor);
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(page);
    QCOMPARE(page->actionName(), QStringLiteral("AutoColor"));
    // The method buttons and the two stretch boxes belong to the testing mode; outside it they are
    // not created at all, and their accessors return null.
    QVERIFY(!page->modeGroup());
    QVERIFY(!page->levelBox());
    QVERIFY(!page->contrastBox());
    QVERIFY(page->findChildren<QRadioButton*>().isEmpty());
    QVERIFY(page->presetsButton() && page->compareButton() && page->cancelButton() && page->applyButton());
    QVERIFY(page->isHistogramEnabled());
    QVERIFY(page->maskFrame());
    QCOMPARE(page->thresholdBox()->minimum(), 0.0);
    QCOMPARE(page->thresholdBox()->maximum(), 100.0);
    QCOMPARE(page->thresholdBox()->value(), 50.0);
    QVERIFY(pageSettled(page));
    // Opening must cause exactly one run: setting the slider to 50 during the load may not add a
    // second.
    QCOMPARE(pageRuns(open).size(), 1);
    // Outside the testing mode the action holds the method and the threshold only.
    const ActionProperty sent = pageRuns(open).at(0);
    QCOMPARE(sent.text(), QStringLiteral("Auto Color"));
    QCOMPARE(pageKeys(sent), (QStringList{"mode", "threshold"}));
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("awb"));
    // The threshold is sent as a double, although the worker's preset deals in whole numbers. Both
    // sides are cast to int because QCOMPARE needs operands of one type.
    QCOMPARE(int(sent.value("threshold").userType()), int(QMetaType::Double));
    QCOMPARE(sent.value("threshold").toDouble(), 50.0);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->previewResultImage(), page->resultImage());
    QCOMPARE(page->resultImage(), workerResult(photo, {{"mode", "awb"}, {"threshold", 50}}));
    QVERIFY(page->resultImage() != photo);
    page->deactivate();
    // Deactivating drops the result, so the image has to be compared before this point.
    QVERIFY(page->resultImage().isNull());
}

void TestAutocolorPage::loadsStoredThreshold_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("slider");
    QTest::newRow("threshold 20") << QVariantMap{{"mode", "awb"}, {"threshold", 20}} << 20.0;
    QTest::newRow("JSON real") << QVariantMap{{"threshold", 80.0}} << 80.0;
    // A map that has entries but no threshold reads as 0, while an entirely empty map stands for
    // the defaults and gives 50. The two rows keep these cases apart.
    QTest::newRow("no threshold reads 0") << QVariantMap{{"mode", "awb"}} << 0.0;
    QTest::newRow("text reads 0") << QVariantMap{{"threshold", "strong"}} << 0.0;
    QTest::newRow("NaN reads 0") << QVariantMap{{"threshold", std::nan("")}} << 0.0;
    QTest::newRow("huge is held to 100") << QVariantMap{{"threshold", 1e300}} << 100.0;
    QTest::newRow("negative is held to 0") << QVariantMap{{"threshold", -40}} << 0.0;
    QTest::newRow("empty map keeps 50") << QVariantMap() << 50.0;
}

// Each row checks the same value in three places: the slider, the single request and the image.
// Rows without a stored mode must still send the "awb" method, since the expected image is
// computed with it.
void TestAutocolorPage::loadsStoredThreshold()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, slider);
    const QImage photo = warmPhoto();
    PageEditor editor(photo);
    OpenPage open(editor, ActionProperty(QStringLiteral("AutoColor"), stored));
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(pageSettled(page));
    QCOMPARE(page->thresholdBox()->value(), slider);
    // The slider's own signal stays quiet: the load previews once, with the loaded value.
    QCOMPARE(pageRuns(open).size(), 1);
    QCOMPARE(pageRuns(open).at(0).value("threshold").toDouble(), slider);
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QCOMPARE(page->resultImage(), workerResult(photo, {{"mode", "awb"}, {"threshold", slider}}));
    page->deactivate();
}

void TestAutocolorPage::emptyActionResetsTheSlider()
{
    PageEditor editor(warmPhoto());
    OpenPage open(editor, ActionProperty(QStringLiteral("AutoColor"), {{"threshold", 10}}));
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(pageSettled(page));
    QCOMPARE(page->thresholdBox()->value(), 10.0);
    page->deactivate();
    // Starts from 10, so a page that merely left the slider alone would fail here. The same empty
    // map on a new page could not show the difference, as the slider opens at 50 anyway.
    page->setDefinedProperty(ActionProperty(QStringLiteral("AutoColor"), QVariantMap()));
    page->activate();
    QVERIFY(pageSettled(page));
    QCOMPARE(page->thresholdBox()->value(), 50.0);
    page->deactivate();
}

void TestAutocolorPage::presetsMenu()
{
    const QImage photo = warmPhoto();
    PageEditor editor(photo);
    OpenPage open(editor);
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(pageSettled(page));
    QObject owner;
    QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Low"));
    QCOMPARE(actions[1]->text(), QStringLiteral("Medium"));
    QCOMPARE(actions[2]->text(), QStringLiteral("High"));
    // At the opening value 50 the middle strength shows checked.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(actions[i]->isCheckable());
        QCOMPARE(actions[i]->isChecked(), i == 1);
    }
    // The count is taken before the choice and doubles as the index of the new run: with one run
    // so far, before is 1 and the preset's run sits at index 1.
    const int before = pageRuns(open).size();
    page->choosePreset(actions[0]);
    QCOMPARE(page->thresholdBox()->value(), 10.0);
    // One preview with the preset's threshold, none from the slider itself.
    QCOMPARE(pageRuns(open).size(), before + 1);
    QCOMPARE(pageRuns(open).at(before).value("threshold").toDouble(), 10.0);
    QCOMPARE(pageRuns(open).at(before).value("mode").toString(), QStringLiteral("awb"));
    QVERIFY(pageSettled(page));
    // The page may still hold the image for threshold 50, so the comparison is repeated until the
    // new result replaces it; waiting for a non-null image would not be enough.
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), workerResult(photo, {{"mode", "awb"}, {"threshold", 10}}), 10000);
    // The old actions are deleted and a new list is asked for, so the check marks read next are
    // those for threshold 10.
    qDeleteAll(actions);
    actions = page->presetMenuActions(&owner);
    QCOMPARE(actions[0]->isChecked(), true);
    QCOMPARE(actions[1]->isChecked(), false);
    // A slider value between the levels checks none.
    page->thresholdBox()->setValue(33);
    QVERIFY(pageSettled(page));
    qDeleteAll(actions);
    actions = page->presetMenuActions(&owner);
    for (QAction* action : actions)
        QVERIFY(!action->isChecked());
    // A null action must be accepted and leave the slider at 33.
    page->choosePreset(nullptr);
    QCOMPARE(page->thresholdBox()->value(), 33.0);
    page->deactivate();
}

void TestAutocolorPage::sliderChangePreviewsOnce()
{
    PageEditor editor(warmPhoto());
    OpenPage open(editor);
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(pageSettled(page));
    const int before = pageRuns(open).size();
    page->thresholdBox()->setValue(70);
    // Counted without waiting: the change of the slider sends its request before setValue returns.
    QCOMPARE(pageRuns(open).size(), before + 1);
    QCOMPARE(pageRuns(open).at(before).value("threshold").toDouble(), 70.0);
    // The frame's own preview requests do nothing on this page.
    page->refreshPreview();
    QCOMPARE(pageRuns(open).size(), before + 1);
    QVERIFY(pageSettled(page));
    page->deactivate();
}

void TestAutocolorPage::applyRecordsAndReplays()
{
    const QImage photo = warmPhoto();
    PageEditor editor(photo);
    OpenPage open(editor);
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(pageSettled(page));
    page->thresholdBox()->setValue(90);
    QVERIFY(pageSettled(page));
    // The preview has to be finished before the click, so that what follows comes from applying
    // and not from a preview still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // The history already holds one entry for the opened picture, so the applied action is the
    // second, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("AutoColor"));
    QCOMPARE(recorded.value("mode").toString(), QStringLiteral("awb"));
    QCOMPARE(recorded.value("threshold").toDouble(), 90.0);
    const QImage expected = workerResult(photo, {{"mode", "awb"}, {"threshold", 90}});
    // Images of different formats do not compare equal even when their pixels match, so the
    // editor's image is converted to the format of the expected one.
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                              expected, 10000);
    // Replaying the recorded action on the untouched photo must give the same image, which shows
    // that the record alone holds all the settings needed.
    QCOMPARE(replayThroughMacroTable(recorded, photo), expected);
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(3, 3), photo.pixel(3, 3));
}

void TestAutocolorPage::cancelClosesThePage()
{
    PageEditor editor(warmPhoto());
    OpenPage open(editor);
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(pageSettled(page));
    QVERIFY(page->isActive());
    page->cancelButton()->click();
    QVERIFY(!page->isActive());
    // The one entry is that of the opened picture: cancelling closes the page without recording an
    // action.
    QCOMPARE(editor.area->historyManager()->count(), 1);
}

void TestAutocolorPage::testingModeOffersMethodsAndStretches()
{
    // Set before OpenPage, because the extra controls are made together with the page.
    setTestingMode(true);
    const QImage photo = warmPhoto();
    PageEditor editor(photo);
    OpenPage open(editor);
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(page);
    QVERIFY(page->modeGroup() && page->levelBox() && page->contrastBox());
    bool typeLabel = false;
    for (QLabel* label : page->findChildren<QLabel*>())
        typeLabel = typeLabel || label->text() == QStringLiteral("Type");
    QVERIFY(typeLabel);
    const QList<QAbstractButton*> buttons = page->modeGroup()->buttons();
    QCOMPARE(buttons.size(), 6);
    const QStringList labels{"Auto White-Banance", "AWB Gray", "AWB YUV", "AWB QM", "AWB XYZ", "Auto Color (PhotoShop)"};
    // The position in this list is the button id, so labels and modes must stay in step: id 4 is
    // "AWB XYZ" and sends "awbxyz". The worker's "retinex" mode has no button.
    const QStringList modes{"awb", "gray", "yuv", "qm", "awbxyz", "awbps"};
    for (int id = 0; id < 6; ++id) {
        QCOMPARE(page->modeGroup()->button(id)->text(), labels[id]);
        QCOMPARE(page->modeGroup()->button(id)->isChecked(), id == 0);
    }
    QCOMPARE(page->levelBox()->text(), QStringLiteral("Auto Level"));
    QCOMPARE(page->contrastBox()->text(), QStringLiteral("Auto Contrast"));
    QVERIFY(!page->levelBox()->isChecked() && !page->contrastBox()->isChecked());
    QVERIFY(pageSettled(page));
    const ActionProperty opening = pageRuns(open).at(0);
    QCOMPARE(opening.value("mode").toString(), QStringLiteral("awb"));
    QCOMPARE(opening.value("autolevel"), QVariant(false));
    QCOMPARE(opening.value("autocontrast"), QVariant(false));

    // Each method row sends its mode; a second click on the chosen row does nothing.
    for (int id = 1; id < 6; ++id) {
        // Taken anew for each button, so it is also the index of that button's run. The second
        // click comes after the page has settled and must leave the count at before + 1.
        const int before = pageRuns(open).size();
        page->modeGroup()->button(id)->click();
        QCOMPARE(page->modeIndex(), id);
        QCOMPARE(pageRuns(open).size(), before + 1);
        QCOMPARE(pageRuns(open).at(before).value("mode").toString(), modes[id]);
        QVERIFY(pageSettled(page));
        page->modeGroup()->button(id)->click();
        QCOMPARE(pageRuns(open).size(), before + 1);
    }

    // The loop ends on button 5, so this click is a real change back to "gray".
    page->modeGroup()->button(1)->click();
    QVERIFY(pageSettled(page));
    int before = pageRuns(open).size();
    page->levelBox()->setChecked(true);
    QCOMPARE(pageRuns(open).size(), before + 1);
    // Taken again after the level box has sent its run, so index before is the run caused by the
    // contrast box, the first one with both flags set.
    before = pageRuns(open).size();
    page->contrastBox()->setChecked(true);
    QCOMPARE(pageRuns(open).size(), before + 1);
    const ActionProperty sent = pageRuns(open).at(before);
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("gray"));
    QCOMPARE(sent.value("autolevel"), QVariant(true));
    QCOMPARE(sent.value("autocontrast"), QVariant(true));
    QVERIFY(pageSettled(page));
    const QVariantMap parameters{{"mode", "gray"}, {"threshold", 50}, {"autolevel", true}, {"autocontrast", true}};
    QTRY_COMPARE_WITH_TIMEOUT(page->resultImage(), workerResult(photo, parameters), 10000);
    // Makes sure the two stretches alter this photo; otherwise the match above could hold even if
    // the flags were ignored.
    QVERIFY(page->resultImage() != workerResult(photo, {{"mode", "gray"}, {"threshold", 50}}));
    page->deactivate();
}

void TestAutocolorPage::testingModeSettingsSurviveALoad()
{
    setTestingMode(true);
    PageEditor editor(warmPhoto());
    OpenPage open(editor);
    EditorPropertyAutoColor* page = open.page.get();
    QVERIFY(pageSettled(page));
    page->modeGroup()->button(4)->click();
    page->levelBox()->setChecked(true);
    QVERIFY(pageSettled(page));
    page->deactivate();
    // Loading sets the threshold only: the method and the stretches stay as chosen.
    page->setDefinedProperty(ActionProperty(QStringLiteral("AutoColor"), {{"mode", "yuv"}, {"threshold", 25}}));
    page->activate();
    QVERIFY(pageSettled(page));
    QCOMPARE(page->thresholdBox()->value(), 25.0);
    QCOMPARE(page->modeIndex(), 4);
    QVERIFY(page->modeGroup()->button(4)->isChecked());
    QVERIFY(page->levelBox()->isChecked());
    // The latest run is the one caused by the second activation; the earlier ones come from the
    // opening, the button and the box.
    const ActionProperty sent = pageRuns(open).at(pageRuns(open).size() - 1);
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("awbxyz"));
    QCOMPARE(sent.value("threshold").toDouble(), 25.0);
    page->deactivate();
}

QTEST_MAIN(TestAutocolorPage)
#include "tst_autocolorpage.moc"
