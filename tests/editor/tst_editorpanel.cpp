// The floating panel base: its geometry over the host, the throttled processing road and the
// close protocol that waits for a running request.
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/filter/FilterFlipWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/EditorPanel.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "TestSupport.h"
#include "ThemeSheets.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// Checks how the panel base places itself over its host, merges bursts of processing requests into
// one run, and delays closing while a request or the waiting overlay is active. Small subclasses
// expose counters and switches, so a test can end a request by hand with finishProcess() or let a
// real worker run deliver a result through onProcessFinished(). Closing is observed through the
// finished signal, whose bool is true after accept() and false after reject(). Tests build their
// own host and panel, but the visible-panel registry and the selected theme are shared by the
// whole process.
Q_DECLARE_METATYPE(QMargins)

namespace {

// A panel whose requests the test ends by hand, or through a real worker run.
class TestPanel : public EditorPanel {
public:
    TestPanel(QWidget* host, const QMargins& margins, int type = Float)
        : EditorPanel(host, margins, type)
    {
        // Cancel goes in before Apply, which gives the starting columns 0 and 1 that
        // applyAndCancelSwapOnFirstShowOnly() checks before the first show.
        addCancelButton();
        addApplyButton();
        connect(applyButton(), &QAbstractButton::clicked, this, [this]() { ++applyClicks; });
        content = new QWidget;
        content->setMinimumSize(120, 80);
        leftLayout()->addWidget(content);
    }

    int processCalls = 0;
    int applyClicks = 0;
    int results = 0;
    // When false, a result is counted but the request stays open, which leaves the base class to
    // complete a pending close.
    bool endOnResult = true;
    // When false, process() submits nothing, so no result arrives and the panel stays busy until
    // the test calls finishProcess().
    bool submitRun = false;
    QElapsedTimer sinceLastSchedule;
    // Milliseconds from the latest schedule() to process(); -1 means no scheduled run has happened
    // yet.
    qint64 delayAtProcess = -1;
    QWidget* content = nullptr;

    void schedule()
    {
        // The clock restarts on every call, before the request is made, so after a burst of ten
        // calls the delay is measured from the tenth.
        sinceLastSchedule.start();
        scheduleProcess();
    }

    void onProcessFinished(QImage, ActionProperty, int) override
    {
        ++results;
        if (endOnResult)
            finishProcess();
    }

protected:
    void preparePanel() override {}
    void process() override
    {
        ++processCalls;
        // elapsed() has no defined value on a timer that was never started, hence the check for a
        // process() call that did not come through schedule().
        if (sinceLastSchedule.isValid())
            delayAtProcess = sinceLastSchedule.elapsed();
        if (submitRun) {
            QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            processor()->process(&m_flip, image, ActionProperty(QStringLiteral("Flip"), {{"direction", "x"}}), 0, 0, 100);
        }
    }

private:
    // The processor gets this worker by address, so it must stay alive during a run.
    // unfinishedRequestStillCloses(), which turns submitRun on, waits for the result before its
    // panel leaves scope.
    FilterFlipWorker m_flip;
};

// A panel previewing in a view of its own, as the film, light and decoration panels do.
class ViewPanel : public TestPanel {
public:
    explicit ViewPanel(QWidget* host) : TestPanel(host, QMargins())
    {
        view = new GraphicsView(contentFrame());
        view->setMinimumSize(120, 80);
        leftLayout()->addWidget(view, 1);
    }
    GraphicsView* view = nullptr;
};

// A worker that takes a while and notes whether it was deleted in the middle of a run.
struct SlowRunLog {
    // Atomic because the run writes it while the test thread polls it; the plain members below are
    // touched by the panel's and worker's own code on the test's side.
    QAtomicInt running = 0;
    QAtomicInt runsEnded = 0;
    bool deletedWhileRunning = false;
    int results = 0;
};

class SlowFlipWorker : public FilterFlipWorker {
public:
    explicit SlowFlipWorker(SlowRunLog* log) : m_log(log) {}
    // Samples the flag as the first step of destruction. A nonzero value means process() had
    // entered and not yet returned its image, and the log keeps that answer after the worker is
    // gone.
    ~SlowFlipWorker() override { m_log->deletedWhileRunning = m_log->running.loadAcquire() != 0; }
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        m_log->running.storeRelease(1);
        // Holds the run open long enough for the test to see the running flag and start deleting
        // the panel in the middle of it.
        QThread::msleep(120);
        QImage out = FilterFlipWorker::process(image, parameters, from, to);
        m_log->runsEnded.ref();
        // Cleared last, after the flip is done, so zero means the run no longer uses the worker's
        // data.
        m_log->running.storeRelease(0);
        return out;
    }

private:
    SlowRunLog* m_log;
};

