/*
 * Takes a filter page through its life in a small editor: opening, delayed previews, apply, undo
 * and redo, masks and closing. A test builds a PageEditor around a photo of one grey, puts a
 * BrightnessPage on its area, sets the page's amount and waits for counters on the page and its
 * worker. The grey makes results plain sums: 40 with an amount of 30 gives 70. Previews run
 * outside the calling code, so results are waited for through the event loop. Setting worker.hold
 * keeps a run unfinished; it ends on release or cancelling.
 */
#include "editor/objects/EditorObjectControlItem.h"
#include "PropertyPageSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/pickers/CoColorMagnifier.h"
#include "editor/mask/EditorMaskContext.h"
#include "editor/mask/EditorMaskControlFrame.h"
#include "editor/mask/EditorMaskItem.h"
#include "editor/mask/MaskHistory.h"
#include "editor/mask/MaskSource.h"
#include "editor/core/HistoryManager.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "editor/pagebase/HistogramFrame.h"

#include <QGridLayout>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// A brightness page that counts the history's calls back.
class HistoryPage : public BrightnessPage {
public:
    using BrightnessPage::BrightnessPage;
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& state,
                          int direction) override
    {
        directions.append(direction);
        BrightnessPage::showHistoryState(image, property, state, direction);
    }
    // The flag and the count are taken before the base class starts the run, so a test can read
    // them as soon as redo() returns.
    void replay(const QImage& source, const ActionProperty& property) override
    {
        replayedFinal = property.isFinal();
        ++replays;
        BrightnessPage::replay(source, property);
    }
    QList<int> directions;
    bool replayedFinal = false;
    int replays = 0;
};

// Gives the page's first direct child timer, or null if there is none. Timers deeper down, in the
// page's widgets, are left out. Children stand in order of creation, so the timer that delays
// previews has to be the first one the page makes for itself.
QTimer* taskTimer(QObject* page)
{
    const QList<QTimer*> timers = page->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    return timers.isEmpty() ? nullptr : timers.first();
}

// The widget must be in the grid. Otherwise indexOf() gives -1, getItemPosition() writes nothing
// and the returned column has no meaning.
int gridColumn(QGridLayout* grid, QWidget* widget)
{
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    return column;
}

// For pages that start a preview on activation. Tests that change the amount after this expect the
// preview of that change to be the second finish.
bool waitForFirstPreview(BrightnessPage& page)
{
    return QTest::qWaitFor([&]() { return page.finishes >= 1; }, 10000);
}

} // namespace

class TestPropertyWidget : public QObject {
    Q_OBJECT
private slots:
    // A fixed screen size keeps the preview reduction independent of the machine. Qt Test calls
    // cleanup() after a failed test too, so one test's own override doesn't reach the next.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void activatesWithFrameAndButtons();
    void burstOfChangesStartsOnePreview();
    void changeDuringPreviewWaitsForIt();
    void deactivatingDuringPreviewDropsResult();
    void runKeepsItsMaskSourcePair();
    void previewReduction_data();
    void previewReduction();
    void applyRecordsOneEntry_data();
    void applyRecordsOneEntry();
    void undoRedoAndReplayCallThePage();
    void cancelledRunRestoresLastProperty();
    void histogramBoxFollowsSourceAndResult();
    void recordedMaskComesBack_data();
    void recordedMaskComesBack();
    void maskedApplyLimitsTheResult();
    void deactivationHidesTheMagnifier();
    void objectLayerVisibilityIsOnlyNoted_data();
    void objectLayerVisibilityIsOnlyNoted();
};

