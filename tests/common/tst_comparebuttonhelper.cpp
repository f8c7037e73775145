/*
 * Checks how CompareButtonHelper turns mouse, touch and Space input into its pressed and released
 * signals. Each test builds its own helper, attaches signal spies, sends events to a widget or to
 * handleMouseEvent, and compares the counts. Touch is imitated by mouse events whose source says
 * they were synthesized by Qt or by the system. Sending is synchronous, so counts can be read
 * right after a send; the end of a timed hold is the exception and needs a running event loop.
 */
#include "common/widgets/CompareButtonHelper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The source argument alone separates a touch from a real mouse here. On release the set of held
// buttons is empty, because Qt reports the buttons as they are after the event.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseEventSource source)
{
    const QPointF pos(5, 5);
    QMouseEvent event(type, pos, pos, QPointF(target->mapToGlobal(pos.toPoint())), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier, source);
    QApplication::sendEvent(target, &event);
}

void sendKey(QWidget* target, QEvent::Type type, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, Qt::Key_Space, modifiers, QStringLiteral(" "));
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestCompareButtonHelper : public QObject {
    Q_OBJECT
private slots:
    void mousePassesThrough_data();
    void mousePassesThrough();
    void touchTapHoldsForAWhile();
    void secondTapEndsTheHold();
    void touchSwallowedWhenHoldOff();
    void spaceOnRegisteredWidgets_data();
    void spaceOnRegisteredWidgets();
    void destroyedWidgetIsForgotten();
    void buttonlessHelperTakesCanvasEvents();
};

void TestCompareButtonHelper::mousePassesThrough_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled button compares and clicks") << true;
    QTest::newRow("disabled button emits nothing") << false;
}

// An enabled button must give the signal pair and still emit its own clicked, so the helper may
// watch a real mouse but not consume it. When disabled, all three counts stay 0.
void TestCompareButtonHelper::mousePassesThrough()
{
    QFETCH(bool, enabled);
    QPushButton button("compare");
    button.resize(80, 30);
    button.setEnabled(enabled);
    auto* helper = new CompareButtonHelper(&button);
    QSignalSpy pressed(helper, &CompareButtonHelper::pressed);
    QSignalSpy released(helper, &CompareButtonHelper::released);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(pressed.count(), enabled ? 1 : 0);
    QCOMPARE(released.count(), enabled ? 1 : 0);
    QCOMPARE(clicked.count(), enabled ? 1 : 0);
}

void TestCompareButtonHelper::touchTapHoldsForAWhile()
{
    QPushButton button("compare");
    button.resize(80, 40);
    auto* helper = new CompareButtonHelper(&button);
    QSignalSpy pressed(helper, &CompareButtonHelper::pressed);
    QSignalSpy released(helper, &CompareButtonHelper::released);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    button.show();
    QElapsedTimer timer;
    timer.start();
    sendMouse(&button, QEvent::MouseButtonPress, Qt::MouseEventSynthesizedByQt);
    sendMouse(&button, QEvent::MouseButtonRelease, Qt::MouseEventSynthesizedByQt);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 0);
    QVERIFY(helper->progressRing()->isVisible());
    // The ring is 24 pixels wide and high and sits centred: on this 80x40 button that is (28, 8).
    QCOMPARE(helper->progressRing()->pos(), QPoint((80 - 24) / 2, (40 - 24) / 2));
    // The wait runs the event loop, without which the hold could not time out. It gives up after
    // three seconds.
    QVERIFY(released.wait(3000));
    // The timer was started before the press, so it covers the whole hold. This is a lower bound
    // only.
    QVERIFY(timer.elapsed() >= 700);
    QVERIFY(!helper->progressRing()->isVisible());
    QCOMPARE(clicked.count(), 0);
}

void TestCompareButtonHelper::secondTapEndsTheHold()
{
    QPushButton button("compare");
    auto* helper = new CompareButtonHelper(&button);
    QSignalSpy pressed(helper, &CompareButtonHelper::pressed);
    QSignalSpy released(helper, &CompareButtonHelper::released);
    button.show();
    sendMouse(&button, QEvent::MouseButtonPress, Qt::MouseEventSynthesizedBySystem);
    QVERIFY(helper->isHolding());
    // No release comes between the two presses. The second press ends the hold by itself and must
    // not count as a new comparison, so pressed stays at 1.
    sendMouse(&button, QEvent::MouseButtonPress, Qt::MouseEventSynthesizedBySystem);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QVERIFY(!helper->isHolding());
}