// A subclass owning the worker its runs hold, as the mask, colour and style panels do.
class OwningPanel : public EditorPanel {
public:
    OwningPanel(QWidget* host, SlowRunLog* log) : EditorPanel(host, QMargins(), Float), m_log(log)
    {
        m_worker = new SlowFlipWorker(log);
    }
    // The runs must be drained here and not left to the base destructor, which executes only after
    // this body has already deleted the worker. Swapping the two lines would free the worker under
    // a running process().
    ~OwningPanel() override
    {
        drainRuns();
        delete m_worker;
    }
    void onProcessFinished(QImage, ActionProperty, int) override
    {
        ++m_log->results;
        finishProcess();
    }
    // Goes straight to the processor without scheduleProcess(), so two calls in a row give two
    // runs instead of being merged into one.
    void submit()
    {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        processor()->process(m_worker, image, ActionProperty(QStringLiteral("Flip"), {{"direction", "x"}}), 0, 0,
                             100);
    }

protected:
    void preparePanel() override {}
    void process() override {}

private:
    // Not owned; the log must outlive both panel and worker, since the worker's destructor still
    // writes to it.
    SlowRunLog* m_log;
    SlowFlipWorker* m_worker = nullptr;
};

// The window a panel test docks its panel into.
struct ShownHost : QWidget {
    // The size leaves free space around a centred box, which pressOutsideTheBoxRejects() needs for
    // its click near the corner.
    ShownHost()
    {
        resize(500, 400);
        show();
    }
};

} // namespace

class TestEditorPanel : public QObject {
    Q_OBJECT
private slots:
    void geometryFollowsTheHost_data();
    void geometryFollowsTheHost();
    void burstOfSchedulesRunsOnce();
    void rejectWhileBusyClosesWhenTheRequestEnds();
    void closeWaitsForTheOverlay();
    void secondDoneIsIgnored();
    void showDuringPendingCloseDoesNothing();
    void applyAndCancelSwapOnFirstShowOnly();
    void pressOutsideTheBoxRejects();
    void returnClicksApply();
    void escapeClosesPopupFirst();
    void widgetPanelHasNoTitleBar();
    void unfinishedRequestStillCloses();
    void destroyingWaitsForRunsWithoutEndingTheRequest();
    void visiblePanelRegistry();
    void previewFollowsTheTheme();
};

void TestEditorPanel::geometryFollowsTheHost_data()
{
    QTest::addColumn<QSize>("host");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QRect>("expected");
    // QMargins takes left, top, right, bottom: width is 500 - 10 - 30 = 460 and height is 400 - 20
    // - 40 = 340.
    QTest::newRow("margins 10 20 30 40 on 500 x 400") << QSize(500, 400) << QMargins(10, 20, 30, 40)
                                                      << QRect(10, 20, 460, 340);
    // The width would be 30 - 10 - 30 = -10 and is held at 0, while the position and the height
    // keep their normal values.
    QTest::newRow("host narrower than the side margins") << QSize(30, 400) << QMargins(10, 20, 30, 40)
                                                         << QRect(10, 20, 0, 340);
}

void TestEditorPanel::geometryFollowsTheHost()
{
    QFETCH(QSize, host);
    QFETCH(QMargins, margins);
    QFETCH(QRect, expected);
    QWidget window;
    window.resize(200, 100);
    // Shown before the resize because Qt holds back the resize event of a hidden widget until it
    // is shown, and the panel has to react to that event.
    window.show();
    TestPanel panel(&window, margins);
    // Resizing after the panel exists proves that it follows the host, not just that it took the
    // right size when constructed.
    window.resize(host);
    QCOMPARE(panel.geometry(), expected);
}

void TestEditorPanel::burstOfSchedulesRunsOnce()
{
    QWidget host;
    host.resize(500, 400);
    TestPanel panel(&host, QMargins());
    panel.endOnResult = true;
    // The burst sleeps without running the event loop, so load cannot let the timer fire inside it.
    for (int i = 0; i < 10; ++i) {
        panel.schedule();
        QThread::msleep(4);
    }
    QTRY_COMPARE_WITH_TIMEOUT(panel.processCalls, 1, 2000);
    // 100 ms after the last request, not after the first (that would be some 60 ms after the
    // last). The wait is a coarse timer, which may fire up to 5% early, and the clock counts whole
    // milliseconds, so the bound leaves room below 95.
    QVERIFY2(panel.delayAtProcess >= 85, qPrintable(QString::number(panel.delayAtProcess)));
    // Outlasts another full 100 ms period, so a second run left over from the burst would show up
    // in the count.
    QTest::qWait(150);
    QCOMPARE(panel.processCalls, 1);
    // submitRun is off, so no result has ended the request; it remains open until the explicit
    // finishProcess() below.
    QVERIFY(panel.isBusy());
    panel.finishProcess();
    QVERIFY(!panel.isBusy());
}

