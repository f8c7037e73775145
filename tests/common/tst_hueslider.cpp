/*
 * Drives CoHueSlider and its handle strip with made-up mouse events and checks the four range
 * values they hold. The values run outer low, inner low, inner high, outer high, and are read in
 * two forms: the slider's range and the strip's positions. In Hue mode the two differ by half a
 * turn, which puts red in the middle of the strip; in Grey mode they are equal. Mouse tests take a
 * shown slider from newSlider, since their pixel positions count on its width, and drag plays a
 * whole press, move and release.
 */
#include "common/pickers/CoHueSlider.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Range = QList<int>;

Range rangeOf(const CoHueSlider& s)
{
    int a, b, c, d;
    s.range(a, b, c, d);
    return {a, b, c, d};
}

Range stripValues(const CoHueSlider& s)
{
    return {s.handle()->value(0), s.handle()->value(1), s.handle()->value(2), s.handle()->value(3)};
}

// Sends the event directly to the widget at half its height, so the real cursor plays no part and
// the handler has finished on return. As in Qt's own events, a move names no changed button and
// only the held ones in buttons.
void send(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    const QPointF pos(x, w->height() / 2);
    QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The release repeats the last position, so it adds no movement of its own; an empty list gives a
// plain click at from.
void drag(QWidget* w, int from, const QList<int>& through)
{
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int x : through)
        send(w, QEvent::MouseMove, x, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, through.isEmpty() ? from : through.last(), Qt::NoButton);
}

// A strip 360 pixels wide, so one pixel is one strip unit.
std::unique_ptr<CoHueSlider> newSlider(int mode)
{
    auto s = std::make_unique<CoHueSlider>(nullptr, mode);
    s->resize(360, 32);
    s->show();
    if (!QTest::qWaitForWindowExposed(s.get()))
        return nullptr;
    return s;
}

} // namespace

class TestHueSlider : public QObject {
    Q_OBJECT

private slots:
    void newSliderHoldsTheReds();
    void setRangeConvertsToStripUnits();
    void innerHighPushesOuterHigh();
    void innerRangeMovesAllAndWraps();
    void pressOnNothingChangesNothing();
    void pressAndReleaseCommitsOnce();
    void greyModeDoesNotWrap();
    void disabledShowsOnlyTheBackground();
    void resetGoesBackToTheReds();
};

void TestHueSlider::newSliderHoldsTheReds()
{
    CoHueSlider slider;
    QCOMPARE(rangeOf(slider), Range({315, 345, 15, 45}));
    // Strip position is hue + 180, modulo 360: 315 + 180 = 495 becomes 135, and 15 becomes 195.
    QCOMPARE(stripValues(slider), Range({135, 165, 195, 225}));
    QCOMPARE(slider.height(), 32);
    QCOMPARE(slider.handle()->height(), 16);
}

void TestHueSlider::setRangeConvertsToStripUnits()
{
    CoHueSlider slider;
    slider.setRange(350, 10, 20, 40);
    QCOMPARE(stripValues(slider), Range({170, 190, 200, 220}));
    QCOMPARE(rangeOf(slider), Range({350, 10, 20, 40}));
}

void TestHueSlider::innerHighPushesOuterHigh()
{
    auto slider = newSlider(CoHueSlider::Hue);
    QVERIFY(slider);
    HueSlider_Handle* h = slider->handle();
    QCOMPARE(h->width(), 360);
    QCOMPARE(h->hitTest(197), 2);
    QSignalSpy steps(h, &HueSlider_Handle::valueChanged);
    QSignalSpy committed(slider.get(), &CoHueSlider::hueChanged);
    drag(h, 197, {210, 230});
    // The dragged value follows the mouse to 230 and pushes outer high from 225 to 236, keeping it
    // 6 ahead. The two low values stay.
    QCOMPARE(stripValues(*slider), Range({135, 165, 230, 236}));
    // One valueChanged per move, but hueChanged only once for the whole drag.
    QCOMPARE(steps.count(), 2);
    QCOMPARE(committed.count(), 1);
    // Backward, inner high keeps inner low 6 behind.
    drag(h, 232, {100});
    // The push passes down the chain: inner high 100 puts inner low at 94, and that puts outer low
    // at 88. Outer high is not pulled along.
    QCOMPARE(stripValues(*slider), Range({88, 94, 100, 236}));
}

