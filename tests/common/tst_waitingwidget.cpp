/*
 * Tests CoWaitingWidget, an overlay that covers its parent during a wait: counted show and hide
 * requests, delayed drawing, the cancel button, focus and size. init() builds a new parent and
 * overlay for each test and cleanup() deletes them, so no count or timer carries over. The first
 * argument of showWaiting() chooses progress mode (true) or the ring (false), the second is the
 * delay in ms. The tests keep two states apart: the overlay is visible and takes clicks at once,
 * while the ring or bar is revealed later or not at all.
 */
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Polls in small steps, so the caller acts within a few ms of the change.
template <typename F>
bool waitFor(F condition, int timeoutMs = 2000)
{
    // qWait() runs the event loop, so the overlay's timers fire while this polls. The condition is
    // tested before the first wait, and one that already holds returns at once. QTRY_VERIFY polls
    // in coarser steps, which would blur a time measured from the change.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(2);
    }
    return true;
}
}

class TestWaitingWidget : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsHidden();
    void showThenHideBeforeDelayDrawsNothing();
    void nestedRequests();
    void unmatchedHideKeepsCountAtZero();
    void ifInvisibleVariants();
    void indicatorStaysOneMoreDelay();
    void indicatorPaintsDots();
    void progressReveal_data();
    void progressReveal();
    void progressWithoutDelay();
    void cancelButton();
    void cancelButtonWithTheRing();
    void blocksClicksOnTheParent();
    void focusGrabForgetsDeletedWidget();
    void followsParentSize();
    void coreutilIconIsCompiledIn();

private:
    QWidget* m_parent = nullptr;
    CoWaitingWidget* m_overlay = nullptr;
};

void TestWaitingWidget::init()
{
    m_parent = new QWidget;
    m_parent->resize(400, 300);
    // The parent owns the overlay, so cleanup() deletes only the parent and then clears both
    // pointers.
    m_overlay = new CoWaitingWidget(m_parent);
    m_parent->show();
    // isVisible() is true only when the ancestors are shown too, and focus and grabbing need a
    // window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_parent));
}

void TestWaitingWidget::cleanup()
{
    delete m_parent;
    m_parent = nullptr;
    m_overlay = nullptr;
}

void TestWaitingWidget::startsHidden()
{
    QVERIFY(!m_overlay->isVisible());
    QVERIFY(!m_overlay->isWaiting());
    // The rows of progressReveal count on this default of 80.
    QCOMPARE(m_overlay->progressThreshold(), 80);
    QCOMPARE(m_overlay->background().color(), QColor(255, 255, 255, 127));
    QCOMPARE(m_overlay->cursor().shape(), Qt::WaitCursor);
    // Children are found by object name; the cancel tests look up the button by "close" as well,
    // so renaming it breaks them.
    QVERIFY(m_overlay->findChild<QFrame*>(QStringLiteral("progressFrame")));
    CoIconButton* cancel = m_overlay->findChild<CoIconButton*>(QStringLiteral("close"));
    QVERIFY(cancel);
    QCOMPARE(cancel->iconName(), QStringLiteral("common_cancel"));
}