void TestEditorPanel::rejectWhileBusyClosesWhenTheRequestEnds()
{
    ShownHost host;
    TestPanel panel(&host, QMargins());
    panel.showPanel();
    QSignalSpy finished(&panel, &EditorPanel::finished);
    panel.schedule();
    QTRY_VERIFY(panel.isBusy());
    panel.reject();
    // reject() only records the wish to close: the panel stays up with the overlay waiting, and
    // finished is held back until the request ends.
    QVERIFY(panel.isVisible());
    QVERIFY(panel.isClosing());
    QVERIFY(panel.waitingWidget()->isWaiting());
    QCOMPARE(finished.count(), 0);
    panel.finishProcess();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!panel.isVisible());
    QVERIFY(!panel.waitingWidget()->isWaiting());
}

void TestEditorPanel::closeWaitsForTheOverlay()
{
    ShownHost host;
    TestPanel panel(&host, QMargins());
    panel.showPanel();
    QSignalSpy finished(&panel, &EditorPanel::finished);
    panel.showWaiting(false);
    // No request is running here, so the overlay alone is what delays the close.
    panel.accept();
    QCOMPARE(finished.count(), 0);
    QVERIFY(panel.isVisible());
    panel.hideWaiting();
    // Polled, so the close may complete through the event loop after hideWaiting() returns.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!panel.isVisible());
}

void TestEditorPanel::secondDoneIsIgnored()
{
    ShownHost host;
    TestPanel panel(&host, QMargins());
    panel.showPanel();
    QSignalSpy finished(&panel, &EditorPanel::finished);
    panel.schedule();
    QTRY_VERIFY(panel.isBusy());
    panel.accept();
    // The first call fixes the outcome: accept() came first, so the later reject() neither changes
    // the result to false nor adds a second signal.
    panel.reject();
    panel.finishProcess();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
}

void TestEditorPanel::showDuringPendingCloseDoesNothing()
{
    ShownHost host;
    TestPanel panel(&host, QMargins());
    panel.showPanel();
    panel.schedule();
    QTRY_VERIFY(panel.isBusy());
    panel.reject();
    // Must not cancel the pending close; the panel still hides once the request finishes.
    panel.showPanel();
    QVERIFY(panel.isClosing());
    panel.finishProcess();
    QVERIFY(!panel.isVisible());
}

void TestEditorPanel::applyAndCancelSwapOnFirstShowOnly()
{
    ShownHost host;
    TestPanel panel(&host, QMargins());
    // getItemPosition() reports through its four output arguments, of which only the column
    // matters here.
    auto column = [&panel](QWidget* w) {
        int row, col, rs, cs;
        panel.buttonGrid()->getItemPosition(panel.buttonGrid()->indexOf(w), &row, &col, &rs, &cs);
        return col;
    };
    QCOMPARE(column(panel.cancelButton()), 0);
    QCOMPARE(column(panel.applyButton()), 1);
    panel.showPanel();
    QCOMPARE(column(panel.applyButton()), 0);
    QCOMPARE(column(panel.cancelButton()), 1);
    panel.reject();
    // A swap on every show would put Cancel back in column 0 at this point.
    panel.showPanel();
    QCOMPARE(column(panel.applyButton()), 0);
    QCOMPARE(column(panel.cancelButton()), 1);
}

void TestEditorPanel::pressOutsideTheBoxRejects()
{
    ShownHost host;
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    TestPanel panel(&host, QMargins());
    panel.showPanel();
    QSignalSpy finished(&panel, &EditorPanel::finished);
    const QRect box = panel.box()->geometry();
    // Guards the second click: with the box starting beyond x = 2, the point (1, 1) is certain to
    // lie outside it.
    QVERIFY(box.width() > 0 && box.left() > 2);
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(finished.count(), 0);
    QVERIFY(panel.isVisible());
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!panel.isVisible());
}

