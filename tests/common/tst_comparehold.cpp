/*
 * Exercises CompareButtonHelper on one shared button fixture that is rebuilt around every test,
 * plus one helper that has no button. Synthetic mouse and Space events are sent synchronously, and
 * signal spies, the button's down state and the progress ring show the outcome. Beyond plain
 * clicks and taps, it covers key auto-repeat, modifiers and widgets destroyed while registered.
 * Only the full-length hold depends on timers and the event loop.
 */
#include "common/widgets/CompareButtonHelper.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Aims at the middle of the widget, for example (40, 20) on the 80x40 fixture button, so the point
// stays inside whatever the size.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseEventSource source)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent event(type, pos, target->mapToGlobal(pos.toPoint()), target->mapToGlobal(pos.toPoint()), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier, source);
    QCoreApplication::sendEvent(target, &event);
}

// The autoRepeat flag is the only difference between a real key change and one produced by a key
// held down.
void sendSpace(QWidget* target, QEvent::Type type, bool autoRepeat, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(type, Qt::Key_Space, modifiers, QStringLiteral(" "), autoRepeat);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class TestCompareHold : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mouseClickComparesAndStillClicks();
    void disabledButtonEmitsNothing();
    void touchTapHoldsForTheHoldTime();
    void secondTapEndsAtOnce();
    void touchSwallowedWhenHoldIsOff();
    void heldSpaceIgnoresAutoRepeat();
    void modifierCheck();
    void destroyedWidgetIsDropped();
    void canvasEventsWithoutButton();

private:
    std::unique_ptr<QPushButton> m_button;
    // Not deleted by this class: cleanup() only clears the pointer, after the button is gone.
    CompareButtonHelper* m_helper = nullptr;
};

// QtTest runs this before each test, so no hold, modifier or registered widget carries over. The
// button is shown and exposed first, since ring visibility and real clicks need a visible parent.
void TestCompareHold::init()
{
    m_button = std::make_unique<QPushButton>(QStringLiteral("Compare"));
    m_button->resize(80, 40);
    m_button->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_button.get()));
    m_helper = new CompareButtonHelper(m_button.get());
}

void TestCompareHold::cleanup()
{
    // The button goes first, then the pointer is cleared, so that no later code can reach a helper
    // from a finished test.
    m_button.reset();
    m_helper = nullptr;
}