void TestWaitingWidget::showThenHideBeforeDelayDrawsNothing()
{
    QSignalSpy spy(m_overlay, &CoWaitingWidget::visibilityChanged);
    m_overlay->showWaiting(false, 300);
    // Visible right away although the 300 ms delay has just begun: the parent is covered before
    // anything is drawn.
    QVERIFY(m_overlay->isVisible());
    QCOMPARE(m_overlay->size(), m_parent->size());
    QVERIFY(m_overlay->isWaiting());
    QTest::qWait(20);
    // Comes about 280 ms before the ring is due. As no ring was revealed, the overlay goes at
    // once, unlike in indicatorStaysOneMoreDelay.
    m_overlay->hideWaiting();
    QVERIFY(!m_overlay->isVisible());
    QTest::qWait(40);
    QVERIFY(!m_overlay->isIndicatorRevealed());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestWaitingWidget::nestedRequests()
{
    QSignalSpy spy(m_overlay, &CoWaitingWidget::visibilityChanged);
    m_overlay->showWaiting(true, 500);
    m_overlay->showWaiting(true, 500);
    QCOMPARE(m_overlay->nestingCount(), 2);
    // The count drops from 2 to 1, so the overlay stays; the next hide brings it to 0 and ends the
    // wait.
    m_overlay->hideWaiting();
    QVERIFY(m_overlay->isVisible());
    m_overlay->hideWaiting();
    QVERIFY(!m_overlay->isVisible());
    // Two signals for four calls: one when the count leaves 0 and one when it returns there.
    QCOMPARE(spy.count(), 2);
}

void TestWaitingWidget::unmatchedHideKeepsCountAtZero()
{
    QSignalSpy spy(m_overlay, &CoWaitingWidget::visibilityChanged);
    // A count that sank to -2 here would reach only -1 with the next show, and the overlay would
    // not appear.
    m_overlay->hideWaiting();
    m_overlay->hideWaiting();
    QCOMPARE(m_overlay->nestingCount(), 0);
    QCOMPARE(spy.count(), 0);
    m_overlay->showWaiting(true, 500);
    QVERIFY(m_overlay->isVisible());
    QCOMPARE(m_overlay->nestingCount(), 1);
    m_overlay->hideWaiting();
    QVERIFY(!m_overlay->isVisible());
}

void TestWaitingWidget::ifInvisibleVariants()
{
    m_overlay->showWaitingIfInvisible(true, 500);
    // Ignored because the overlay is already visible: the count stays 1, and a single hide undoes
    // both calls. The second hide below is ignored the same way.
    m_overlay->showWaitingIfInvisible(true, 500);
    QCOMPARE(m_overlay->nestingCount(), 1);
    m_overlay->hideWaitingIfVisible();
    m_overlay->hideWaitingIfVisible();
    QCOMPARE(m_overlay->nestingCount(), 0);
    QVERIFY(!m_overlay->isVisible());
}

void TestWaitingWidget::indicatorStaysOneMoreDelay()
{
    m_overlay->showWaiting(false, 150);
    QVERIFY(waitFor([this] { return m_overlay->isIndicatorRevealed(); }));
    // Started within a few ms of the reveal, so it measures how long the ring stays after it.
    QElapsedTimer clock;
    clock.start();
    m_overlay->hideWaiting();
    // Revealed only just now: the ring stays for one more delay.
    QVERIFY(m_overlay->isVisible());
    // The wait ends with the hide even though the overlay can still be seen.
    QVERIFY(!m_overlay->isWaiting());
    QTRY_VERIFY(!m_overlay->isVisible());
    // The ring is due to stay about 150 ms. Asking for 100 allows for the late start of the clock
    // and for timer jitter.
    QVERIFY(clock.elapsed() >= 100);
    QVERIFY(!m_overlay->isIndicatorRevealed());
}

void TestWaitingWidget::indicatorPaintsDots()
{
    m_overlay->showWaiting(false, 20);
    QTRY_VERIFY(m_overlay->isIndicatorRevealed());
    const int step = m_overlay->indicatorStep();
    // A growing step shows that the ring is animated and not drawn just once.
    QTRY_VERIFY(m_overlay->indicatorStep() > step);
    const QImage image = m_overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The leading dot sits 32 px from the centre at the step's angle; grey levels 127..156.
    bool dotFound = false;
    // A 90 by 90 px box around the centre, wide enough for dots 32 px out. In a 400 by 300 overlay
    // it spans x 155 to 244 and y 105 to 194.
    for (int y = image.height() / 2 - 45; y < image.height() / 2 + 45 && !dotFound; ++y) {
        for (int x = image.width() / 2 - 45; x < image.width() / 2 + 45; ++x) {
            const QRgb p = image.pixel(x, y);
            // The limit of 170 leaves some room above the lightest dot grey, 156, and equal
            // channels rule out coloured pixels.
            if (qRed(p) < 170 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) {
                dotFound = true;
                break;
            }
        }
    }
    QVERIFY(dotFound);
    m_overlay->hideWaiting();
    // The ring has been revealed, so the hide may take up to one more delay and has to be waited
    // for.
    QTRY_VERIFY(!m_overlay->isVisible());
}

void TestWaitingWidget::progressReveal_data()
{
    // "revealed" is the state once the delay is over. The bar appears only for progress above 0
    // and below 80; 80 itself counts as too far along.
    QTest::addColumn<int>("progress");
    QTest::addColumn<bool>("revealed");
    QTest::newRow("90 is past the threshold") << 90 << false;
    QTest::newRow("80 is the threshold") << 80 << false;
    QTest::newRow("50 waits for the delay") << 50 << true;
    QTest::newRow("0 reveals nothing") << 0 << false;
}

void TestWaitingWidget::progressReveal()
{
    QFETCH(int, progress);
    QFETCH(bool, revealed);
    m_overlay->showWaiting(true, 50);
    m_overlay->setProgress(progress);
    // Holds for each row, 50 included, because the 50 ms delay is still running.
    QVERIFY(!m_overlay->isProgressRevealed());
    if (revealed) {
        QTRY_VERIFY(m_overlay->isProgressRevealed());
    } else {
        // Longer than the 50 ms delay, so a bar that was going to appear would be there by now.
        QTest::qWait(90);
        QVERIFY(!m_overlay->isProgressRevealed());
    }
    m_overlay->hideWaiting();
    // Checked without waiting: a revealed bar goes at once and does not linger as the ring does.
    QVERIFY(!m_overlay->isVisible());
    QVERIFY(!m_overlay->isProgressRevealed());
}

void TestWaitingWidget::progressWithoutDelay()
{
    m_overlay->showWaiting(true, 0);
    m_overlay->setProgress(90);
    // With no delay, setProgress() settles the matter itself, with no event loop turn in between:
    // 90 keeps the bar hidden, 10 reveals it.
    QVERIFY(!m_overlay->isProgressRevealed());
    m_overlay->setProgress(10);
    QVERIFY(m_overlay->isProgressRevealed());
    m_overlay->hideWaiting();
    // Indicator mode without delay never reveals anything.
    m_overlay->showWaiting(false, 0);
    QTest::qWait(30);
    QVERIFY(!m_overlay->isIndicatorRevealed());
    m_overlay->hideWaiting();
    QVERIFY(!m_overlay->isVisible());
}

void TestWaitingWidget::cancelButton()
{
    QSignalSpy cancel(m_overlay, &CoWaitingWidget::cancelRequested);
    m_overlay->showWaiting(true, 0);
    m_overlay->setCancelable(true);
    m_overlay->setProgress(30);
    QVERIFY(m_overlay->isCancelButtonVisible());
    CoIconButton* button = m_overlay->findChild<CoIconButton*>(QStringLiteral("close"));
    // Really on screen, because progress 30 is below the threshold and has revealed the bar.
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
    // A click sends one request and takes the button away, so it can't be clicked twice. The wait
    // goes on until hideWaiting() is called.
    QVERIFY(!m_overlay->isCancelButtonVisible());
    QVERIFY(m_overlay->isVisible());
    m_overlay->hideWaiting();
    // Every real hide hides the button again.
    m_overlay->setCancelable(true);
    m_overlay->showWaiting(true, 0);
    m_overlay->hideWaiting();
    QVERIFY(!m_overlay->isCancelButtonVisible());
}

// A wait without progress offers its cancel too, once the ring shows, and only while it waits.
void TestWaitingWidget::cancelButtonWithTheRing()
{
    QSignalSpy cancel(m_overlay, &CoWaitingWidget::cancelRequested);
    CoIconButton* button = m_overlay->findChild<CoIconButton*>(QStringLiteral("close"));
    auto* bar = m_overlay->findChild<QProgressBar*>();
    // Stops here if a child is missing, before the pointers are used below.
    QVERIFY(button && bar);
    m_overlay->showWaiting(false, 20);
    m_overlay->setCancelable(true);
    // Nothing is drawn before the delay, the button neither.
    QVERIFY(!button->isVisible());
    QTRY_VERIFY(m_overlay->isIndicatorRevealed());
    QVERIFY(button->isVisible());
    QVERIFY(!bar->isVisible());
    QVERIFY(!m_overlay->isProgressRevealed());
    // The button sits in the middle of the ring with no other child above it, so clicks there
    // reach it.
    QCOMPARE(m_overlay->childAt(m_overlay->rect().center()), static_cast<QWidget*>(button));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(cancel.count(), 1);
    QVERIFY(!button->isVisible());
    QVERIFY(m_overlay->isVisible());
    m_overlay->hideWaiting();
    // Waited for, since the revealed ring lingers after the hide.
    QTRY_VERIFY(!m_overlay->isVisible());

    // Set after the ring showed; a hide while the ring lingers takes the button at once.
    m_overlay->showWaiting(false, 20);
    QTRY_VERIFY(m_overlay->isIndicatorRevealed());
    QVERIFY(!button->isVisible());
    m_overlay->setCancelable(true);
    QVERIFY(button->isVisible());
    m_overlay->hideWaiting();
    QVERIFY(!button->isVisible());
    QTRY_VERIFY(!m_overlay->isVisible());

    // Progress mode after a ring still shows its bar.
    m_overlay->showWaiting(true, 0);
    m_overlay->setProgress(30);
    QVERIFY(bar->isVisible());
    m_overlay->hideWaiting();
}

void TestWaitingWidget::blocksClicksOnTheParent()
{
    auto* button = new QPushButton(QStringLiteral("press"), m_parent);
    button->setGeometry(10, 10, 100, 30);
    button->show();
    // The button was created after the overlay and so lies above it; without this, childAt() would
    // find the button.
    m_overlay->raise();
    QSignalSpy clicked(button, &QPushButton::clicked);
    m_overlay->showWaiting(true, 500);
    // The point lies inside the button, which covers x 10 to 109 and y 10 to 39. The 500 ms delay
    // has not passed, so clicks are blocked before anything is drawn.
    QWidget* hit = m_parent->childAt(QPoint(20, 20));
    QCOMPARE(hit, static_cast<QWidget*>(m_overlay));
    // mouseClick() sends the event straight to the widget it is given, so the childAt() result
    // above decides who gets the click.
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(clicked.count(), 0);
    m_overlay->hideWaiting();
    QCOMPARE(m_parent->childAt(QPoint(20, 20)), static_cast<QWidget*>(button));
}

void TestWaitingWidget::focusGrabForgetsDeletedWidget()
{
    auto* edit = new QLineEdit(m_parent);
    edit->show();
    // A widget gets keyboard focus only in the active window.
    QApplication::setActiveWindow(m_parent);
    edit->setFocus();
    QTRY_COMPARE(m_parent->focusWidget(), static_cast<QWidget*>(edit));
    m_overlay->setFocusGrab(true);
    m_overlay->showWaiting(true, 500);
    QTRY_VERIFY(m_overlay->hasFocus());
    m_overlay->hideWaiting();
    // The overlay remembers who had the focus when it took it and gives it back on hide.
    QTRY_VERIFY(edit->hasFocus());

    m_overlay->showWaiting(true, 500);
    // Deleted while the overlay holds the focus: the remembered widget is gone, and the hide must
    // cope without touching it.
    delete edit;
    m_overlay->hideWaiting();
    QVERIFY(!m_overlay->isVisible());
}

void TestWaitingWidget::followsParentSize()
{
    m_overlay->showWaiting(true, 500);
    m_parent->resize(520, 410);
    // The parent is resized while the overlay is up, and the overlay must follow without a new
    // show.
    QTRY_COMPARE(m_overlay->size(), QSize(520, 410));
    m_overlay->hideWaiting();
}

void TestWaitingWidget::coreutilIconIsCompiledIn()
{
    for (const char* name : {"common_cancel_ico", "popup_close_ico"}) {
        // A path starting with ":" is read from the resources built into the program, so a null
        // image means the icon was not compiled in.
        const QString base = QStringLiteral(":/res/themes/coreutil/") + QLatin1String(name);
        const QImage plain(base + QStringLiteral(".png"));
        // Qt picks the @2x name on high-density screens, so it must be exactly double in width and
        // height.
        const QImage twice(base + QStringLiteral("@2x.png"));
        QVERIFY2(!plain.isNull(), name);
        QCOMPARE(twice.size(), plain.size() * 2);
        QVERIFY(plain.hasAlphaChannel());
    }
    CoIconButton* cancel = m_overlay->findChild<CoIconButton*>(QStringLiteral("close"));
    QVERIFY(cancel->isTintMode());
    QCOMPARE(cancel->iconSize(), QSize(16, 16));
}

// Widgets need a QApplication, hence this macro and not the guiless one.
QTEST_MAIN(TestWaitingWidget)
#include "tst_waitingwidget.moc"