void TestPropertyWidget::activatesWithFrameAndButtons()
{
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    QSignalSpy visible(&page, &EditorPropertyWidget::visibilityChanged);
    QCOMPARE(page.parentWidget(), editor.area);
    // Before the first activation cancel stands left of apply; activation is expected to swap the
    // two, as the same checks further down show.
    QCOMPARE(gridColumn(page.bottomGrid(), page.applyButton()), 1);
    QCOMPARE(gridColumn(page.bottomGrid(), page.cancelButton()), 0);

    // isVisible() is true just when all ancestors are shown as well, so the host has to be shown
    // before the buttons are tested.
    editor.host.show();
    page.show();
    // The current mode's handler, which the page takes over while it is open.
    GraphicsEvent* modeHandler = editor.area->view()->graphicsEvent();
    page.activate();
    QVERIFY(page.isActive());
    QCOMPARE(visible.count(), 1);
    QCOMPARE(visible.at(0).at(0).toBool(), true);
    QCOMPARE(page.historyName(), QStringLiteral("BrightnessPage"));
    QVERIFY(page.titleBar()->isVisible());
    QVERIFY(page.helpButton()->isVisible());
    QVERIFY(page.closeButton()->isVisible());
    QCOMPARE(page.scrollArea()->widget(), page.scrollContent());
    QVERIFY(page.contentFrame()->isAncestorOf(page.amount));
    for (CoIconButton* button : {page.applyButton(), page.cancelButton(), page.compareButton(), page.resetButton(),
                                 page.presetsButton()}) {
        QVERIFY(button);
        QVERIFY(button->isVisible());
    }
    QCOMPARE(page.applyButton()->iconName(), QStringLiteral("common_apply"));
    // The page is the view's event handler and the editing menus are locked while it is open.
    QCOMPARE(editor.area->view()->graphicsEvent(), static_cast<GraphicsEvent*>(&page));
    QVERIFY(editor.area->isEditLocked());
    QVERIFY(editor.area->compareItem()->isVisible());
    QCOMPARE(gridColumn(page.bottomGrid(), page.applyButton()), 0);
    QCOMPARE(gridColumn(page.bottomGrid(), page.cancelButton()), 1);
    QVERIFY(waitForFirstPreview(page));

    page.deactivate();
    QVERIFY(!page.isActive());
    QCOMPARE(visible.last().at(0).toBool(), false);
    QCOMPARE(editor.area->view()->graphicsEvent(), modeHandler);
    QVERIFY(!editor.area->isEditLocked());
    QVERIFY(!editor.area->compareItem()->isVisible());

    // Later activations leave the buttons where the first one put them.
    page.activate();
    QCOMPARE(gridColumn(page.bottomGrid(), page.applyButton()), 0);
    QCOMPARE(gridColumn(page.bottomGrid(), page.cancelButton()), 1);
    page.deactivate();
}

