/*
 * Drives a CoSliderBox with synthetic mouse, key and wheel events and checks that its slider, its
 * spin box and its signals tell the same story. The helpers turn values into pixels on a slider of
 * fixed width, and signal spies record what the box reports. With tracking on, a change is
 * reported by valueChanged at once. With tracking off, a drag reports temporary values and commits
 * on release, while typed text is committed after a quiet spell. The remaining tests cover
 * rounding, ranges with stops, labels, widths and tool tips, and each test builds its own boxes.
 */
#include <QtTest>

#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// sendEvent delivers synchronously, so the slider has handled the event when this returns. The
// fixed y of 12 is the middle of the 24 px high slider that intBox makes.
void mouse(QWidget* w, QEvent::Type type, double x)
{
    const QPointF pos(x, 12);
    // A move names no button as its cause but still lists the left one as held. A release is the
    // reverse: the left button caused it and none is held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Returns the first argument of each recorded emission, oldest first, so a test can compare the
// whole sequence at once. The spied signal must have an argument: at(0) is out of bounds for one
// without, which is why the pressed and released spies are only counted.
QList<double> values(const QSignalSpy& spy)
{
    QList<double> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toDouble();
    return out;
}

// Drags the slider of a 0 ... 100 box from one value to another, one unit per move.
// The slider is 108 px wide, so one value unit is one pixel from x = 4.
void drag(CoSliderBox* box, int from, int to, bool releaseAtEnd = true)
{
    CoSlider* slider = box->slider();
    mouse(slider, QEvent::MouseButtonPress, 4 + from);
    const int step = to >= from ? 1 : -1;
    // Ends one step past the target so that the target itself gets a move: 10 to 20 sends 11 ...
    // 20, and 30 to 20 would send 29 ... 20. With from equal to to, the step is 1 and the loop
    // sends nothing, leaving just the press and release.
    for (int v = from + step; v != to + step; v += step)
        mouse(slider, QEvent::MouseMove, 4 + v);
    // Without the release the drag stays open, so a test can look at the state before the commit
    // and send more moves.
    if (releaseAtEnd)
        mouse(slider, QEvent::MouseButtonRelease, 4 + to);
}

// The start value is set before the caller can attach a spy, so recorded signals hold only what
// the test itself causes.
std::unique_ptr<CoSliderBox> intBox(bool tracking, double start = 10)
{
    auto box = std::make_unique<CoSliderBox>(false);
    box->setRange(0, 100);
    box->setTracking(tracking);
    // 108 px less 4 px at either end leaves 100 px for 100 units, which the pixel arithmetic in
    // drag depends on.
    box->slider()->setFixedSize(108, 24);
    box->setValue(start);
    return box;
}

} // namespace

// QtTest runs each private slot as a test; one ending in _data fills the table of rows for the
// slot it is named after.
class TestSliderBox : public QObject {
    Q_OBJECT
private slots:
    void construction()
    {
        CoSliderBox box(false);
        QVERIFY(box.intSpinBox());
        QVERIFY(!box.doubleSpinBox());
        QCOMPARE(box.minimum(), 0.0);
        QCOMPARE(box.maximum(), 100.0);
        // The slider counts in whole steps. For integers a step is 1, so 100 is 100; the decimal
        // box below starts with two decimals, so its 100.0 is step 10000.
        QCOMPARE(box.slider()->maximum(), 100);
        // StrongFocus takes focus by Tab and click but not by the wheel, unlike the WheelFocus a
        // QSpinBox has by default.
        QCOMPARE(box.intSpinBox()->focusPolicy(), Qt::StrongFocus);
        QVERIFY(box.hasTracking());
        QVERIFY(box.autoFillBackground());
        QCOMPARE(box.palette().brush(QPalette::Inactive, QPalette::Window).color().alpha(), 0);
        auto* layout = qobject_cast<QHBoxLayout*>(box.layout());
        QVERIFY(layout);
        QCOMPARE(layout->itemAt(0)->widget(), box.slider());
        QCOMPARE(layout->stretch(0), 1);

        CoSliderBox decimal(true);
        QVERIFY(decimal.doubleSpinBox());
        QVERIFY(!decimal.intSpinBox());
        QCOMPARE(decimal.maximum(), 100.0);
        QCOMPARE(decimal.slider()->maximum(), 10000);
    }

