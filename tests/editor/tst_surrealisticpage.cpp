/*
 * Drives the "LocalLaplacian" property page as a user would: a test opens it in an editor on a
 * generated picture, moves its controls, then checks the property sent or the resulting pixels.
 * Filter runs finish later in the event loop, so a test waits until the page is settled before
 * reading a result. A spy on the processor's request signal shows what a control change sent. The
 * testing flag is global and is set before the editor is built, since the page shows different
 * controls in each mode.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/hdr/EditorPropertyLocalLaplacian.h"
#include "editor/workers/FilterHDRWorker.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// Returns null, showing nothing, when the box has no page under this name or the page has another
// class. With the default empty property the page opens on its own defaults; a stored property is
// loaded into the sliders instead.
EditorPropertyLocalLaplacian* openPage(PageEditor& editor, const ActionProperty& stored = ActionProperty())
{
    EditorPropertyBox* box = editor.area->propertyBox();
    auto* page = qobject_cast<EditorPropertyLocalLaplacian*>(box->page(QStringLiteral("LocalLaplacian")));
    if (!page)
        return nullptr;
    box->showPropertyWidget(QStringLiteral("LocalLaplacian"), stored);
    return page;
}

// All three conditions count. Right after opening, the page could look idle because no run has
// begun, and the null preview rules that out. Later the preview from an earlier run is still
// there, so the other two conditions have to tell whether a newer run is pending.
bool settled(EditorPropertyLocalLaplacian* page)
{
    return !page->previewResultImage().isNull() && !page->isProcessing() && page->runsInFlight() == 0;
}

// Sets the global testing flag for one test and puts the old value back at the end, also when a
// failed check returns early. The old value is read in the initialiser, before the body overwrites
// it. Tests declare it ahead of the editor, so the editor is destroyed first, still in the mode it
// was built in.
struct TestingMode {
    explicit TestingMode(bool on) : was(isTestingMode()) { setTestingMode(on); }
    ~TestingMode() { setTestingMode(was); }
    bool was;
};

// The page's own runs among the processor's requests (the histogram runs through it too).
QList<ActionProperty> pageRuns(const QSignalSpy& spy)
{
    // Keeps the order of sending, so at(0) is the first run since the spy was made and last() the
    // newest.
    QList<ActionProperty> runs;
    for (int i = 0; i < spy.count(); ++i) {
        const ActionProperty sent = sentAt(spy, i);
        if (sent.name() == QLatin1String("LocalLaplacian"))
            runs << sent;
    }
    return runs;
}

// Reads the nested map that holds the tone mapping values. Its "amount" is a different value from
// the property's own "amount", which switches the HDR base stage. A value that is not a map comes
// back as an empty map, not as an error.
QVariantMap tonemapOf(const ActionProperty& property)
{
    return property.value("tonemap").toMap();
}

} // namespace

// QtTest runs the private slots in the order declared and pairs a slot with its table by the _data
// suffix. Each test builds its own editor, so none depends on what another left behind.
class TestSurrealisticPage : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. A signal spy can record only argument types known to the
    // meta-object system, hence the registration. The language is loaded because a test compares
    // the action's text with its translation.
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }
    void defaultsOutsideTestingMode();
    void sliderMapping_data();
    void sliderMapping();
    void hdrCheckBoxSwitchesBaseStage();
    void storedPropertyLoads_data();
    void storedPropertyLoads();
    void testingModePresets();
    void applyRecordsActionThatReplays();
    void strengthShapesThePixels();
    void noRunIsCancelable();
};

// Opens the page without a stored property. The hidden sliders still feed the property: the alpha
// slider stands at its default and yields 1.0.
void TestSurrealisticPage::defaultsOutsideTestingMode()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(64, 48, 3));
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor);
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    // isHidden() asks whether the widget itself was hidden, whatever the state of its parents, so
    // the check does not depend on which part of the window is on screen.
    for (QWidget* w : std::initializer_list<QWidget*>{page->amountBox(), page->alphaBox(), page->sigmaBox(),
                                                      page->iterationBox(), page->hdrButton(), page->detailButton()})
        QVERIFY(w->isHidden());
    for (QWidget* w : std::initializer_list<QWidget*>{page->surrealisticBox(), page->brightnessBox(), page->hdrBox(),
                                                      page->preserveColorBox()})
        QVERIFY(!w->isHidden());
    QVERIFY(!page->presetsButton());
    QVERIFY(page->moreToggles().isEmpty());
    for (CoSliderBox* box : {page->amountBox(), page->surrealisticBox(), page->brightnessBox(), page->alphaBox(),
                             page->sigmaBox(), page->iterationBox()}) {
        QVERIFY(!box->hasTracking());
        QCOMPARE(box->slider()->sliderType(), int(CoSlider::Bar));
    }
    // The slider stops at 80 and gamma is 1 - value / 100, so gamma cannot fall below 0.2.
    QCOMPARE(page->brightnessBox()->maximum(), 80.0);
    QCOMPARE(page->iterationBox()->minimum(), 5.0);
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("LocalLaplacian"));
    QCOMPARE(built.text(), QCoreApplication::translate("", "filter/surrealistic"));
    QCOMPARE(built.value("type").toInt(), 1);
    // This 50 stands for the checked HDR box; unchecking it sends 0 here. The tone mapping amount
    // of 100 further down comes from its own slider.
    QCOMPARE(built.value("amount").toInt(), 50);
    QCOMPARE(built.value("radius").toInt(), 100);
    QCOMPARE(built.value("vibrance").toInt(), 50);
    QCOMPARE(built.value("brightness").toInt(), 0);
    QCOMPARE(built.value("skintones").toBool(), false);
    const QVariantMap t = tonemapOf(built);
    QCOMPARE(t.value("type").toString(), QStringLiteral("laplacian"));
    QCOMPARE(t.value("amount").toDouble(), 100.0);
    QCOMPARE(t.value("alpha").toDouble(), 1.0);
    // Strength is stored reversed: the default slider value 90 gives 1 - 90 / 100 = 0.1.
    QCOMPARE(t.value("beta").toDouble(), 0.1);
    QCOMPARE(t.value("sigma").toDouble(), 0.5);
    QCOMPARE(t.value("gamma").toDouble(), 0.5);
    QCOMPARE(t.value("iteration").toInt(), 10);
    QCOMPARE(t.value("preserve_color").toBool(), true);
    QVERIFY(page->previewResultImage() != editor.area->currentImage());
}

// Both sliders are stored as 1 - value / 100, so a higher setting gives a smaller number: strength
// 100 gives beta 0.0, and brightness 80 gives gamma 0.2.
void TestSurrealisticPage::sliderMapping_data()
{
    QTest::addColumn<int>("surrealistic");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<double>("beta");
    QTest::addColumn<double>("gamma");
    QTest::newRow("strongest, brightest") << 100 << 80 << 0.0 << 0.2;
    QTest::newRow("weakest, darkest") << 0 << 0 << 1.0 << 1.0;
    QTest::newRow("middle") << 50 << 50 << 0.5 << 0.5;
}

void TestSurrealisticPage::sliderMapping()
{
    QFETCH(int, surrealistic);
    QFETCH(int, brightness);
    QFETCH(double, beta);
    QFETCH(double, gamma);
    TestingMode mode(false);
    PageEditor editor(generatedPicture(48, 36, 4));
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    // The spy is made after the opening run has settled, so it holds just the requests that the
    // slider changes cause.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->surrealisticBox()->setValue(surrealistic);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    page->brightnessBox()->setValue(brightness);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    QVERIFY(!pageRuns(requests).isEmpty());
    // The newest run carries both values. Counting runs would not do: in the "middle" row
    // brightness is set to 50, which is already its default.
    const QVariantMap t = tonemapOf(pageRuns(requests).last());
    // qFuzzyCompare is relative and useless against 0.0, which the first row expects. Adding 1.0
    // to both sides turns it into a comparison near 1.
    QVERIFY(qFuzzyCompare(1.0 + t.value("beta").toDouble(), 1.0 + beta));
    QVERIFY(qFuzzyCompare(1.0 + t.value("gamma").toDouble(), 1.0 + gamma));
}

void TestSurrealisticPage::hdrCheckBoxSwitchesBaseStage()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(48, 36, 5));
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->hdrBox()->setChecked(false);
    // Checked without waiting, so the check box has to send its run from within setChecked().
    QCOMPARE(pageRuns(requests).size(), 1);
    QCOMPARE(pageRuns(requests).at(0).value("amount").toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    page->preserveColorBox()->setChecked(false);
    QCOMPARE(pageRuns(requests).size(), 2);
    QCOMPARE(tonemapOf(pageRuns(requests).at(1)).value("preserve_color").toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
}

void TestSurrealisticPage::storedPropertyLoads_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("hdr");
    QTest::addColumn<QList<double>>("sliders"); // amount, brightness, alpha, surrealistic, sigma, iteration
    QTest::addColumn<bool>("preserve");
    const QVariantMap t{{"type", "laplacian"}, {"amount", 70}, {"gamma", 0.3}, {"alpha", 1.5}, {"beta", 0.4},
                        {"sigma", 0.2}, {"iteration", 20}, {"preserve_color", false}};
    QTest::newRow("full") << QVariantMap{{"type", 1}, {"amount", 50}, {"tonemap", t}} << true
                          << QList<double>{70, 70, 150, 60, 20, 20} << false;
    // Just 50 checks the HDR box; 30 reads as off and leaves the tone mapping values as stored.
    QTest::newRow("amount neither 50 nor 0") << QVariantMap{{"type", 1}, {"amount", 30}, {"tonemap", t}} << false
                                             << QList<double>{70, 70, 150, 60, 20, 20} << false;
    QTest::newRow("no tonemap") << QVariantMap{{"type", 1}, {"amount", 0}} << false
                                << QList<double>{100, 50, 100, 90, 50, 10} << true;
    // Values from a damaged or foreign property. NaN acts as 0, so the amount becomes 0 and beta
    // NaN becomes strength 100. The others stop at the slider's end: gamma -1e300 at brightness
    // 80, alpha at 200, sigma at 1, iteration at 100.
    const QVariantMap wild{{"amount", nan}, {"gamma", -1e300}, {"alpha", 1e300}, {"beta", nan},
                           {"sigma", -5.0}, {"iteration", 1e12}, {"preserve_color", true}};
    QTest::newRow("out of range") << QVariantMap{{"amount", 50}, {"tonemap", wild}} << true
                                  << QList<double>{0, 80, 200, 100, 1, 100} << true;
}

void TestSurrealisticPage::storedPropertyLoads()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, hdr);
    QFETCH(QList<double>, sliders);
    QFETCH(bool, preserve);
    TestingMode mode(false);
    PageEditor editor(generatedPicture(32, 24, 6));
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor, ActionProperty(QStringLiteral("LocalLaplacian"), stored));
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    QCOMPARE(page->hdrBox()->isChecked(), hdr);
    QCOMPARE(page->amountBox()->value(), sliders.at(0));
    QCOMPARE(page->brightnessBox()->value(), sliders.at(1));
    QCOMPARE(page->alphaBox()->value(), sliders.at(2));
    QCOMPARE(page->surrealisticBox()->value(), sliders.at(3));
    QCOMPARE(page->sigmaBox()->value(), sliders.at(4));
    QCOMPARE(page->iterationBox()->value(), sliders.at(5));
    QCOMPARE(page->preserveColorBox()->isChecked(), preserve);
}

void TestSurrealisticPage::testingModePresets()
{
    TestingMode mode(true);
    PageEditor editor(generatedPicture(48, 36, 7));
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    for (QWidget* w : std::initializer_list<QWidget*>{page->amountBox(), page->alphaBox(), page->sigmaBox(),
                                                      page->iterationBox(), page->hdrButton(), page->detailButton()})
        QVERIFY(!w->isHidden());
    // Moved off its default first, so that the return to 100 after the click proves the preset
    // resets it.
    page->alphaBox()->setValue(150);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->detailButton()->click();
    // The preset moves two sliders here but must send a single run.
    QCOMPARE(pageRuns(requests).size(), 1);
    QCOMPARE(page->surrealisticBox()->value(), 100.0);
    QCOMPARE(page->alphaBox()->value(), 100.0);
    QCOMPARE(tonemapOf(pageRuns(requests).at(0)).value("beta").toDouble(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    page->hdrButton()->click();
    QCOMPARE(pageRuns(requests).size(), 2);
    QCOMPARE(page->surrealisticBox()->value(), 0.0);
    QCOMPARE(tonemapOf(pageRuns(requests).at(1)).value("beta").toDouble(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
}

void TestSurrealisticPage::applyRecordsActionThatReplays()
{
    TestingMode mode(false);
    const QImage photo = generatedPicture(48, 36, 8);
    PageEditor editor(photo);
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    page->surrealisticBox()->setValue(70);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    const QImage before = editor.area->currentImage();
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying finishes later, hence the wait. Entry 0 is in the history from the start, so the
    // applied action is entry 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 30000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("LocalLaplacian"));
    QCOMPARE(tonemapOf(recorded).value("beta").toDouble(), 0.3);
    const QImage applied = editor.area->currentImage();
    QVERIFY(applied != before);
    const QImage replayed = replayThroughMacroTable(recorded, before);
    // QImage treats different pixel formats as unequal, so both sides are brought to one format
    // before comparing.
    QCOMPARE(replayed.convertToFormat(QImage::Format_ARGB32), applied.convertToFormat(QImage::Format_ARGB32));
    history->undo();
    QCOMPARE(editor.area->currentImage(), before);
}

// The preview is the local Laplacian of the page's source: each strength gives its own
// picture, the HDR base stage off included, and it equals the property replayed through the
// macro table on that source.
void TestSurrealisticPage::strengthShapesThePixels()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(40, 30, 10));
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    page->hdrBox()->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    QList<QImage> previews;
    // The two ends of the slider, beta 1.0 and 0.0. Even strength 0 has to change the picture.
    for (int strength : {0, 100}) {
        page->surrealisticBox()->setValue(strength);
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
        const QImage preview = page->previewResultImage();
        QVERIFY(preview != page->sourceImage());
        // In a premultiplied image no colour channel may exceed its alpha.
        QVERIFY(channelsWithinAlpha(preview.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
        const QImage replayed = replayThroughMacroTable(page->buildActionProperty(false), page->sourceImage());
        QCOMPARE(replayed.convertToFormat(QImage::Format_ARGB32), preview.convertToFormat(QImage::Format_ARGB32));
        previews << preview;
    }
    QVERIFY(previews.at(0) != previews.at(1));
}

// Starts a run by hand and checks that the request's fifth argument is 0.
void TestSurrealisticPage::noRunIsCancelable()
{
    TestingMode mode(false);
    PageEditor editor(generatedPicture(48, 36, 9));
    editor.host.show();
    EditorPropertyLocalLaplacian* page = openPage(editor);
    QTRY_VERIFY_WITH_TIMEOUT(settled(page), 30000);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->startProcessing(page->sourceImage(), page->buildActionProperty(true), true);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(4).toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0, 30000);
    // Whatever the filter result, the image is kept and shown.
    const QImage marker = filledPhoto(QSize(48, 36), qRgb(1, 2, 3));
    // Hands the page a finished result directly, with a plain one-colour image that is easy to
    // tell from a filtered preview.
    page->processFinished(marker, page->buildActionProperty(false), 1);
    QCOMPARE(page->previewResultImage(), marker);
    QVERIFY(page->isActive());
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestSurrealisticPage)

#include "tst_surrealisticpage.moc"