void TestPropertyWidget::burstOfChangesStartsOnePreview()
{
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    // Without the preview on activation the counters start at zero, so the numbers below come from
    // the burst alone.
    page.firstPreview = false;
    page.activate();
    QCOMPARE(page.loads, 1);
    QSignalSpy task(&page, &EditorPropertyWidget::taskChanged);

    // Restarted with each change, so it measures the delay from the last one and shows whether a
    // new change starts the wait afresh.
    QElapsedTimer sinceLast;
    for (int i = 1; i <= 10; ++i) {
        page.amount->setValue(i * 3);
        sinceLast.start();
    }
    // The event loop hasn't run since the first change, so a refresh counted here would have come
    // straight from setValue().
    QCOMPARE(page.refreshes, 0);
    QTRY_COMPARE_WITH_TIMEOUT(page.refreshes, 1, 5000);
    // Single-shot timers may fire a few milliseconds early.
    QVERIFY2(sinceLast.elapsed() >= 90, qPrintable(QString::number(sinceLast.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 1, 10000);
    // Ten changes, one run: the values 3 to 27 were dropped and the run got the last, 10 * 3 = 30.
    QCOMPARE(page.starts, 1);
    QCOMPARE(page.lastFinished.value("amount").toInt(), 30);
    QVERIFY(!taskTimer(&page)->isActive());
    QVERIFY(!page.isProcessing());
    QCOMPARE(task.count(), 2);
    QCOMPARE(task.at(0).at(0).toBool(), true);
    QCOMPARE(task.at(1).at(0).toBool(), false);
    // The result is what the kernel made of the photo.
    QCOMPARE(page.result.pixel(5, 5), qRgb(70, 70, 70));
    QCOMPARE(editor.area->compareItem()->result().pixel(5, 5), qRgb(70, 70, 70));
    page.deactivate();
}

void TestPropertyWidget::changeDuringPreviewWaitsForIt()
{
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    page.firstPreview = false;
    page.activate();
    page.worker.hold = true;
    page.amount->setValue(5);
    QTRY_COMPARE_WITH_TIMEOUT(page.worker.running.load(), 1, 5000);
    QVERIFY(page.isProcessing());

    QTimer* timer = taskTimer(&page);
    // The spy listens to the page's own timer: two timeouts with no new refresh show that the
    // waiting change is retried and not lost.
    QSignalSpy fired(timer, &QTimer::timeout);
    page.amount->setValue(9);
    // The timer keeps retrying while the first preview runs, starting nothing.
    QTRY_VERIFY_WITH_TIMEOUT(fired.count() >= 2, 5000);
    QCOMPARE(page.refreshes, 1);
    QCOMPARE(page.worker.runs.load(), 1);

    page.worker.hold = false;
    // The release lets the first run end, and a later timeout starts the second with amount 9. A
    // maxRunning of 1 shows that the two didn't overlap.
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 2, 10000);
    QCOMPARE(page.refreshes, 2);
    QCOMPARE(page.worker.maxRunning.load(), 1);
    QCOMPARE(page.lastFinished.value("amount").toInt(), 9);
    page.deactivate();
}

void TestPropertyWidget::deactivatingDuringPreviewDropsResult()
{
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    page.firstPreview = false;
    page.activate();
    QSignalSpy task(&page, &EditorPropertyWidget::taskChanged);
    page.worker.hold = true;
    page.amount->setValue(5);
    QTRY_COMPARE_WITH_TIMEOUT(page.worker.running.load(), 1, 5000);
    QVERIFY(!editor.host.isWaiting());

    // Closing doesn't wait for the run. The call returns with the page still processing, and the
    // host shows its waiting state until the run has ended.
    page.deactivate();
    QVERIFY(editor.host.isWaiting());
    QVERIFY(page.isProcessing());
    page.worker.hold = false;
    QTRY_VERIFY_WITH_TIMEOUT(!editor.host.isWaiting(), 10000);
    QVERIFY(!page.isProcessing());
    // The run came to its end, but no finish reached the page, so a closed page's result isn't
    // delivered.
    QCOMPARE(page.finishes, 0);
    QCOMPARE(task.last().at(0).toBool(), false);
    QCOMPARE(page.runsInFlight(), 0);
}

void TestPropertyWidget::runKeepsItsMaskSourcePair()
{
    // The preview runs on a reduced copy; the apply's run starts from the full photo while the
    // preview still holds the pair it was given.
    const QImage photo = filledPhoto(QSize(400, 200), qRgb(10, 20, 30));
    PageEditor editor(photo);
    // Has to be set before activation, when the reduced copy is made. The 400 by 200 photo is
    // twice the screen in both directions and becomes 200 by 100.
    EditorPropertyWidget::setScreenSizeOverride(QSize(200, 100));
    BrightnessPage page(editor.area);
    page.scaled = true;
    page.firstPreview = false;
    page.activate();
    QTRY_COMPARE_WITH_TIMEOUT(page.loads, 1, 10000);
    QCOMPARE(page.sourceImageSize(), QSize(200, 100));

    page.worker.hold = true;
    page.amount->setValue(5);
    QTRY_COMPARE_WITH_TIMEOUT(page.worker.running.load(), 1, 5000);
    // Kept as an address to compare, not to read. The held preview still has its pair, so the new
    // one can't be given the same address.
    const auto* pairOfPreview = static_cast<const void*>(page.maskSource());
    page.apply(QImage());
    QVERIFY(static_cast<const void*>(page.maskSource()) != pairOfPreview);
    QCOMPARE(page.maskSource()->source.size(), QSize(400, 200));
    page.worker.hold = false;
    QTRY_VERIFY_WITH_TIMEOUT(page.worker.runs.load() == 2 && page.runsInFlight() == 0, 10000);
    {
        // The runs fill this list from other threads, so it is read under its mutex. The order
        // shows the preview's reduced pair first and the full photo of the apply second.
        QMutexLocker lock(&page.worker.pairMutex);
        QCOMPARE(page.worker.pairSizes, (QList<QSize>{QSize(200, 100), QSize(400, 200)}));
    }

    // Across deactivation: the held run still finds the source it started from.
    page.activate();
    QTRY_COMPARE_WITH_TIMEOUT(page.loads, 2, 10000);
    // Reset, or the earlier runs would satisfy the wait below before this one has looked at its
    // pair.
    page.worker.pairSeen = false;
    page.worker.hold = true;
    page.amount->setValue(7);
    QTRY_COMPARE_WITH_TIMEOUT(page.worker.running.load(), 1, 5000);
    // Taken before closing, because deactivate() empties the page's own source; the run has to
    // find this pixel through the pair it holds.
    const QRgb started = page.sourceImage().pixel(0, 0);
    page.deactivate();
    QVERIFY(page.maskSource()->source.isNull());
    page.worker.hold = false;
    QTRY_VERIFY_WITH_TIMEOUT(page.worker.pairSeen.load(), 10000);
    QCOMPARE(page.worker.pairSize, QSize(200, 100));
    QCOMPARE(page.worker.pairPixel, started);
    // The worker is a member of the page, so the last run has to be over before the page goes out
    // of scope.
    QTRY_COMPARE_WITH_TIMEOUT(page.runsInFlight(), 0, 10000);
}

void TestPropertyWidget::previewReduction_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("scale");

    // The smaller ratio decides: 1920 / 6000 is 0.32 and 1080 / 4000 is 0.27, so both sides are
    // multiplied by 0.27.
    QTest::newRow("6000x4000 on 1920x1080 becomes 1620x1080") << QSize(6000, 4000) << QSize(1920, 1080) << true
                                                               << QSize() << QSize(1620, 1080) << 0.27;
    // 1080 * 1920 / 1921 is 1079.4, which gives 1079 rows.
    QTest::newRow("one pixel wider than the screen is reduced")
            << QSize(1921, 1080) << QSize(1920, 1080) << true << QSize() << QSize(1920, 1079) << 1920.0 / 1921;
    QTest::newRow("screen-sized photo is not reduced")
            << QSize(1920, 1080) << QSize(1920, 1080) << true << QSize() << QSize(1920, 1080) << 1.0;
    QTest::newRow("page without reduction keeps the full photo")
            << QSize(3000, 2000) << QSize(1920, 1080) << false << QSize() << QSize(3000, 2000) << 1.0;
    // The minimum lifts the target from 1920 by 1080 to 4096 by 4096, and 4000 by 3000 fits into
    // that.
    QTest::newRow("4096 minimum raises the target over 4000x3000")
            << QSize(4000, 3000) << QSize(1920, 1080) << true << QSize(4096, 4096) << QSize(4000, 3000) << 1.0;
    // The minimum of 1000 by 2000 is turned to landscape, 2000 by 1000. The larger value of each
    // side, the screen's or the minimum's, gives a target of 2000 by 1080, which this photo fills
    // exactly.
    QTest::newRow("portrait minimum turned: 2000x1080 fits")
            << QSize(2000, 1080) << QSize(1920, 1080) << true << QSize(1000, 2000) << QSize(2000, 1080) << 1.0;
    // One column more than the target: 1080 * 2000 / 2001 is 1079.46, which gives 1079 rows.
    QTest::newRow("portrait minimum turned: 2001x1080 is reduced")
            << QSize(2001, 1080) << QSize(1920, 1080) << true << QSize(1000, 2000) << QSize(2000, 1079)
            << 2000.0 / 2001;
}

