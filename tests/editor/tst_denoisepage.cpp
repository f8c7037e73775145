/*
 * Drives the editor's denoise page with moved sliders, clicked buttons, stored actions, a
 * cancelled preview and an applied result, and checks what comes out. A test opens the page on a
 * generated picture, spies on the processor's requests, waits for pageSettled() and then compares
 * the page's picture with one drawn by a separate worker run or by the macro table. Tests share
 * neither page nor editor; the testing mode flag is global, so it is set through a scoped object
 * that puts it back. A spy has to exist before the step whose requests it counts.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/basic/EditorPropertyDenoise.h"
#include "editor/workers/FilterDenoiseWorker.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Grey grain over two tones: the noise sliders visibly smooth it.
QImage grainyPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed gives the same grain on every run, so a failure can be repeated.
    quint32 s = 5;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The generator relies on unsigned arithmetic wrapping at 32 bits. The grain is taken
            // from the top byte, as the low bits of such a generator repeat in short cycles.
            s = s * 1664525u + 1013904223u;
            const int d = int((s >> 24) % 31u) - 15;
            const int base = x < w / 2 ? 80 : 170;
            // Blue moves against red, so the grain carries colour noise as well as luminance
            // noise: d = 10 on the left half gives 90, 85, 70. The channels stay within 65 and
            // 185, so nothing has to be clamped.
            image.setPixel(x, y, qRgb(base + d, base + d / 2, base - d));
        }
    return image;
}

// Switches testing mode for one scope. QVERIFY and QCOMPARE leave the test function on failure, so
// the old state has to come back from a destructor, not from a last line that a failed check would
// skip.
struct TestingMode {
    explicit TestingMode(bool on)
        : was(isTestingMode())
    {
        // The initialiser above has already read the old flag by the time this body runs; setting
        // the flag first would lose the value to restore.
        setTestingMode(on);
    }
    ~TestingMode() { setTestingMode(was); }
    bool was;
};

// The page's own parameters, without the ones the base adds for the run ("_maskSourcePtr").
QVariantMap own(const ActionProperty& property)
{
    QVariantMap map = property.parameters();
    // erase() hands back the entry after the removed one, so the loop header has no increment of
    // its own; stepping once more after an erase would skip an entry.
    for (auto it = map.begin(); it != map.end();)
        it = it.key().startsWith('_') ? map.erase(it) : std::next(it);
    return map;
}

// Builds an action as a page receives it when it is opened from a record. The id matches the one
// that applyRecordsAndReplays() finds in the history.
ActionProperty stored(const QVariantMap& parameters)
{
    return ActionProperty(QStringLiteral("Denoise"), parameters);
}

} // namespace

// QtTest runs the private slots as tests; a slot ending in _data supplies the rows for the one it
// is named after.
class TestDenoisePage : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The spies keep signal arguments as QVariants, so the action type
    // has to be registered before the first one records a request.
    void initTestCase() { ActionProperty::registerMetaType(); }

    void opensOnTheWaveletDefaults();
    void luminanceNoiseEnablesApply_data();
    void luminanceNoiseEnablesApply();
    void historyFlagKeepsApplyOpen();
    void storedWaveletAction();
    void storedOddValuesStayInRange();
    void testingModeOffersTheOtherModes();
    void testingModeMedianAmountInTenths();
    void softnessFollowsTheMoreToggle();
    void cancelPutsSlidersBack();
    void applyRecordsAndReplays();
};

void TestDenoisePage::opensOnTheWaveletDefaults()
{
    const QImage photo = grainyPhoto(64, 48);
    PageEditor editor(photo);
    // The page has a parent and a unique_ptr. It is declared after the editor, so it is destroyed
    // first and takes itself off the parent's child list, which avoids a second delete.
    std::unique_ptr<EditorPropertyDenoise> page(
        qobject_cast<EditorPropertyDenoise*>(EditorPropertyFactory::create("Denoise", editor.area, editor.area)));
    QVERIFY(page);
    // Made before activate(), because the request at index 0, the one the page sends on opening,
    // is checked below.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->actionName(), QStringLiteral("Denoise"));
    QCOMPARE(page->worker()->noiseType(), 9);
    QCOMPARE(page->worker()->target(), 0);
    QCOMPARE(page->mode(), 9);
    QVERIFY(page->modeButton(9)->isChecked());
    // Outside testing mode no mode button and no softness control shows.
    for (QAbstractButton* button : page->modeGroup()->buttons())
        QVERIFY(!button->isVisibleTo(page.get()));
    // Proves that the loop above looked at a button at all: outside testing mode the group holds
    // the wavelet button alone.
    QCOMPARE(page->modeGroup()->buttons().size(), 1);
    QVERIFY(!page->softnessContainer()->isVisibleTo(page.get()));
    QVERIFY(!page->amountBox()->isVisibleTo(page.get()));
    QVERIFY(page->luminanceBox()->isVisibleTo(page.get()));
    QVERIFY(page->colourBox()->isVisibleTo(page.get()));
    QCOMPARE(page->luminanceBox()->slider()->label(), QStringLiteral("filteroption/luminancenoise"));
    QCOMPARE(page->colourBox()->slider()->label(), QStringLiteral("filteroption/colornoise"));
    QCOMPARE(page->colourSoftnessBox()->slider()->label(), QStringLiteral("color/color filteroption/softness"));
    // Tracking is off on all five boxes, yet a setValue() from code still sends a request, which
    // the request counts in the later tests depend on.
    for (CoSliderBox* box : {page->amountBox(), page->luminanceBox(), page->colourBox(),
                             page->luminanceSoftnessBox(), page->colourSoftnessBox()})
        QVERIFY(!box->hasTracking());
    // Asks for more than the range allows: 500 ends at 100. The slider then goes back to 0, so
    // that the settled preview matches the opening parameters compared below.
    page->luminanceBox()->setValue(500);
    QCOMPARE(page->luminanceBox()->value(), 100.0);
    page->luminanceBox()->setValue(0);
    QVERIFY(page->splitToggle() && page->compareButton() && page->cancelButton() && page->applyButton());
    QVERIFY(page->maskFrame());
    QVERIFY(pageSettled(page.get()));

    QVERIFY(requests.count() >= 1);
    // Index 0 was sent before the slider was moved to 100 and back, so it still carries the
    // untouched defaults.
    const ActionProperty first = sentAt(requests, 0);
    QCOMPARE(first.text(), QStringLiteral("filter/denoise"));
    QCOMPARE(own(first), (QVariantMap{{"type", 9},
                                              {"lumThreshold", 0.0},
                                              {"lumSoftness", 70.0},
                                              {"CbThreshold", 0.0},
                                              {"CrThreshold", 0.0},
                                              {"CbSoftness", 90.0},
                                              {"CrSoftness", 90.0}}));
    QCOMPARE(requests.at(0).at(1).value<FilterWorker*>(), page->worker());
    // Both noise sliders at 0: apply stays shut and the preview is the YCC round trip.
    QVERIFY(!page->applyButton()->isEnabled());
    // A worker of its own draws the expected picture from the parameters of the request, so the
    // comparison does not lean on any state inside the page's worker.
    FilterDenoiseWorker reference(9, 0);
    const QImage roundTrip = runWorker(reference, 2, photo, own(first), true);
    QCOMPARE(page->resultImage(), roundTrip);
    QVERIFY(largestChannelDifference(roundTrip, photo) <= 1);
    page->deactivate();
    // Deactivating drops the preview, so the picture has to be read before that.
    QVERIFY(page->resultImage().isNull());
}

// All rows expect an open button. The shut case is reached at the end of the test, where the
// softness goes to 0.
void TestDenoisePage::luminanceNoiseEnablesApply_data()
{
    QTest::addColumn<int>("luminance");
    QTest::addColumn<int>("colour");
    QTest::addColumn<bool>("open");
    QTest::newRow("luminance only: softness 70 is not 0") << 40 << 0 << true;
    QTest::newRow("colour only") << 0 << 25 << true;
    QTest::newRow("both") << 10 << 10 << true;
}

void TestDenoisePage::luminanceNoiseEnablesApply()
{
    QFETCH(int, luminance);
    QFETCH(int, colour);
    QFETCH(bool, open);
    const QImage photo = grainyPhoto(60, 40);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDenoise>(editor, "Denoise");
    QVERIFY(pageSettled(page.get()));
    // The spy starts after the page has settled, so the opening request is not counted: the row 40
    // / 0 expects one request and the row 10 / 10 expects two.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    if (luminance)
        page->luminanceBox()->setValue(luminance);
    if (colour)
        page->colourBox()->setValue(colour);
    QCOMPARE(page->applyButton()->isEnabled(), open);
    QCOMPARE(requests.count(), (luminance ? 1 : 0) + (colour ? 1 : 0));
    // The last request has both values. In the row 10 / 10 the first one still carries colour 0,
    // as the luminance slider moves first.
    const ActionProperty sent = sentAt(requests, requests.count() - 1);
    QCOMPARE(sent.value("lumThreshold").toDouble(), double(luminance));
    QCOMPARE(sent.value("CbThreshold").toDouble(), double(colour));
    QCOMPARE(sent.value("CrThreshold").toDouble(), double(colour));
    QVERIFY(pageSettled(page.get()));
    // The macro table's worker draws the same picture from the sent action.
    const QImage expected = replayThroughMacroTable(sent, photo);
    QCOMPARE(page->resultImage(), expected);
    // Parameters with no thresholds give the plain round trip. Without this check the comparison
    // above would also pass if neither side smoothed anything.
    QVERIFY(expected != runWorker(*page->worker(), 2, photo, {{"type", 9}}, true));
    // With the softness at 0 the threshold alone opens nothing.
    page->luminanceSoftnessBox()->setValue(0);
    page->colourSoftnessBox()->setValue(0);
    // Apply needs a threshold and its softness together: 40 with 70 opens it, while 0 with 70 and
    // 40 with 0 leave it shut.
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
}

void TestDenoisePage::historyFlagKeepsApplyOpen()
{
    PageEditor editor(grainyPhoto(40, 30));
    // Set before the page opens. Both noise sliders are then at 0, which would shut apply, but the
    // history flag alone holds it open.
    editor.area->historyManager()->setKeepRedoHistory(true);
    auto page = openShownPage<EditorPropertyDenoise>(editor, "Denoise");
    QVERIFY(page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
    editor.area->historyManager()->setKeepRedoHistory(false);
    page->colourBox()->setValue(0);
    // Going through 1 gives a real change of value after the flag was cleared; the button is then
    // read with both thresholds back at 0.
    page->luminanceBox()->setValue(1);
    page->luminanceBox()->setValue(0);
    QVERIFY(!page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));
}

void TestDenoisePage::storedWaveletAction()
{
    // Cb speaks for both colour channels: the built property writes it to both.
    PageEditor editor(grainyPhoto(40, 30));
    // Cr is stored with other values than Cb (80 and 10 against 20 and 40), so the checks can tell
    // which of the two the colour sliders took.
    auto page = openShownPage<EditorPropertyDenoise>(
        editor, "Denoise",
        stored({{"type", 9}, {"lumThreshold", 30}, {"lumSoftness", 55}, {"CbThreshold", 20}, {"CbSoftness", 40},
                {"CrThreshold", 80}, {"CrSoftness", 10}}));
    QCOMPARE(page->mode(), 9);
    QCOMPARE(page->luminanceBox()->value(), 30.0);
    QCOMPARE(page->luminanceSoftnessBox()->value(), 55.0);
    QCOMPARE(page->colourBox()->value(), 20.0);
    QCOMPARE(page->colourSoftnessBox()->value(), 40.0);
    QVERIFY(page->applyButton()->isEnabled());
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("CrThreshold").toDouble(), 20.0);
    QCOMPARE(built.value("CbThreshold").toDouble(), 20.0);
    QCOMPARE(built.value("CrSoftness").toDouble(), 40.0);
    QVERIFY(pageSettled(page.get()));
    // Opening again without an action goes back to the defaults.
    page->deactivate();
    // The empty action replaces the stored one while the page is inactive; activate() then fills
    // the sliders, so this order matters.
    page->setDefinedProperty(ActionProperty());
    page->activate();
    QCOMPARE(page->luminanceBox()->value(), 0.0);
    QCOMPARE(page->luminanceSoftnessBox()->value(), 70.0);
    QCOMPARE(page->colourSoftnessBox()->value(), 90.0);
    QVERIFY(pageSettled(page.get()));
}

void TestDenoisePage::storedOddValuesStayInRange()
{
    PageEditor editor(grainyPhoto(30, 20));
    // Each value breaks the range in its own way: 1e300 ends at 100, -7 at 0, and NaN and a word
    // both read as 0. A softness that is present but unreadable becomes 0, not the default of 70
    // or 90.
    auto page = openShownPage<EditorPropertyDenoise>(
        editor, "Denoise",
        stored({{"type", 9}, {"lumThreshold", 1e300}, {"lumSoftness", std::nan("")}, {"CbThreshold", -7},
                {"CbSoftness", "soft"}}));
    QCOMPARE(page->luminanceBox()->value(), 100.0);
    QCOMPARE(page->luminanceSoftnessBox()->value(), 0.0);
    QCOMPARE(page->colourBox()->value(), 0.0);
    QCOMPARE(page->colourSoftnessBox()->value(), 0.0);
    QVERIFY(pageSettled(page.get()));
    QVERIFY(!page->resultImage().isNull());
}

void TestDenoisePage::testingModeOffersTheOtherModes()
{
    // Declared first, so the flag is on before the page is built and is restored only after the
    // page is gone.
    TestingMode testing(true);
    const QImage photo = grainyPhoto(40, 30);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDenoise>(editor, "Denoise");
    QVERIFY(pageSettled(page.get()));
    const QList<std::pair<int, QString>> buttons{{9, "w_ycc"}, {5, "w_med"},       {1, "bilateral"},
                                                 {6, "h_med"}, {7, "h_bilateral"}, {0, "nlm"}};
    for (const auto& [id, text] : buttons) {
        QVERIFY(page->modeButton(id));
        QCOMPARE(page->modeButton(id)->text(), text);
        QVERIFY(page->modeButton(id)->isVisibleTo(page.get()));
    }
    QVERIFY(page->softnessContainer()->isVisibleTo(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Mode 6 is left out because its amount is sent in tenths; testingModeMedianAmountInTenths()
    // covers it. The other four send the slider's 50 as 50.0.
    for (int id : {5, 1, 7, 0}) {
        // Cleared on each pass, so that index 0 is the request of this click.
        requests.clear();
        page->modeButton(id)->click();
        QCOMPARE(page->mode(), id);
        QVERIFY(page->amountBox()->isVisibleTo(page.get()));
        QVERIFY(!page->luminanceBox()->isVisibleTo(page.get()));
        QVERIFY(!page->softnessContainer()->isVisibleTo(page.get()));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(own(sentAt(requests, 0)), (QVariantMap{{"type", id}, {"amount", 50.0}}));
        QVERIFY(pageSettled(page.get()));
        // Made for type 0 in every pass: the "type" among the parameters decides which mode runs,
        // so one constructor call serves all four ids.
        FilterDenoiseWorker reference(0, 0);
        QCOMPARE(page->resultImage(), runWorker(reference, 2, photo, own(sentAt(requests, 0)), true));
    }
    page->modeButton(9)->click();
    QVERIFY(!page->amountBox()->isVisibleTo(page.get()));
    QVERIFY(page->softnessContainer()->isVisibleTo(page.get()));
    QVERIFY(pageSettled(page.get()));
}

void TestDenoisePage::testingModeMedianAmountInTenths()
{
    TestingMode testing(true);
    PageEditor editor(grainyPhoto(40, 30));
    ActionProperty sent;
    {
        // The inner scope destroys the first page before a second one opens on the same editor;
        // the sent action is declared outside so that it outlives it.
        auto page = openShownPage<EditorPropertyDenoise>(editor, "Denoise");
        QVERIFY(pageSettled(page.get()));
        QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
        page->modeButton(6)->click();
        QVERIFY(page->amountBox()->isVisibleTo(page.get()));
        page->amountBox()->setValue(35);
        // The click on the mode button sends a request as well, so the last one is read. It holds
        // 35 / 10 = 3.5.
        sent = sentAt(requests, requests.count() - 1);
        QCOMPARE(own(sent), (QVariantMap{{"type", 6}, {"amount", 3.5}}));
        QVERIFY(pageSettled(page.get()));
    }
    auto page = openShownPage<EditorPropertyDenoise>(editor, "Denoise", sent);
    QCOMPARE(page->mode(), 6);
    QVERIFY(page->modeButton(6)->isChecked());
    // Reopening turns the tenths back into slider steps: 3.5 * 10 = 35. Without that the slider
    // would stand near 3 and the next request would carry a tenth of the strength.
    QCOMPARE(page->amountBox()->value(), 35.0);
    QVERIFY(page->amountBox()->isVisibleTo(page.get()));
    QVERIFY(pageSettled(page.get()));
    // Another mode keeps the amount as it is.
    page->deactivate();
    page->setDefinedProperty(stored({{"type", 0}, {"amount", 42}}));
    page->activate();
    QCOMPARE(page->mode(), 0);
    QVERIFY(page->modeButton(0)->isChecked());
    QCOMPARE(page->amountBox()->value(), 42.0);
    QVERIFY(pageSettled(page.get()));
}

void TestDenoisePage::softnessFollowsTheMoreToggle()
{
    TestingMode testing(true);
    PageEditor editor(grainyPhoto(30, 20));
    auto page = openShownPage<EditorPropertyDenoise>(editor, "Denoise");
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->moreToggles().size(), 1);
    CoIconButton* more = page->moreToggles().first();
    QVERIFY(!more->isChecked());
    QVERIFY(more->isVisibleTo(page.get()));
    QVERIFY(!page->luminanceSoftnessBox()->isVisibleTo(page.get()));
    more->click();
    QVERIFY(page->luminanceSoftnessBox()->isVisibleTo(page.get()));
    QVERIFY(page->colourSoftnessBox()->isVisibleTo(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // A softness change sends a request even while the thresholds are 0, and one slider writes
    // both colour channels.
    page->colourSoftnessBox()->setValue(33);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("CbSoftness").toDouble(), 33.0);
    QCOMPARE(sentAt(requests, 0).value("CrSoftness").toDouble(), 33.0);
    more->click();
    QVERIFY(!page->luminanceSoftnessBox()->isVisibleTo(page.get()));
    QVERIFY(pageSettled(page.get()));
}

void TestDenoisePage::cancelPutsSlidersBack()
{
    PageEditor editor(grainyPhoto(40, 30));
    {
        // The very first preview cancelled: nothing to go back to, the page closes.
        std::unique_ptr<EditorPropertyDenoise> page(
            qobject_cast<EditorPropertyDenoise*>(EditorPropertyFactory::create("Denoise", editor.area, editor.area)));
        editor.host.show();
        page->show();
        page->activate();
        // A null picture is how a cancelled run reaches the page. It is handed over before any
        // preview has been accepted.
        page->processFinished(QImage(), page->buildActionProperty(false), 1);
        QVERIFY(!page->isActive());
        QVERIFY(pageSettled(page.get()));
    }
    auto page = openShownPage<EditorPropertyDenoise>(editor, "Denoise");
    QVERIFY(pageSettled(page.get()));
    page->luminanceBox()->setValue(20);
    // Settling here makes 20 / 0 the last accepted state. The two changes that follow must not be
    // settled, or 70 / 45 would become the state to return to.
    QVERIFY(pageSettled(page.get()));
    page->luminanceBox()->setValue(70);
    page->colourBox()->setValue(45);
    page->processFinished(QImage(), page->buildActionProperty(false), 1);
    // With an accepted preview behind it the page stays open, and both sliders go back, including
    // the colour slider that was moved last.
    QVERIFY(page->isActive());
    QCOMPARE(page->luminanceBox()->value(), 20.0);
    QCOMPARE(page->colourBox()->value(), 0.0);
    QVERIFY(pageSettled(page.get()));
}

void TestDenoisePage::applyRecordsAndReplays()
{
    const QImage photo = grainyPhoto(48, 36);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyDenoise>(
        editor, "Denoise", stored({{"type", 9}, {"lumThreshold", 60}, {"lumSoftness", 70}, {"CbThreshold", 30},
                                   {"CbSoftness", 90}, {"CrThreshold", 30}, {"CrSoftness", 90}}));
    QVERIFY(pageSettled(page.get()));
    const QImage result = page->resultImage();
    // More than one level apart means real smoothing, as the colour round trip alone moves a
    // channel by up to one level.
    QVERIFY(largestChannelDifference(result, photo) > 1);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Apply may finish after click() returns, so the count is polled for up to 20 seconds. It ends
    // at 2: the opening entry at index 0 and the denoise action at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("Denoise"));
    QCOMPARE(recorded.value("lumThreshold").toDouble(), 60.0);
    QCOMPARE(recorded.value("CrThreshold").toDouble(), 30.0);
    QCOMPARE(editor.area->currentImage(), result);
    // A macro step of the recorded action draws the same picture.
    QCOMPARE(replayThroughMacroTable(recorded, photo), result);
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(5, 5), photo.pixel(5, 5));
}

// The test class is declared in a .cpp, so its moc output has to be included here, after the class
// definition.
QTEST_MAIN(TestDenoisePage)
#include "tst_denoisepage.moc"