void TestHueSlider::innerRangeMovesAllAndWraps()
{
    auto slider = newSlider(CoHueSlider::Hue);
    QVERIFY(slider);
    HueSlider_Handle* h = slider->handle();
    // Part 5 is the stretch between inner low 165 and inner high 195; dragging it shifts all four
    // values by the distance moved, here 272 - 182 = 90.
    QCOMPARE(h->hitTest(182), 5);
    drag(h, 182, {272});
    QCOMPARE(stripValues(*slider), Range({225, 255, 285, 315}));
    drag(h, 270, {357});
    // 285 + 87 and 315 + 87 run over the end and come round.
    QCOMPARE(stripValues(*slider), Range({312, 342, 12, 42}));
    // Back in hues the half turn comes off again: 312 - 180 = 132, and 12 - 180 wraps to 192.
    QCOMPARE(rangeOf(*slider), Range({132, 162, 192, 222}));
}

void TestHueSlider::pressOnNothingChangesNothing()
{
    auto slider = newSlider(CoHueSlider::Hue);
    QVERIFY(slider);
    HueSlider_Handle* h = slider->handle();
    QCOMPARE(h->hitTest(20), -1);
    QSignalSpy steps(h, &HueSlider_Handle::valueChanged);
    QSignalSpy committed(slider.get(), &CoHueSlider::hueChanged);
    // The path runs across the handles at 165 and 195, but what is dragged is settled at the
    // press, so nothing is picked up on the way.
    drag(h, 20, {60, 200});
    QCOMPARE(stripValues(*slider), Range({135, 165, 195, 225}));
    QCOMPARE(steps.count(), 0);
    QCOMPARE(committed.count(), 0);
}

void TestHueSlider::pressAndReleaseCommitsOnce()
{
    auto slider = newSlider(CoHueSlider::Hue);
    QVERIFY(slider);
    QSignalSpy committed(slider.get(), &CoHueSlider::hueChanged);
    // The press is 2 pixels off the value at 165, which must not jump to 167; the release still
    // commits once.
    drag(slider->handle(), 167, {});
    QCOMPARE(committed.count(), 1);
    QCOMPARE(stripValues(*slider), Range({135, 165, 195, 225}));
}

void TestHueSlider::greyModeDoesNotWrap()
{
    auto slider = newSlider(CoHueSlider::Grey);
    QVERIFY(slider);
    QCOMPARE(stripValues(*slider), Range({315, 345, 15, 45}));
    QCOMPARE(rangeOf(*slider), Range({315, 345, 15, 45}));
    HueSlider_Handle* h = slider->handle();
    QCOMPARE(h->hitTest(5), 5);
    drag(h, 5, {100});
    // All four move by 100 - 5 = 95 with no modulo: 315 becomes 410 and 345 becomes 440, past the
    // 360 end.
    QCOMPARE(rangeOf(*slider), Range({410, 440, 110, 140}));
}

void TestHueSlider::disabledShowsOnlyTheBackground()
{
    auto slider = newSlider(CoHueSlider::Hue);
    QVERIFY(slider);
    const QImage enabled = slider->grab().toImage();
    // Red sits in the middle of the band, above the handle strip.
    const QColor top = enabled.pixelColor(180, 1);
    QVERIFY2(top.red() > top.green() + 40, qPrintable(top.name()));
    // The inner range is drawn grey in the handle strip.
    const QPoint inner = slider->handle()->geometry().center();
    QCOMPARE(enabled.pixelColor(inner.x(), inner.y()), QColor(128, 128, 128));

    slider->setEnabled(false);
    const QImage disabled = slider->grab().toImage();
    QCOMPARE(disabled.pixelColor(180, 1), slider->palette().color(QPalette::Window));
    QCOMPARE(disabled.pixelColor(inner.x(), inner.y()), slider->palette().color(QPalette::Window));
}

void TestHueSlider::resetGoesBackToTheReds()
{
    CoHueSlider slider(nullptr, CoHueSlider::Grey);
    // Moves the range off the defaults as well, so reset has both the mode and the values to
    // restore.
    slider.setRange(1, 2, 3, 4);
    slider.reset();
    QCOMPARE(slider.mode(), int(CoHueSlider::Hue));
    QCOMPARE(rangeOf(slider), Range({315, 345, 15, 45}));
}

QTEST_MAIN(TestHueSlider)
#include "tst_hueslider.moc"