void TestPropertyWidget::previewReduction()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, screen);
    QFETCH(bool, scaled);
    QFETCH(QSize, minimum);
    QFETCH(QSize, source);
    QFETCH(double, scale);
    EditorPropertyWidget::setScreenSizeOverride(screen);
    const QImage image = filledPhoto(photo, qRgb(100, 100, 100));
    PageEditor editor(image);
    HistoryPage page(editor.area);
    page.scaled = scaled;
    page.minimum = minimum;
    page.activate();
    QVERIFY(waitForFirstPreview(page));
    QCOMPARE(page.sourceImageSize(), source);
    QCOMPARE(page.lastSubmittedSize, source);
    QCOMPARE(page.isPreviewScaled(), source != photo);
    // The tolerances leave room for sizes in whole pixels: 1079 / 1080 is 0.9991, while the
    // expected scale is 1920 / 1921, or 0.9995.
    QVERIFY(qAbs(page.previewScaleX() - scale) < 0.002);
    QVERIFY(qAbs(page.previewScaleY() - scale) < 0.003);

    // Apply reruns the filter on the full photo only when the preview was reduced.
    page.amount->setValue(20);
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 2, 20000);
    const int startsBefore = page.starts;
    page.applyButton()->click();
    // A reduced preview makes apply run the filter again, so the entry may come after the click
    // returns. The count is 2 with the starting photo.
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), 2, 30000);
    QCOMPARE(page.finalBuilds, page.isPreviewScaled() ? 1 : 0);
    QCOMPARE(page.starts, startsBefore + (page.isPreviewScaled() ? 1 : 0));
    const QImage recorded = editor.area->historyManager()->snapshot(1);
    QCOMPARE(recorded.size(), photo);
    QCOMPARE(recorded.pixel(photo.width() - 1, photo.height() - 1), qRgb(120, 120, 120));
    QCOMPARE(editor.area->currentImage().size(), photo);
    QVERIFY(!page.isActive());
}