void TestCompareButtonHelper::touchSwallowedWhenHoldOff()
{
    QPushButton button("compare");
    auto* helper = new CompareButtonHelper(&button);
    helper->setTouchHoldEnabled(false);
    QSignalSpy pressed(helper, &CompareButtonHelper::pressed);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    button.show();
    sendMouse(&button, QEvent::MouseButtonPress, Qt::MouseEventSynthesizedByQt);
    sendMouse(&button, QEvent::MouseButtonRelease, Qt::MouseEventSynthesizedByQt);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(clicked.count(), 0);
    // The button is not down, so the press was stopped before it reached the button's own
    // handling.
    QVERIFY(!button.isDown());
}

void TestCompareButtonHelper::spaceOnRegisteredWidgets_data()
{
    QTest::addColumn<bool>("checkShift");
    QTest::addColumn<int>("pressModifiers");
    QTest::addColumn<int>("releaseModifiers");
    QTest::addColumn<bool>("presses");
    QTest::newRow("plain Space presses and releases") << false << 0 << 0 << true;
    QTest::newRow("Shift required: Space alone does nothing") << true << 0 << 0 << false;
    // The modifier matters on the press only: a user may let go of Shift before Space, and the
    // comparison must still end.
    QTest::newRow("Shift required: Shift+Space presses, Space releases")
            << true << int(Qt::ShiftModifier) << 0 << true;
}

void TestCompareButtonHelper::spaceOnRegisteredWidgets()
{
    QFETCH(bool, checkShift);
    QFETCH(int, pressModifiers);
    QFETCH(int, releaseModifiers);
    QFETCH(bool, presses);
    QPushButton button("compare");
    QLineEdit field;
    QWidget plain;
    auto* helper = new CompareButtonHelper(&button);
    if (checkShift)
        helper->setKeyModifiers(Qt::ShiftModifier);
    helper->addWidget(&field);
    helper->addWidget(&plain);
    // A bare QWidget starts with no focus policy, so this value comes from addWidget. Without
    // focus the widget would get no keys in real use.
    QCOMPARE(plain.focusPolicy(), Qt::ClickFocus);
    QSignalSpy pressed(helper, &CompareButtonHelper::pressed);
    QSignalSpy released(helper, &CompareButtonHelper::released);
    sendKey(&field, QEvent::KeyPress, Qt::KeyboardModifiers(pressModifiers));
    QCOMPARE(pressed.count(), presses ? 1 : 0);
    QCOMPARE(button.isDown(), presses);
    sendKey(&field, QEvent::KeyRelease, Qt::KeyboardModifiers(releaseModifiers));
    // One release is expected in each row, even in the Shift row where the press was ignored and
    // pressed stayed at 0.
    QCOMPARE(released.count(), 1);
    QVERIFY(!button.isDown());
}

void TestCompareButtonHelper::destroyedWidgetIsForgotten()
{
    QPushButton button("compare");
    auto* helper = new CompareButtonHelper(&button);
    QSignalSpy pressed(helper, &CompareButtonHelper::pressed);
    auto* field = new QLineEdit;
    helper->addWidget(field);
    delete field;
    QLineEdit other;
    sendKey(&other, QEvent::KeyPress, Qt::NoModifier);
    QCOMPARE(pressed.count(), 0);
}

void TestCompareButtonHelper::buttonlessHelperTakesCanvasEvents()
{
    CompareButtonHelper helper(nullptr);
    helper.setTouchHoldEnabled(false);
    QSignalSpy pressed(&helper, &CompareButtonHelper::pressed);
    QSignalSpy released(&helper, &CompareButtonHelper::released);
    QWidget canvas;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // False tells the caller that the event is still its own to process, although the signal was
    // emitted. The right button counts as well as the left.
    QVERIFY(!helper.handleMouseEvent(&press));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(!helper.handleMouseEvent(&release));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QMouseEvent touch(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
    // With the hold off a touch is still claimed, hence true, but it emits nothing: pressed keeps
    // the 1 from the mouse press.
    QVERIFY(helper.handleMouseEvent(&touch));
    QCOMPARE(pressed.count(), 1);
}

// The test class is declared in a source file, so the moc output has to be included below for its
// slots to be found.
QTEST_MAIN(TestCompareButtonHelper)
#include "tst_comparebuttonhelper.moc"