void TestCompareHold::mouseClickComparesAndStillClicks()
{
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    QSignalSpy released(m_helper, &CompareButtonHelper::released);
    QSignalSpy clicked(m_button.get(), &QPushButton::clicked);
    QTest::mouseClick(m_button.get(), Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(clicked.count(), 1);
}

void TestCompareHold::disabledButtonEmitsNothing()
{
    m_button->setEnabled(false);
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    QSignalSpy released(m_helper, &CompareButtonHelper::released);
    QTest::mouseClick(m_button.get(), Qt::LeftButton);
    // Registering the button itself opens the Space route too, so both ways in are shown to
    // respect the disabled state.
    m_helper->addWidget(m_button.get());
    sendSpace(m_button.get(), QEvent::KeyPress, false);
    sendSpace(m_button.get(), QEvent::KeyRelease, false);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(released.count(), 0);
}

void TestCompareHold::touchTapHoldsForTheHoldTime()
{
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    QSignalSpy released(m_helper, &CompareButtonHelper::released);
    QSignalSpy clicked(m_button.get(), &QPushButton::clicked);
    QElapsedTimer clock;
    clock.start();
    sendMouse(m_button.get(), QEvent::MouseButtonPress, Qt::MouseEventSynthesizedByQt);
    sendMouse(m_button.get(), QEvent::MouseButtonRelease, Qt::MouseEventSynthesizedByQt);
    QCOMPARE(pressed.count(), 1);
    // The finger is already up, yet the comparison goes on: the release of a tap does not end a
    // hold.
    QCOMPARE(released.count(), 0);
    QVERIFY(m_helper->isHolding());
    QVERIFY(m_helper->progressRing()->isVisible());
    // Centred on 80x40: (80 - 24) / 2 = 28 and (40 - 24) / 2 = 8.
    QCOMPARE(m_helper->progressRing()->geometry(), QRect(28, 8, 24, 24));
    QVERIFY(released.wait(3000));
    // The expected hold is 800 ms. The 50 ms of slack allows for coarse timers that fire early, so
    // 750 passes; the measured time is printed on failure.
    QVERIFY2(clock.elapsed() >= 800 - 50, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(released.count(), 1);
    QVERIFY(!m_helper->progressRing()->isVisible());
    // The button never saw the touch.
    QCOMPARE(clicked.count(), 0);
}

void TestCompareHold::secondTapEndsAtOnce()
{
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    QSignalSpy released(m_helper, &CompareButtonHelper::released);
    sendMouse(m_button.get(), QEvent::MouseButtonPress, Qt::MouseEventSynthesizedBySystem);
    // A second press with no release in between. It is taken as the end of the running hold, which
    // also hides the ring at once.
    sendMouse(m_button.get(), QEvent::MouseButtonPress, Qt::MouseEventSynthesizedBySystem);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QVERIFY(!m_helper->isHolding());
    QVERIFY(!m_helper->progressRing()->isVisible());
}

void TestCompareHold::touchSwallowedWhenHoldIsOff()
{
    m_helper->setTouchHoldEnabled(false);
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    QSignalSpy clicked(m_button.get(), &QPushButton::clicked);
    sendMouse(m_button.get(), QEvent::MouseButtonPress, Qt::MouseEventSynthesizedByQt);
    sendMouse(m_button.get(), QEvent::MouseButtonRelease, Qt::MouseEventSynthesizedByQt);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(clicked.count(), 0);
}

void TestCompareHold::heldSpaceIgnoresAutoRepeat()
{
    QWidget canvas;
    m_helper->addWidget(&canvas);
    QCOMPARE(canvas.focusPolicy(), Qt::ClickFocus);
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    QSignalSpy released(m_helper, &CompareButtonHelper::released);
    sendSpace(&canvas, QEvent::KeyPress, false);
    QVERIFY(m_button->isDown());
    // A held key under X11: pairs of repeated release and press.
    for (int i = 0; i < 5; ++i) {
        // Ten repeated events in five rounds must change nothing. If a repeated release were
        // honoured, the picture would flicker between the two states while the key is held.
        sendSpace(&canvas, QEvent::KeyRelease, true);
        sendSpace(&canvas, QEvent::KeyPress, true);
        QVERIFY(m_button->isDown());
    }
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 0);
    // Only this release, without the repeat flag, ends the comparison.
    sendSpace(&canvas, QEvent::KeyRelease, false);
    QCOMPARE(released.count(), 1);
    QVERIFY(!m_button->isDown());
}

void TestCompareHold::modifierCheck()
{
    QWidget canvas;
    m_helper->addWidget(&canvas);
    // Set after addWidget, so the requirement also has to apply to widgets that are already
    // registered.
    m_helper->setKeyModifiers(Qt::ShiftModifier);
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    QSignalSpy released(m_helper, &CompareButtonHelper::released);
    sendSpace(&canvas, QEvent::KeyPress, false);
    QCOMPARE(pressed.count(), 0);
    sendSpace(&canvas, QEvent::KeyPress, false, Qt::ShiftModifier);
    QCOMPARE(pressed.count(), 1);
    // Sent without Shift on purpose: the release is accepted whatever the modifiers.
    sendSpace(&canvas, QEvent::KeyRelease, false);
    QCOMPARE(released.count(), 1);
}

void TestCompareHold::destroyedWidgetIsDropped()
{
    QSignalSpy pressed(m_helper, &CompareButtonHelper::pressed);
    {
        QWidget canvas;
        m_helper->addWidget(&canvas);
        // Space is pressed but never released, so the canvas is destroyed in the middle of a
        // comparison.
        sendSpace(&canvas, QEvent::KeyPress, false);
        QCOMPARE(pressed.count(), 1);
    }
    // A new widget may take the old address; it is not registered.
    QWidget other;
    sendSpace(&other, QEvent::KeyPress, false);
    QCOMPARE(pressed.count(), 1);
}

void TestCompareHold::canvasEventsWithoutButton()
{
    CompareButtonHelper helper(nullptr);
    QSignalSpy pressed(&helper, &CompareButtonHelper::pressed);
    QSignalSpy released(&helper, &CompareButtonHelper::released);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!helper.handleMouseEvent(&press));
    QCOMPARE(pressed.count(), 1);
    QMouseEvent touch(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, Qt::MouseEventSynthesizedByQt);
    // A new event starts out accepted. Clearing the flag first makes the later check prove that
    // the helper set it.
    touch.setAccepted(false);
    QVERIFY(helper.handleMouseEvent(&touch));
    QVERIFY(touch.isAccepted());
    // One from the mouse press, which was never released, and one from the touch that has just
    // started a hold.
    QCOMPARE(pressed.count(), 2);
    // The same event object serves as the second tap. It ends the hold, giving the first released
    // signal of this test.
    QVERIFY(helper.handleMouseEvent(&touch));
    QCOMPARE(released.count(), 1);
}

QTEST_MAIN(TestCompareHold)
#include "tst_comparehold.moc"