void TestPropertyWidget::applyRecordsOneEntry_data()
{
    QTest::addColumn<bool>("recordable");
    QTest::addColumn<QString>("macroId");
    QTest::newRow("macro-recordable page") << true << QStringLiteral("Brightness");
    QTest::newRow("page kept out of macros") << false << QString();
}

void TestPropertyWidget::applyRecordsOneEntry()
{
    QFETCH(bool, recordable);
    QFETCH(QString, macroId);
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(40, 40, 40)));
    HistoryPage page(editor.area);
    page.setMacroRecordable(recordable);
    page.activate();
    QVERIFY(waitForFirstPreview(page));
    page.amount->setValue(25);
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 2, 10000);
    // Set up after the previews, so that it counts what the apply button causes and nothing before
    // it.
    QSignalSpy state(editor.area->historyManager(), &HistoryManager::stateChanged);
    page.applyButton()->click();
    // No wait is needed: the photo is smaller than the screen, so the preview's result is already
    // full size and is recorded during the click.
    QCOMPARE(editor.area->historyManager()->count(), 2);
    QCOMPARE(state.count(), 1);
    const QList<ActionProperty> actions = editor.area->historyManager()->actionList(false);
    QCOMPARE(actions.size(), 2);
    const ActionProperty recorded = actions.at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Brightness"));
    QCOMPARE(recorded.id(), QStringLiteral("Brightness"));
    QCOMPARE(recorded.macroId(), macroId);
    QCOMPARE(recorded.value("amount").toInt(), 25);
    // With true, actionList() leaves out the starting photo and a page kept out of macros, so 1 or
    // 0 remains; with false both entries are listed.
    QCOMPARE(editor.area->historyManager()->actionList(true).size(), recordable ? 1 : 0);
    QCOMPARE(editor.area->currentImage().pixel(3, 3), qRgb(65, 65, 65));
    QVERIFY(!page.isActive());
    QVERIFY(page.isHidden());
}