    // The press lands at x = 14, the pixel of the current value 10, so it reports no change. Each
    // of the ten moves reports one value, and the release must not report 20 a second time.
    void trackingOnDrag()
    {
        auto box = intBox(true);
        QSignalSpy changed(box.get(), &CoSliderBox::valueChanged);
        QSignalSpy temporary(box.get(), &CoSliderBox::temporaryValueChanged);
        QSignalSpy pressed(box.get(), &CoSliderBox::sliderPressed);
        QSignalSpy released(box.get(), &CoSliderBox::sliderReleased);
        drag(box.get(), 10, 20);
        QCOMPARE(values(changed), QList<double>({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
        QCOMPARE(temporary.count(), 0);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(released.count(), 1);
        QCOMPARE(box->intSpinBox()->value(), 20);
    }

    void trackingOffDrag()
    {
        auto box = intBox(false);
        QSignalSpy changed(box.get(), &CoSliderBox::valueChanged);
        QSignalSpy temporary(box.get(), &CoSliderBox::temporaryValueChanged);
        drag(box.get(), 10, 20, false);
        QCOMPARE(values(temporary), QList<double>({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
        // value() already follows the drag here, although valueChanged has not been emitted. Only
        // the release at x = 24, which is value 20, commits it.
        QCOMPARE(box->value(), 20.0);
        QCOMPARE(changed.count(), 0);
        mouse(box->slider(), QEvent::MouseButtonRelease, 24);
        QCOMPARE(values(changed), QList<double>({20}));

        // Out and back: releasing at the committed value reports nothing.
        changed.clear();
        temporary.clear();
        drag(box.get(), 20, 30, false);
        for (int v = 29; v >= 20; --v)
            mouse(box->slider(), QEvent::MouseMove, 4 + v);
        mouse(box->slider(), QEvent::MouseButtonRelease, 24);
        // Ten moves out (21 ... 30) and ten back (29 ... 20) make 20 temporary reports.
        QCOMPARE(temporary.count(), 20);
        QCOMPARE(changed.count(), 0);
    }

    void typingWaitsForQuiet()
    {
        auto box = intBox(false, 0);
        QSignalSpy changed(box.get(), &CoSliderBox::valueChanged);
        QSpinBox* spin = box->intSpinBox();
        // Selecting the text lets the 5 replace the initial 0 instead of being inserted beside it.
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_5);
        // The slider follows each key at once; only the report waits.
        QCOMPARE(box->slider()->value(), 5);
        QElapsedTimer quiet;
        // The pause is there to show that the second key starts the wait anew. A wait counted from
        // the first key would end about 100 ms earlier, as measured by the timer started below.
        QTest::qWait(100);
        QTest::keyClick(spin, Qt::Key_0);
        quiet.start();
        QCOMPARE(box->slider()->value(), 50);
        QVERIFY(box->isCommitPending());
        QCOMPARE(changed.count(), 0);
        // The long timeout only makes room for a slow machine, as the macro returns once the count
        // is 1. The lower bound that matters is the elapsed time checked next.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
        QVERIFY(quiet.elapsed() >= 450);
        QCOMPARE(values(changed), QList<double>({50}));
        // A little more time would reveal a second commit, for instance a late one for the 5.
        QTest::qWait(50);
        QCOMPARE(changed.count(), 1);
    }

    void typingWithTrackingCommitsAtOnce()
    {
        auto box = intBox(true, 0);
        QSignalSpy changed(box.get(), &CoSliderBox::valueChanged);
        box->intSpinBox()->selectAll();
        QTest::keyClicks(box->intSpinBox(), "42");
        // With tracking on, every key is a change of its own: 4 after the first key, 42 after the
        // second, with nothing left waiting.
        QCOMPARE(values(changed), QList<double>({4, 42}));
        QVERIFY(!box->isCommitPending());
    }

    // A slider move or setValue cancels a pending spin-box commit.
    void pendingCommitCancelled()
    {
        auto box = intBox(false, 0);
        QSignalSpy changed(box.get(), &CoSliderBox::valueChanged);
        box->intSpinBox()->selectAll();
        QTest::keyClick(box->intSpinBox(), Qt::Key_7);
        QVERIFY(box->isCommitPending());
        box->setValue(30);
        QVERIFY(!box->isCommitPending());
        // The typed 7 never shows up in the list: setValue dropped it and reported 30 directly,
        // even though tracking is off.
        QCOMPARE(values(changed), QList<double>({30}));

        // Backspace takes a digit from the text 30, which gives a different number and so starts a
        // new pending commit for the slider to cancel.
        QTest::keyClick(box->intSpinBox(), Qt::Key_Backspace);
        QVERIFY(box->isCommitPending());
        box->slider()->setValue(60);
        QVERIFY(!box->isCommitPending());
    }

    // Two decimals give 100 slider steps per unit, so the range 0 ... 1 becomes 0 ... 100 and step
    // 37 reads as 0.37.
    void decimalScale()
    {
        CoSliderBox box(true);
        box.setDecimals(2);
        box.setRange(0, 1);
        QCOMPARE(box.slider()->minimum(), 0);
        QCOMPARE(box.slider()->maximum(), 100);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        box.slider()->setValue(37);
        QCOMPARE(box.doubleSpinBox()->value(), 0.37);
        QCOMPARE(values(changed), QList<double>({0.37}));
    }

    void decimalSetValueRounds()
    {
        CoSliderBox box(true);
        box.setDecimals(2);
        box.setRange(0, 1);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        // 0.376 is 37.6 steps, which rounds to step 38. The signal carries the rounded 0.38, not
        // the value passed in, so setting 0.38 afterwards is no change.
        box.setValue(0.376);
        QCOMPARE(box.doubleSpinBox()->value(), 0.38);
        QCOMPARE(box.slider()->value(), 38);
        QCOMPARE(values(changed), QList<double>({0.38}));
        box.setValue(0.38);
        QCOMPARE(changed.count(), 1);
    }

    void setDecimalsRoundsAndReports()
    {
        CoSliderBox box(true);
        box.setDecimals(2);
        box.setRange(0, 1);
        box.setValue(0.38);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        // Fewer decimals can alter the value itself: 0.38 becomes 0.4, which is reported. The
        // slider is rescaled as well, from 38 of 100 steps to 4 of 10.
        box.setDecimals(1);
        QCOMPARE(box.doubleSpinBox()->value(), 0.4);
        QCOMPARE(values(changed), QList<double>({0.4}));
        QCOMPARE(box.slider()->maximum(), 10);
        QCOMPARE(box.slider()->value(), 4);
        // Same rounding again: nothing new to report.
        box.setDecimals(1);
        QCOMPARE(changed.count(), 1);

        CoSliderBox whole(false);
        whole.setValue(12);
        // An integer box keeps one step per unit whatever number of decimals is set, so its slider
        // still ends at 100.
        whole.setDecimals(3);
        QCOMPARE(whole.slider()->maximum(), 100);
        QCOMPARE(whole.value(), 12.0);
    }

    void blockedOwnerGetsNoStaleCommit_data()
    {
        QTest::addColumn<bool>("decimal");
        QTest::newRow("int") << false;
        QTest::newRow("decimal") << true;
    }
    void blockedOwnerGetsNoStaleCommit()
    {
        QFETCH(bool, decimal);
        CoSliderBox box(decimal);
        box.setRange(0, 100);
        box.setTracking(false);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        // Blocking the box silences its own signals only; its slider and spin box are separate
        // objects and must still be brought to 30.
        box.blockSignals(true);
        box.setValue(30);
        box.blockSignals(false);
        QCOMPARE(box.value(), 30.0);
        QCOMPARE(box.slider()->value(), decimal ? 3000 : 30);
        // Setting the same value once more, now unblocked, must not deliver the report that was
        // missed.
        box.setValue(30);
        mouse(box.slider(), QEvent::MouseButtonPress, 0);
        mouse(box.slider(), QEvent::MouseButtonRelease, 0);
        // Lets the event loop run, so that a delayed commit would still be caught by the spy.
        QTest::qWait(20);
        // The press jumped to 0 and the release committed 0; 30 was never reported.
        QCOMPARE(values(changed), QList<double>({0}));
    }

    // Halves round upwards, not away from zero: 2.5 gives 3 but -2.5 gives -2, while -2.6 is past
    // the half and gives -3.
    void intRounding_data()
    {
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<double>("set");
        QTest::addColumn<int>("expected");
        QTest::newRow("int 2.5") << false << 2.5 << 3;
        QTest::newRow("int -2.5") << false << -2.5 << -2;
        QTest::newRow("int -2.6") << false << -2.6 << -3;
        QTest::newRow("decimal 2.5") << true << 2.5 << 3;
        QTest::newRow("decimal -2.5") << true << -2.5 << -2;
        QTest::newRow("decimal 7.49") << true << 7.49 << 7;
    }
    void intRounding()
    {
        QFETCH(bool, decimal);
        QFETCH(double, set);
        QFETCH(int, expected);
        CoSliderBox box(decimal);
        // Two decimals keep 7.49 as it is, so it rounds to 7. With one decimal it would first
        // become 7.5 and then 8.
        box.setDecimals(2);
        box.setRange(-10, 10);
        box.setValue(set);
        QCOMPARE(box.intValue(), expected);
    }

    void rangeWithStops()
    {
        CoSliderBox whole(false);
        whole.setRange(-100, 0, 100);
        QCOMPARE(whole.slider()->stops(), std::vector<int>({-100, 0, 100}));
        QCOMPARE(whole.minimum(), -100.0);
        // The list holds only the inner stops. The minimum and maximum are added around these
        // seven, which makes nine.
        whole.setRange(-180, {-135, -90, -45, 0, 45, 90, 135}, 180);
        QCOMPARE(whole.slider()->stops().size(), size_t(9));

        CoSliderBox decimal(true);
        decimal.setDecimals(1);
        decimal.setRange(0.5, 1.0, 4.0);
        // Stops are held in slider steps: with one decimal, 0.5, 1.0 and 4.0 become 5, 10 and 40.
        QCOMPARE(decimal.slider()->stops(), std::vector<int>({5, 10, 40}));
        QCOMPARE(decimal.minimum(), 0.5);
        decimal.setValue(1.0);
        QCOMPARE(decimal.slider()->value(), 10);
        // Value and handle position differ once stops are unevenly spaced. The value is step 10,
        // but the middle stop sits halfway along the bar, at (5 + 40) / 2 = 22.5, kept as the
        // integer 22.
        QCOMPARE(decimal.slider()->position(), 22); // the stop at the middle of 5 ... 40
    }

    // 50 lies outside the new range 0 ... 20, so it is pulled to 20. That counts as a change and
    // is reported once.
    void rangeClampReportsNewValue()
    {
        CoSliderBox box(false);
        box.setValue(50);
        QSignalSpy changed(&box, &CoSliderBox::valueChanged);
        box.setRange(0, 20);
        QCOMPARE(box.value(), 20.0);
        QCOMPARE(box.slider()->value(), 20);
        QCOMPARE(values(changed), QList<double>({20}));
    }

    // The box leaves wheel events unaccepted, so Qt hands them on to the enclosing panel.
    // (A test cannot send a system wheel event, which alone travels on to the parents.)
    void wheelLeftToPanel()
    {
        auto wheelAt = [](QWidget* target) {
            const QPoint pos = target->rect().center();
            // An angle delta of 120 is one notch of a common wheel, upwards. The accepted flag is
            // read back after delivery and tells whether the target consumed the event.
            QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &wheel);
            return wheel.isAccepted();
        };
        // This is the control: a plain QSpinBox takes the same event and steps from 40 to 41.
        // Without it, an event that moves nothing would let the checks below pass.
        QSpinBox plain;
        plain.setValue(40);
        QVERIFY(wheelAt(&plain));
        QCOMPARE(plain.value(), 41);

        for (bool decimal : {false, true}) {
            CoSliderBox box(decimal);
            box.setValue(40);
            // The cast gives both branches of the conditional a common type, as QDoubleSpinBox and
            // QSpinBox pointers do not convert to each other.
            QVERIFY(!wheelAt(decimal ? static_cast<QWidget*>(box.doubleSpinBox()) : box.intSpinBox()));
            QVERIFY(!wheelAt(box.slider()));
            QCOMPARE(box.value(), 40.0);
            QCOMPARE(box.slider()->value(), decimal ? 4000 : 40);
        }
    }

    void labelAndSuffix()
    {
        CoSliderBox box(false);
        auto* layout = static_cast<QHBoxLayout*>(box.layout());
        box.setSuffix("px");
        QVERIFY(box.unitLabel());
        // Without a title the slider is at index 0 and the unit follows at 1. The title made next
        // goes in front and shifts both by one.
        QCOMPARE(layout->indexOf(box.unitLabel()), 1);
        box.setLabel("Size");
        QVERIFY(box.titleLabel());
        QCOMPARE(layout->indexOf(box.titleLabel()), 0);
        QCOMPARE(layout->indexOf(box.slider()), 1);
        QCOMPARE(layout->indexOf(box.unitLabel()), 2);
        QCOMPARE(box.titleLabel()->text(), QString("Size"));
        // The box is never shown, so isVisible would be false regardless. isHidden tells whether
        // the label itself was hidden.
        QVERIFY(!box.titleLabel()->isHidden());
        QCOMPARE(box.slider()->label(), QString("Size"));

        // The type changes nothing by itself; the next label call moves the text into the bar.
        box.setSliderType(CoSlider::Bar);
        QVERIFY(!box.titleLabel()->isHidden());
        // The texts are the same as before, so the setters must act on the new type even when the
        // text does not change.
        box.setLabel("Size");
        box.setSuffix("px");
        QVERIFY(box.titleLabel()->isHidden());
        QVERIFY(box.unitLabel()->isHidden());
        QCOMPARE(box.slider()->label(), QString("Size"));
        QCOMPARE(box.slider()->suffix(), QString("px"));
        QCOMPARE(box.slider()->property("sliderType").toString(), QString("bar"));

        // Back to normal with an empty label: the label stays hidden, a new one is not made.
        box.setSliderType(CoSlider::Normal);
        // The pointer is kept to prove that the empty label reuses the existing widget.
        QLabel* title = box.titleLabel();
        box.setLabel(QString());
        QCOMPARE(box.titleLabel(), title);
        QVERIFY(box.titleLabel()->isHidden());
    }

    void suffixAfterSliderWithoutTitle()
    {
        CoSliderBox box(true);
        box.setSuffix("%");
        auto* layout = static_cast<QHBoxLayout*>(box.layout());
        QCOMPARE(layout->indexOf(box.slider()), 0);
        QCOMPARE(layout->indexOf(box.unitLabel()), 1);
        QCOMPARE(layout->indexOf(box.doubleSpinBox()), 2);
    }

    void alignSpinBoxWidths()
    {
        CoSliderBox narrow(false);
        CoSliderBox wide(true);
        wide.setRange(0, 100000);
        wide.setDecimals(3);
        // The wide box has to fit 100000.000, the narrow one only 100.
        QVERIFY(wide.spinBoxWidth() > narrow.spinBoxWidth());
        // The null entry must be skipped. Both spin boxes then get the larger width as their
        // minimum, the widest one included.
        CoSliderBox::alignSpinBoxWidths({&narrow, nullptr, &wide});
        QCOMPARE(narrow.intSpinBox()->minimumWidth(), wide.spinBoxWidth());
        QCOMPARE(wide.doubleSpinBox()->minimumWidth(), wide.spinBoxWidth());
    }

    void widthsAndDefault()
    {
        CoSliderBox box(false);
        box.setDefaultValue(25);
        QCOMPARE(box.defaultValue(), 25.0);
        // The default is only stored; the current value stays at 0.
        QCOMPARE(box.value(), 0.0);
        QCOMPARE(box.spinBoxWidth(), box.intSpinBox()->sizeHint().width());
        // The area is everything in the size hint apart from the slider, so it includes the
        // spacing and not just the spin box.
        QCOMPARE(box.spinBoxAreaWidth(), box.sizeHint().width() - box.slider()->sizeHint().width());
        box.resize(400, 30);
        box.show();
        // The layout has handed out real widths once the window is exposed. The slider has the
        // stretch, so it should get more than half of the 400 px.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.sliderWidth(), box.slider()->width());
        QVERIFY(box.sliderWidth() > 200);
    }

    void clippedTextToolTipForwarded()
    {
        CoSliderBox box(false);
        box.setSliderType(CoSlider::Bar);
        // 130 characters cannot fit into the 100 px given to the slider below.
        box.setLabel(QString("A long title ").repeated(10));
        box.setClippedTextToolTip(true);
        box.slider()->resize(100, 24);
        QImage image(box.slider()->size(), QImage::Format_ARGB32);
        // Paints the bar once without a window before the tip is asked for. The image itself is
        // not looked at.
        box.slider()->render(&image);
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), box.slider()->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(box.slider(), &help);
        // A plain QWidget without a tool tip ignores this event, so an accepted one means the
        // slider answered it.
        QVERIFY(help.isAccepted());
    }
};

// Widgets need the QApplication this macro creates. The moc file is included because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TestSliderBox)
#include "tst_sliderbox.moc"