void TestEditorPanel::returnClicksApply()
{
    ShownHost host;
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    TestPanel panel(&host, QMargins());
    panel.showPanel();
    QTRY_VERIFY(panel.hasFocus());
    QTest::keyClick(&panel, Qt::Key_Return);
    QCOMPARE(panel.applyClicks, 1);
    // The keypad's Enter is a different key code from Return, so it is checked separately.
    QTest::keyClick(&panel, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(panel.applyClicks, 2);
}

void TestEditorPanel::escapeClosesPopupFirst()
{
    ShownHost host;
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.activateWindow();
    TestPanel panel(&host, QMargins());
    panel.showPanel();
    QTRY_VERIFY(panel.hasFocus());
    QSignalSpy finished(&panel, &EditorPanel::finished);
    QMenu menu(&panel);
    menu.addAction(QStringLiteral("one"));
    menu.popup(panel.mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
    panel.setFocus();
    // The shortcut the panel owns, as Escape reaches it while the popup is up.
    auto* escape = panel.findChild<QShortcut*>();
    QVERIFY(escape);
    // Emitting the signal directly drives the panel's handler without depending on how the open
    // popup routes key events. The first activation closes only the menu; the second, with no
    // popup left, closes the panel.
    emit escape->activated();
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(finished.count(), 0);
    emit escape->activated();
    QCOMPARE(finished.count(), 1);
}

void TestEditorPanel::widgetPanelHasNoTitleBar()
{
    ShownHost host;
    TestPanel panel(&host, QMargins(), EditorPanel::Widget);
    panel.showPanel();
    QCOMPARE(panel.property("_panelType").toString(), QStringLiteral("widget"));
    auto* top = panel.findChild<QFrame*>(QStringLiteral("top"));
    QVERIFY(top);
    QVERIFY(!top->isVisible());
    // The box fills the panel instead of being centred in it.
    QTRY_COMPARE(panel.box()->geometry(), panel.rect());
}

void TestEditorPanel::unfinishedRequestStillCloses()
{
    ShownHost host;
    TestPanel panel(&host, QMargins());
    panel.endOnResult = false;
    panel.submitRun = true;
    panel.showPanel();
    QSignalSpy finished(&panel, &EditorPanel::finished);
    panel.schedule();
    QTRY_VERIFY(panel.isBusy());
    panel.reject();
    // The subclass never ends its request; the arriving result ends the pending close.
    QTRY_COMPARE_WITH_TIMEOUT(panel.results, 1, 5000);
    // Compared without polling: the close has to be complete by the time the result has been
    // counted.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(panel.results, 1);
    QVERIFY(!panel.isVisible());
    QVERIFY(!panel.isBusy());
}

void TestEditorPanel::destroyingWaitsForRunsWithoutEndingTheRequest()
{
    ShownHost host;
    SlowRunLog log;
    auto* panel = new OwningPanel(&host, &log);
    panel->showPanel();
    // The spy keeps its own record of emissions, so its count can still be read after the panel is
    // deleted.
    QSignalSpy finished(panel, &EditorPanel::finished);
    panel->submit();
    panel->submit();
    // Waits until a run is really inside process(), so that the delete below lands in its 120 ms
    // sleep.
    QTRY_VERIFY(log.running.loadAcquire() != 0);
    delete panel;
    // Both runs came back before the worker went; neither result reached the dying panel.
    QVERIFY(!log.deletedWhileRunning);
    QCOMPARE(log.running.loadAcquire(), 0);
    QCOMPARE(log.results, 0);
    QCOMPARE(finished.count(), 0);
}

void TestEditorPanel::visiblePanelRegistry()
{
    ShownHost host;
    TestPanel first(&host, QMargins());
    TestPanel second(&host, QMargins());
    // Constructing panels does not register them; only a shown panel is reported.
    QCOMPARE(EditorPanel::visiblePanel(), nullptr);
    second.showPanel();
    QCOMPARE(EditorPanel::visiblePanel(), &second);
    QSignalSpy finished(&second, &EditorPanel::finished);
    EditorPanel::rejectVisiblePanels();
    // With no request or overlay pending, the rejection completes within the call, so no waiting
    // is needed.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(EditorPanel::visiblePanel(), nullptr);
}

QTEST_MAIN(TestEditorPanel)
// The preview's ground is the work area's, in the dark theme too (not the light palette's base).
void TestEditorPanel::previewFollowsTheTheme()
{
    // The resource bundle is registered before the theme is selected and its sheets are applied to
    // the host.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(QStringLiteral("darkgray")));
    QWidget host;
    QVERIFY(TestSupport::applyThemeSheets(&host));
    host.resize(500, 400);
    auto* panel = new ViewPanel(&host);
    host.show();
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QString canvas = QStringLiteral("[[color/canvas]]");
    // Replaces the placeholder in place with the current theme's colour, so it must run while the
    // dark theme is still selected.
    expandStyleTemplate(canvas);
    const QColor ground = panel->view->viewport()->grab().toImage().pixelColor(3, 3);
    // The theme is process-wide and a failing QCOMPARE returns at once, so it is set back before
    // the comparison. Both colours have been captured by then.
    selectTheme(QStringLiteral("basic"));
    QCOMPARE(ground.name(), QColor(canvas).name());
}

#include "tst_editorpanel.moc"