void TestPropertyWidget::undoRedoAndReplayCallThePage()
{
    const QImage photo = filledPhoto(QSize(64, 48), qRgb(40, 40, 40));
    PageEditor editor(photo);
    HistoryPage page(editor.area);
    page.activate();
    QVERIFY(waitForFirstPreview(page));
    page.amount->setValue(30);
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 2, 10000);
    page.applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QCOMPARE(history->count(), 2);

    history->undo();
    QCOMPARE(page.directions, QList<int>{-1});
    QCOMPARE(editor.area->currentImage().pixel(1, 1), qRgb(40, 40, 40));

    // The undone entry's picture was dropped: redo replays the page's action on the photo, with
    // the final flag, and the page hands the result back.
    const int startsBefore = page.starts;
    QSignalSpy finished(history, &HistoryManager::replayFinished);
    history->redo();
    QCOMPARE(page.replays, 1);
    QVERIFY(page.replayedFinal);
    // The replay runs through the page's worker, so redo() can return before the picture is there.
    QTRY_VERIFY_WITH_TIMEOUT(!history->isReplaying(), 10000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(page.starts, startsBefore + 1);
    QVERIFY(page.lastSubmitted.isFinal());
    QVERIFY(page.lastSubmitted.resetCache());
    QCOMPARE(page.lastSubmitted.value("amount").toInt(), 30);
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->currentImage().pixel(1, 1), qRgb(70, 70, 70), 10000);
    QCOMPARE(history->currentIndex(), 1);
    QCOMPARE(history->snapshot(1).pixel(1, 1), qRgb(70, 70, 70));
}

void TestPropertyWidget::cancelledRunRestoresLastProperty()
{
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    page.firstPreview = false;
    page.activate();
    // This finished run sets the state the cancelled one has to fall back to: amount 10 and a grey
    // of 50.
    page.amount->setValue(10);
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 1, 10000);
    QCOMPARE(page.lastProperty().value("amount").toInt(), 10);

    page.worker.hold = true;
    page.amount->setValue(30);
    QTRY_COMPARE_WITH_TIMEOUT(page.worker.running.load(), 1, 5000);
    page.cancelProcessing();
    // The finish arrives while hold is still set, so it is the cancelling that ends the run, not a
    // release.
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 2, 10000);
    page.worker.hold = false;
    // A cancelled run reports status 1, and the page puts back the property and keeps the result
    // of the last completed run.
    QCOMPARE(page.lastStatus, 1);
    QCOMPARE(page.lastProperty().value("amount").toInt(), 10);
    QCOMPARE(page.result.pixel(0, 0), qRgb(50, 50, 50));
    page.deactivate();
}

void TestPropertyWidget::histogramBoxFollowsSourceAndResult()
{
    PageEditor editor(filledPhoto(QSize(64, 48), qRgb(100, 100, 100)));
    BrightnessPage page(editor.area);
    page.setHistogramEnabled(true);
    page.firstPreview = false;
    page.show();
    page.activate();
    HistogramFrame* frame = editor.area->histogramFrame();
    QVERIFY(!frame->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(page.loads, 1, 10000);
    const HistogramFrame_Widget::Data* data = frame->histogramWidget()->data();
    // All pixels have one value, so the peak is the full pixel count, 64 * 48 = 3072.
    QCOMPARE(data->beforePeak, 64 * 48);
    QVERIFY(data->before.counts[0][100] > 0);
    QCOMPARE(data->before.counts[0][130], 0);

    page.amount->setValue(30);
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 1, 10000);
    QCOMPARE(data->currentPeak, 64 * 48);
    QVERIFY(data->current.counts[1][130] > 0);
    QCOMPARE(data->current.counts[1][100], 0);
    // The before histogram stays the photo's.
    QVERIFY(data->before.counts[1][100] > 0);

    page.compareImage(true);
    QCOMPARE(data->showCurrent, 0);
    QCOMPARE(editor.area->compareItem()->mode(), int(GraphicsImageCompareItem::SourceMode));
    page.compareImage(false);
    QCOMPARE(data->showCurrent, 1);
    page.deactivate();
    QVERIFY(frame->isHidden());
    QCOMPARE(data->beforePeak, 0);
}

