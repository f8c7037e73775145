/*
 * Checks the vignette page of the editor and the worker that computes the effect. The page tests
 * open the page on a small, evenly grey photo and spy on its processor, so they can tell how many
 * runs were requested, with which parameters, and what the preview then shows. A run ends later
 * than the call that requests it, so its result is read only after pageSettled(), while the
 * request count can be checked at once. The worker tests leave the page out and look at the
 * presets, at odd parameters and at the limits of the values.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/basic/EditorPropertyVignette.h"
#include "editor/filter/FilterVignetteWorker.h"
#include "editor/filter/FilterWorkerPreset.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Middle grey leaves room in both directions, so darkening and lightening both show; a black or
// white photo would hide one of them.
const QRgb Mid = qRgb(128, 128, 128);

} // namespace

class TestVignettePage : public QObject {
    Q_OBJECT
private slots:
    // A signal spy can record ActionProperty arguments only once the type is registered, so this
    // runs before all tests.
    void initTestCase() { ActionProperty::registerMetaType(); }

    void opensOnTheMiddleLevel();
    void blendDirections_data();
    void blendDirections();
    void amountZeroShowsTheSource();
    void blendButtons();
    void storedActions_data();
    void storedActions();
    void presets();
    void applyRecordsAndUndoes();
    void applyUnderKeepRedoRunsAgain();

    void workerLevels_data();
    void workerLevels();
    void workerOddParameters_data();
    void workerOddParameters();
    void workerStopsAtThePageRanges();
};

void TestVignettePage::opensOnTheMiddleLevel()
{
    PageEditor editor(filledPhoto(QSize(120, 80), Mid));
    // The cast gives null if the factory returns nothing or a page of another type, which the
    // check below reports.
    std::unique_ptr<EditorPropertyVignette> page(
        qobject_cast<EditorPropertyVignette*>(EditorPropertyFactory::create("Vignette", editor.area, editor.area)));
    QVERIFY(page);
    QVERIFY(page->presetsButton() && page->splitToggle() && page->applyButton() && page->cancelButton());
    // Attached before activate(), or the request sent on opening would be missed.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->amountBox()->value(), 50.0);
    QCOMPARE(page->sizeBox()->value(), 0.0);
    QCOMPARE(page->blendType(), 0);
    QCOMPARE(page->blendGroup()->checkedId(), 0);
    QStringList texts;
    // The button ids are the blendType values themselves: 0 black, 1 white, 2 dodge, 3 burn.
    // Reordering the buttons would change the meaning of stored actions.
    for (int id = 0; id < 4; ++id)
        texts << page->blendGroup()->button(id)->text();
    QCOMPARE(texts, QStringList({"color/black", "color/white", "brush/dodge", "brush/burn"}));
    // Filling in all the controls on opening has to end in one run, not one for each control.
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/vignette"));
    QCOMPARE(int(sent.value("amount").userType()), int(QMetaType::Double));
    QCOMPARE(sent.value("amount").toDouble(), 50.0);
    QCOMPARE(sent.value("size").toDouble(), 0.0);
    QCOMPARE(int(sent.value("blendType").userType()), int(QMetaType::Int));
    QVERIFY(page->applyButton()->isEnabled());
    // Ranges.
    page->amountBox()->setValue(-5);
    QCOMPARE(page->amountBox()->value(), 0.0);
    page->sizeBox()->setValue(-500);
    QCOMPARE(page->sizeBox()->value(), -100.0);
    page->sizeBox()->setValue(500);
    QCOMPARE(page->sizeBox()->value(), 100.0);
    // The changes above can start further runs; waiting here keeps them from being under way when
    // the page and the editor are destroyed.
    QVERIFY(pageSettled(page.get()));
}

void TestVignettePage::blendDirections_data()
{
    QTest::addColumn<int>("blend");
    // -1 expects corners darker than the photo, 1 brighter ones.
    QTest::addColumn<int>("sign");
    QTest::newRow("black darkens") << 0 << -1;
    QTest::newRow("white lightens") << 1 << 1;
    QTest::newRow("dodge lightens") << 2 << 1;
    QTest::newRow("burn darkens") << 3 << -1;
}

void TestVignettePage::blendDirections()
{
    // The corners move the blend's way; the centre stays.
    QFETCH(int, blend);
    QFETCH(int, sign);
    PageEditor editor(filledPhoto(QSize(160, 100), Mid));
    auto page = openShownPage<EditorPropertyVignette>(editor, "Vignette", ActionProperty(QStringLiteral("Vignette"),
                                                   {{"amount", 100}, {"size", 0}, {"blendType", blend}}));
    QVERIFY(pageSettled(page.get()));
    const QImage result = page->previewResultImage();
    QCOMPARE(result.size(), QSize(160, 100));
    // The sign folds both directions into one check: a red of 100 with -1 and a red of 156 with 1
    // both give 28, which is past the margin of 10.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 99), QPoint(159, 99)})
        QVERIFY2(sign * (qRed(result.pixel(corner)) - 128) > 10, qPrintable(QString::number(qRed(result.pixel(corner)))));
    QCOMPARE(result.pixel(80, 50), Mid);
}

void TestVignettePage::amountZeroShowsTheSource()
{
    const QImage photo = filledPhoto(QSize(90, 60), Mid);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyVignette>(editor, "Vignette");
    QVERIFY(pageSettled(page.get()));
    // Attached after the page has settled, so the run made on opening is not counted.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->amountBox()->setValue(0);
    // Amount 0 has no effect, so the page shows the source without asking for a run and turns
    // apply off.
    QCOMPARE(requests.count(), 0);
    QVERIFY(!page->applyButton()->isEnabled());
    QCOMPARE(page->previewResultImage(), photo);
    // The smallest step away from 0 has to start a run and bring apply back.
    page->amountBox()->setValue(1);
    QCOMPARE(requests.count(), 1);
    QVERIFY(page->applyButton()->isEnabled());
    QVERIFY(pageSettled(page.get()));

    // Under keep-redo apply stays as it was.
    editor.area->historyManager()->setKeepRedoHistory(true);
    // Apply was on at amount 1, and in this mode going to 0 does not turn it off. The preview
    // still needs no run, so the count stays at 1.
    page->amountBox()->setValue(0);
    QVERIFY(page->applyButton()->isEnabled());
    QCOMPARE(requests.count(), 1);
    editor.area->historyManager()->setKeepRedoHistory(false);
}

void TestVignettePage::blendButtons()
{
    PageEditor editor(filledPhoto(QSize(90, 60), Mid));
    auto page = openShownPage<EditorPropertyVignette>(editor, "Vignette");
    QVERIFY(pageSettled(page.get()));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // This button is checked already, so a click on it changes nothing and must not cost a run.
    page->blendGroup()->button(0)->click();
    QCOMPARE(requests.count(), 0);
    page->blendGroup()->button(2)->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("blendType").toInt(), 2);
    // The action built from the page has to name the same blend as the request just sent.
    QCOMPARE(page->buildActionProperty(false).value("blendType").toInt(), 2);
    QVERIFY(pageSettled(page.get()));
}

void TestVignettePage::storedActions_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("blend");
    QTest::addColumn<bool>("runs");
    QTest::newRow("dodge") << QVariantMap{{"amount", 70.0}, {"size", -30.0}, {"blendType", 2}} << 70.0 << -30.0 << 2
                           << true;
    // Blend types are clamped to 0..3, so 7 gives 3 and, in the next row, -1 gives 0. The missing
    // size counts as 0.
    QTest::newRow("blend 7 burns") << QVariantMap{{"amount", 40}, {"blendType", 7}} << 40.0 << 0.0 << 3 << true;
    QTest::newRow("blend -1 black") << QVariantMap{{"amount", 40}, {"blendType", -1}} << 40.0 << 0.0 << 0 << true;
    // The page ends up on the nearest whole numbers: 33.7 gives 34 and 12.2 gives 12.
    QTest::newRow("reals truncate") << QVariantMap{{"amount", 33.7}, {"size", 12.2}} << 34.0 << 12.0 << 0 << true;
    // A stored action without an amount means 0, not the 50 a new page opens with, so nothing is
    // run.
    QTest::newRow("no amount") << QVariantMap{{"size", 20}} << 0.0 << 20.0 << 0 << false;
    // Text that is no number converts to 0, for the amount as for the blend.
    QTest::newRow("text") << QVariantMap{{"amount", "lots"}, {"blendType", "x"}} << 0.0 << 0.0 << 0 << false;
}

void TestVignettePage::storedActions()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, amount);
    QFETCH(double, size);
    QFETCH(int, blend);
    QFETCH(bool, runs);
    const QImage photo = filledPhoto(QSize(90, 60), Mid);
    PageEditor editor(photo);
    std::unique_ptr<EditorPropertyVignette> page(
        qobject_cast<EditorPropertyVignette*>(EditorPropertyFactory::create("Vignette", editor.area, editor.area)));
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // The stored action has to be in place before activate(), because the values shown and the
    // first request come from it.
    page->setDefinedProperty(ActionProperty(QStringLiteral("Vignette"), stored));
    editor.host.show();
    page->show();
    page->activate();
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->sizeBox()->value(), size);
    QCOMPARE(page->blendType(), blend);
    QCOMPARE(page->blendGroup()->checkedId(), blend);
    // All stored values together make one run, and an amount of 0 makes none.
    QCOMPARE(requests.count(), runs ? 1 : 0);
    if (!runs)
        QCOMPARE(page->previewResultImage(), photo);
    QVERIFY(pageSettled(page.get()));
}

void TestVignettePage::presets()
{
    PageEditor editor(filledPhoto(QSize(90, 60), Mid));
    auto page = openShownPage<EditorPropertyVignette>(editor, "Vignette");
    QVERIFY(pageSettled(page.get()));
    // Moves the blend away from its default, so that the checks below can show that presets leave
    // it alone.
    page->blendGroup()->button(2)->click();
    QVERIFY(pageSettled(page.get()));
    QObject owner;
    QList<QAction*> actions = page->presetMenuActions(&owner);
    QCOMPARE(actions.size(), 3);
    // The middle preset is marked because amount 50 and size 0 match it; the dodge blend does not
    // count in the match.
    QVERIFY(!actions[0]->isChecked() && actions[1]->isChecked() && !actions[2]->isChecked());
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // The last preset raises the amount to 80 in a single run and keeps the dodge blend.
    page->choosePreset(actions[2]);
    QCOMPARE(page->amountBox()->value(), 80.0);
    QCOMPARE(page->blendGroup()->checkedId(), 2);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(sentAt(requests, 0).value("blendType").toInt(), 2);
    QCOMPARE(sentAt(requests, 0).value("amount").toDouble(), 80.0);
    // The size breaks the match.
    page->sizeBox()->setValue(5);
    // Asked for again, since the marks in the first list date from before the size was changed.
    actions = page->presetMenuActions(&owner);
    for (QAction* action : actions)
        QVERIFY(!action->isChecked());
    QVERIFY(pageSettled(page.get()));
}

void TestVignettePage::applyRecordsAndUndoes()
{
    const QImage photo = filledPhoto(QSize(120, 80), Mid);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyVignette>(editor, "Vignette");
    QVERIFY(pageSettled(page.get()));
    // Kept for the comparison after apply: the applied picture has to equal the finished preview
    // pixel for pixel.
    const QImage result = page->previewResultImage();
    QVERIFY(qRed(result.pixel(0, 0)) < 128);
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Apply ends later, so the count is polled for up to 20 seconds. It reaches 2 because the
    // history already holds one entry at the start; the vignette is the one at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 20000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.id(), QStringLiteral("Vignette"));
    QCOMPARE(recorded.value("amount").toDouble(), 50.0);
    QCOMPARE(editor.area->currentImage(), result);
    history->undo();
    QCOMPARE(editor.area->currentImage().pixel(0, 0), Mid);

    // A replay of the recorded parameters through the worker darkens the same way.
    FilterVignetteWorker worker;
    const QImage replayed = runWorker(worker, 2, photo, recorded.parameters(), true);
    // The corner is checked only for its direction, while the centre, which the effect does not
    // reach, has to match exactly.
    QVERIFY(qRed(replayed.pixel(0, 0)) < 128);
    QCOMPARE(replayed.pixel(60, 40), Mid);
}

void TestVignettePage::applyUnderKeepRedoRunsAgain()
{
    PageEditor editor(filledPhoto(QSize(90, 60), Mid));
    auto page = openShownPage<EditorPropertyVignette>(editor, "Vignette");
    QVERIFY(pageSettled(page.get()));
    // Switched on only after the preview has settled, so that a finished result exists which apply
    // could have taken.
    editor.area->historyManager()->setKeepRedoHistory(true);
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    page->applyButton()->click();
    // The full picture runs again rather than the preview being taken.
    QCOMPARE(requests.count(), 1);
    // Read straight after the click, while the run is still under way.
    QVERIFY(page->isApplying());
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), 2, 20000);
    editor.area->historyManager()->setKeepRedoHistory(false);
}

void TestVignettePage::workerLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("amount");
    // Only the amount differs between the levels; size and blend stay 0. Level 1 has the amount 50
    // the page opens with, and level 2 the 80 its last preset sets.
    QTest::newRow("low") << 0 << 20;
    QTest::newRow("mid") << 1 << 50;
    QTest::newRow("high") << 2 << 80;
}

void TestVignettePage::workerLevels()
{
    QFETCH(int, level);
    QFETCH(int, amount);
    FilterVignetteWorker worker;
    // Checked before the level is changed: a new worker starts at the middle one.
    QCOMPARE(worker.preset()->currentLevel(), 1);
    worker.preset()->setCurrentLevel(level);
    const ActionProperty property = worker.presetProperty();
    QCOMPARE(property.value("amount").toInt(), amount);
    QCOMPARE(property.value("size").toInt(), 0);
    QCOMPARE(property.value("blendType").toInt(), 0);
}

void TestVignettePage::workerOddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("unchanged");
    // An amount that is 0, negative or missing has to give back the source unchanged, whatever the
    // blend.
    QTest::newRow("amount 0") << QVariantMap{{"amount", 0}, {"blendType", 1}} << true;
    QTest::newRow("negative") << QVariantMap{{"amount", -50}} << true;
    QTest::newRow("missing") << QVariantMap{} << true;
    QTest::newRow("blend 9") << QVariantMap{{"amount", 100}, {"blendType", 9}} << false;
    QTest::newRow("size extremes") << QVariantMap{{"amount", 100}, {"size", 100000}} << false;
    // Both values fit an int, but merely doubling them would not: 4000000000 is past 2147483647.
    // They have to be limited before any arithmetic.
    QTest::newRow("huge amount") << QVariantMap{{"amount", 2000000000}, {"size", -2000000000}} << false;
}

void TestVignettePage::workerOddParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, unchanged);
    // Odd sides put the middle at fractions, 20.5 and 14.5, so the worker can't count on whole
    // halves.
    const QImage src = generatedPicture(41, 29, 6);
    FilterVignetteWorker worker;
    const QImage out = runWorker(worker, 3, src, parameters, true);
    QCOMPARE(out.size(), src.size());
    // Premultiplied pixels are valid only while no colour channel exceeds the alpha, which a slip
    // in the arithmetic could break.
    QVERIFY(channelsWithinAlpha(out));
    if (unchanged)
        QCOMPARE(out, src.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestVignettePage::workerStopsAtThePageRanges()
{
    // A wild stored amount darkens as amount 100 does: the centre stays, the corners go black.
    const QImage src = filledPhoto(QSize(60, 40), Mid);
    FilterVignetteWorker worker;
    // With the limits applied, both runs work with amount 100 and size -100.
    const QImage wild = runWorker(worker, 2, src, {{"amount", 2000000000}, {"size", -2000000000}});
    const QImage full = runWorker(worker, 2, src, {{"amount", 100}, {"size", -100}});
    // The edge is dithered, so the corners agree within a few levels.
    QCOMPARE(wild.pixel(30, 20), Mid);
    for (const QPoint& p : {QPoint(0, 0), QPoint(59, 39)}) {
        // The reference has to be clearly darker itself, or two untouched pictures would pass the
        // next check.
        QVERIFY(qRed(full.pixel(p)) < 100);
        QVERIFY(std::abs(qRed(wild.pixel(p)) - qRed(full.pixel(p))) <= 8);
    }
}

QTEST_MAIN(TestVignettePage)
#include "tst_vignettepage.moc"