namespace {
// A brush mask in the form a recorded action carries: 255 in the left half, 0 in the right. For a
// width of 40, columns 0 to 19 are set. The bitmap is filled with 0 first, because a new QImage
// has undefined contents, and written through scanLine(), as Alpha8 has one byte per pixel.
QVariantMap leftHalfMask(const QSize& size)
{
    QImage bitmap(size, QImage::Format_Alpha8);
    bitmap.fill(0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            bitmap.scanLine(y)[x] = 255;
    return {{"mode", "brush"}, {"bitmapImage", bitmap}};
}
} // namespace

void TestPropertyWidget::recordedMaskComesBack_data()
{
    QTest::addColumn<bool>("withMask");
    QTest::newRow("a recorded mask is restored") << true;
    QTest::newRow("without one the mask starts empty") << false;
}

void TestPropertyWidget::recordedMaskComesBack()
{
    QFETCH(bool, withMask);
    PageEditor editor(filledPhoto(QSize(40, 20), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    page.setMaskEnabled(true, 0);
    QVERIFY(page.maskFrame());
    QVERIFY(page.scrollContent()->isAncestorOf(page.maskFrame()));
    QVariantMap parameters{{"amount", 6}};
    if (withMask)
        parameters.insert("_mask", leftHalfMask(QSize(40, 20)));
    // Set before activation, so the page opens with the recorded amount and mask and its first
    // preview already uses them.
    page.setDefinedProperty(ActionProperty("Brightness", parameters));
    page.activate();
    QVERIFY(waitForFirstPreview(page));
    QCOMPARE(page.amount->value(), 6);
    QCOMPARE(page.isMaskItemVisible(), withMask);
    QCOMPARE(page.hasMask(), withMask);
    QCOMPARE(page.maskFrame()->imageSize(), QSize(40, 20));
    QCOMPARE(page.maskFrame()->maskItem()->context()->sourceImage().size(), QSize(40, 20));
    page.deactivate();
    QVERIFY(!page.isMaskItemVisible());
    QVERIFY(!page.maskFrame()->imageSize().isValid());
}

void TestPropertyWidget::maskedApplyLimitsTheResult()
{
    PageEditor editor(filledPhoto(QSize(40, 20), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    page.setMaskEnabled(true, 0);
    // An amount of 0 leaves the photo unchanged in the first preview, so the later change to 50 is
    // what brings the difference between the halves.
    page.setDefinedProperty(ActionProperty("Brightness", {{"amount", 0}, {"_mask", leftHalfMask(QSize(40, 20))}}));
    page.activate();
    QVERIFY(waitForFirstPreview(page));
    QVERIFY(page.hasMask());
    page.amount->setValue(50);
    QTRY_COMPARE_WITH_TIMEOUT(page.finishes, 2, 10000);
    QSignalSpy requests(page.processor(), &FilterProcessor::processRequested);
    page.applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), 2, 10000);
    // The mask step gets the page's record as a record, not as an untyped address.
    int maskRuns = 0;
    for (const QList<QVariant>& request : requests) {
        // Just the mask step carries "sourceImagePtr" in its property; other requests are skipped
        // and the count has to come to one.
        const QVariant handOver = request.at(3).value<ActionProperty>().value("sourceImagePtr");
        if (!handOver.isValid())
            continue;
        ++maskRuns;
        QCOMPARE(handOver.userType(), qMetaTypeId<const MaskSource*>());
        QVERIFY(maskSourceImage(handOver));
    }
    QCOMPARE(maskRuns, 1);
    const QImage recorded = editor.area->historyManager()->snapshot(1);
    // Column 2 lies under the mask and gets 40 + 50 = 90; column 37 lies outside it and keeps 40.
    QCOMPARE(recorded.pixel(2, 10), qRgb(90, 90, 90));
    QCOMPARE(recorded.pixel(37, 10), qRgb(40, 40, 40));
    const ActionProperty property = editor.area->historyManager()->actionList(false).at(1);
    const QVariantMap stored = property.value("_mask").toMap();
    QCOMPARE(stored.value("mode").toString(), QStringLiteral("brush"));
    QCOMPARE(stored.value("size").toSize(), QSize(40, 20));
    const QImage bitmap = stored.value("bitmapImage").value<QImage>();
    QCOMPARE(bitmap.format(), QImage::Format_Alpha8);
    QCOMPARE(int(bitmap.constScanLine(10)[2]), 255);
    QCOMPARE(int(bitmap.constScanLine(10)[37]), 0);
    // The committed mask is the newest of the recent masks.
    QVERIFY(maskHistoryCount() >= 1);
    QCOMPARE(maskHistoryMask(0), stored);
    // A replay of the stored map, also on a picture of another size: the source where the mask
    // is 0, the filter where it is 255.
    for (const QSize size : {QSize(40, 20), QSize(80, 40)}) {
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgb(40, 40, 40));
        QImage filtered(size, QImage::Format_ARGB32_Premultiplied);
        filtered.fill(qRgb(90, 90, 90));
        FilterWorkerController controller(2);
        FilterMaskWorker worker;
        worker.setController(&controller);
        const QImage replay = worker.blendThroughMask(source, filtered, stored, 0, 100, false);
        // The columns read lie near the left and right edges, well away from the border between
        // the halves. For the 80 by 40 picture the 40 by 20 mask has to be stretched: column 77
        // falls on mask column 38, in the empty half.
        QCOMPARE(replay.pixel(2, size.height() / 2), qRgb(90, 90, 90));
        QCOMPARE(replay.pixel(size.width() - 3, size.height() / 2), qRgb(40, 40, 40));
    }
    QVERIFY(!page.isActive());
    QVERIFY(!editor.host.isWaiting());
    QVERIFY(!editor.area->compareItem()->isVisible());
}

void TestPropertyWidget::deactivationHidesTheMagnifier()
{
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(40, 40, 40)));
    BrightnessPage page(editor.area);
    QVERIFY(page.colorMagnifier());
    // The page uses the area's magnifier, not one of its own, so one left open would stay on the
    // editor after the page is closed.
    QCOMPARE(page.colorMagnifier(), editor.area->colorMagnifier());
    QVERIFY(page.colorMagnifier()->isHidden());
    page.activate();
    page.colorMagnifier()->show();
    page.deactivate();
    QVERIFY(page.colorMagnifier()->isHidden());
}

void TestPropertyWidget::objectLayerVisibilityIsOnlyNoted_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("layer shown") << true;
    QTest::newRow("layer hidden") << false;
}

// Opening a page leaves the object layer as the user had it, and closing it gives the same back.
void TestPropertyWidget::objectLayerVisibilityIsOnlyNoted()
{
    QFETCH(bool, visible);
    PageEditor editor(filledPhoto(QSize(16, 16), qRgb(40, 40, 40)));
    EditorObjectControlItem* layer = editor.area->objectItem();
    QVERIFY(layer);
    // Both states are tried, since a page that forced the layer either way would still pass one of
    // the rows.
    layer->setVisible(visible);
    BrightnessPage page(editor.area);
    page.activate();
    QCOMPARE(layer->isVisible(), visible);
    page.deactivate();
    QCOMPARE(layer->isVisible(), visible);
}

QTEST_MAIN(TestPropertyWidget)
#include "tst_propertywidget.moc"
