/*
 * Tests the CoSlider widget from its number mapping up to its pixels. A slider has a value and a
 * position on its groove, and its stops divide the groove into equal segments, so the two can
 * differ. The drag tests send synthetic mouse events at x coordinates computed from positions,
 * then read the value, the position and the recorded signals. The look tests render the widget
 * into a transparent image and probe single pixels. Most of the geometry rests on a slider 208 px
 * wide and 24 px high with a handle 8 px wide.
 */
#include <QtTest>

#include "common/widgets/CoSlider.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QToolTip>

namespace {

// Builds the event as Qt would deliver it: a move has no causing button, and a release no longer
// lists the button as held. sendEvent handles it before returning, so a test may check the slider
// on the next line.
void mouse(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    if (type == QEvent::MouseButtonRelease)
        buttons = Qt::NoButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The default y of 12 is the middle of a slider 24 px high, where the groove line runs.
void press(QWidget* w, double x, double y = 12) { mouse(w, QEvent::MouseButtonPress, QPointF(x, y)); }
void move(QWidget* w, double x, double y = 12) { mouse(w, QEvent::MouseMove, QPointF(x, y)); }
void release(QWidget* w, double x, double y = 12) { mouse(w, QEvent::MouseButtonRelease, QPointF(x, y)); }

// Takes the first argument of each recorded emission, in order, so that one comparison covers both
// the values and the number of signals.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& args : spy)
        values << args.at(0).toInt();
    return values;
}

// 208 px wide: the handle centre runs over 200 px from x = 4.
struct Fixture {
    CoSlider slider;
    explicit Fixture(int min = -100, int stop = 0, int max = 100)
    {
        // The 200 px of travel give one pixel per unit on a 200-unit range: with -100 to 100,
        // position -50 lies at x = 4 + 50 = 54. The range must not be empty, because x() divides
        // by its length.
        slider.resize(208, 24);
        slider.setRange(min, stop, max);
    }
    // Pointer x of a groove position on a 200-unit range.
    double x(int position) const { return 4 + (position - slider.minimum()) * 200.0 / (slider.maximum() - slider.minimum()); }
};

// Paints only what the slider draws itself, on transparency.
QImage paint(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared before drawing.
    image.fill(Qt::transparent);
    // The default render flags would also draw the window background. Empty flags leave untouched
    // pixels at alpha 0, which normalLook relies on.
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Looks for an exact match and ignores alpha, so a fully transparent pixel counts as black.
// Blended edge pixels don't match; the color needs at least one solid pixel.
bool hasColor(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

} // namespace

class TestSlider : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        CoSlider slider;
        QCOMPARE(slider.sizeHint(), QSize(100, 24));
        QCOMPARE(slider.minimum(), 0);
        QCOMPARE(slider.maximum(), 100);
        QCOMPARE(slider.value(), 0);
        QCOMPARE(slider.property("sliderType").toString(), QString("normal"));
        // Without mouse tracking a widget gets move events only while a button is held, and
        // hovering would go unnoticed.
        QVERIFY(slider.hasMouseTracking());
        QCOMPARE(slider.handleWidth(), 8);
        QCOMPARE(slider.grooveBackground(), QBrush(Qt::red));
        QCOMPARE(slider.handleHoverColor(), QColor(Qt::red));
        QCOMPARE(slider.textSize(), 11);
        slider.setSliderType(CoSlider::Bar);
        // The type is also readable as a text property, which style sheet selectors can match;
        // styleSheetProperties depends on these names.
        QCOMPARE(slider.property("sliderType").toString(), QString("bar"));
        slider.setSliderType(CoSlider::Normal);
        QCOMPARE(slider.property("sliderType").toString(), QString("normal"));
    }

    void mapping_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("position");
        QTest::newRow("stop at the middle") << 0 << 100 << 1000 << 100 << 500;
        // The stop 100 splits the groove of 1000 units into two halves. 550 is halfway through the
        // upper segment, (550 - 100) / 900 = 0.5, so it sits at 500 + 250 = 750.
        QTest::newRow("upper segment") << 0 << 100 << 1000 << 550 << 750;
        QTest::newRow("lower segment") << 0 << 100 << 1000 << 50 << 250;
        QTest::newRow("maximum") << 0 << 100 << 1000 << 1000 << 1000;
        QTest::newRow("minimum") << 0 << 100 << 1000 << 0 << 0;
        // A stop in the exact middle of the range makes both segments linear with the same scale,
        // so value and position are equal.
        QTest::newRow("symmetric") << -100 << 0 << 100 << -50 << -50;
        QTest::newRow("zero in the middle") << -100 << 0 << 100 << 0 << 0;
    }
    void mapping()
    {
        QFETCH(int, min);
        QFETCH(int, stop);
        QFETCH(int, max);
        QFETCH(int, value);
        QFETCH(int, position);
        CoSlider slider;
        slider.resize(208, 24);
        slider.setRange(min, stop, max);
        QCOMPARE(slider.valueToPosition(value), position);
        // The way back is exact for these rows because their values fall on whole positions.
        // severalStops shows values where it is not.
        QCOMPARE(slider.positionToValue(position), value);
        slider.setValue(value);
        QCOMPARE(slider.position(), position);
    }

    void stopSitsAtGrooveMiddle()
    {
        CoSlider slider;
        slider.resize(208, 24);
        slider.setRange(0, 100, 1000);
        slider.setValue(100);
        // Value 100 is a tenth of the range but sits at position 500 of 1000, so the handle is at
        // 4 + 500 * 200 / 1000 = 104.
        QCOMPARE(slider.handleCenter(slider.position()), 104.0);
        QCOMPARE(slider.stops(), std::vector<int>({0, 100, 1000}));
    }

    void severalStops()
    {
        CoSlider slider;
        slider.setRange(0, {10, 100}, 1000);
        // Three equal segments of 333 groove units each.
        QCOMPARE(slider.valueToPosition(5), 166);
        QCOMPARE(slider.valueToPosition(55), 499);
        QCOMPARE(slider.valueToPosition(550), 833);
        // Fractions are dropped in both directions. 5 is half of the first segment, 166.5, and
        // becomes 166; going back, 166 / 333 * 10 = 4.98 gives 4. A round trip can therefore lose
        // one.
        QCOMPARE(slider.positionToValue(166), 4);
        QCOMPARE(slider.positionToValue(500), 55);
        QCOMPARE(slider.positionToValue(832), 548);
        // Three segments of 333 add up to 999, yet the end of the groove must still give the exact
        // maximum.
        QCOMPARE(slider.positionToValue(1000), 1000);
    }

    void degenerateRanges()
    {
        CoSlider slider;
        slider.resize(208, 24);
        slider.setRange(10, 5); // a maximum below the minimum becomes the minimum
        QCOMPARE(slider.minimum(), 10);
        QCOMPARE(slider.maximum(), 10);
        QCOMPARE(slider.value(), 10);
        // With an empty range there is no span to divide by, and the handle stays at the left end
        // of its travel.
        QCOMPARE(slider.handleCenter(slider.position()), 4.0);
        // A whole drag on an empty range must go through without moving the value off its single
        // possible number.
        press(&slider, 100);
        move(&slider, 150);
        release(&slider, 150);
        QCOMPARE(slider.value(), 10);
        // Narrower than its segments: the stops cannot be spread, the scale stays linear.
        slider.setRange(0, {0, 0, 1}, 1);
        QCOMPARE(slider.valueToPosition(1), 1);
        QCOMPARE(slider.positionToValue(0), 0);
        // There is nothing to compare here; drawing with stops that coincide just has to complete.
        paint(&slider);
    }

    void setRangeClamps()
    {
        CoSlider slider;
        slider.setValue(50);
        QSignalSpy changed(&slider, &CoSlider::valueChanged);
        // The value 50 still fits the new range, so no signal is due even though the range
        // changed.
        slider.setRange(0, 200);
        QCOMPARE(changed.count(), 0);
        // The new minimum lifts the value from 50 to 60, and the later maximum of 30 cuts it from
        // 60 to 30. Each correction is announced like a normal change.
        slider.setRange(60, 200);
        QCOMPARE(ints(changed), QList<int>({60}));
        slider.setRange(-10, 30);
        QCOMPARE(ints(changed), QList<int>({60, 30}));
        QCOMPARE(slider.value(), 30);
    }

    void setValueEmitsOnChange()
    {
        CoSlider slider;
        // Turning tracking off delays signals during a drag, but setValue still reports at once.
        slider.setTracking(false);
        QSignalSpy changed(&slider, &CoSlider::valueChanged);
        slider.setValue(40);
        slider.setValue(40);
        // Values out of range are clamped before they are reported, so 500 arrives as 100 and -5
        // as 0. The second 40 changes nothing and emits nothing.
        slider.setValue(500);
        slider.setValue(-5);
        QCOMPARE(ints(changed), QList<int>({40, 100, 0}));
    }

    // Dragging from -50 to the right across the 0 stop.
    void dragSnapsToStop()
    {
        Fixture f;
        f.slider.setValue(-50);
        QSignalSpy changed(&f.slider, &CoSlider::valueChanged);
        QSignalSpy pressed(&f.slider, &CoSlider::sliderPressed);
        // Pressing exactly on the handle's centre starts a drag without moving the value.
        press(&f.slider, f.x(-50));
        QCOMPARE(pressed.count(), 1);
        QVERIFY(f.slider.isPressed());
        QCOMPARE(f.slider.value(), -50);

        move(&f.slider, f.x(-20));
        QCOMPARE(f.slider.value(), -20);
        move(&f.slider, f.x(-3)); // within the zone, before the stop: follows
        QCOMPARE(f.slider.value(), -3);
        move(&f.slider, f.x(0));
        QCOMPARE(f.slider.value(), 0);
        // Having reached the stop, the handle is held while the pointer is up to 10 units past it.
        for (int p : {2, 6, 10}) {
            move(&f.slider, f.x(p));
            QCOMPARE(f.slider.value(), 0);
            QCOMPARE(f.slider.position(), 0);
        }
        // At 11 units the hold ends and the handle jumps straight to the pointer, so the values 1
        // to 10 are skipped in this direction.
        move(&f.slider, f.x(11));
        QCOMPARE(f.slider.value(), 11);
        QCOMPARE(f.slider.position(), 11);

        // Back down into the zone: follows until it crosses the stop, then holds there.
        move(&f.slider, f.x(5));
        QCOMPARE(f.slider.value(), 5);
        // The pointer went from 5 to -4 and so passed the stop without landing on it. Crossing is
        // enough to be caught, and the value becomes 0 instead of -4.
        move(&f.slider, f.x(-4));
        QCOMPARE(f.slider.value(), 0);
        move(&f.slider, f.x(-8));
        QCOMPARE(f.slider.value(), 0);
        move(&f.slider, f.x(-12));
        QCOMPARE(f.slider.value(), -12);

        QSignalSpy released(&f.slider, &CoSlider::sliderReleased);
        release(&f.slider, f.x(-12));
        QCOMPARE(released.count(), 1);
        QVERIFY(!f.slider.isPressed());
        // The moves during which the handle is held add no signals, so each of the two holds shows
        // up as a single 0.
        QCOMPARE(ints(changed), QList<int>({-20, -3, 0, 11, 5, 0, -12}));
    }

    void pressOnStopDoesNotCapture()
    {
        Fixture f;
        press(&f.slider, f.x(0)); // on the handle, right on the stop
        QCOMPARE(f.slider.value(), 0);
        // A drag that begins on the stop follows the pointer freely, even across the stop, until
        // it has left the zone once. Otherwise small changes around the stop could not be made
        // from there.
        move(&f.slider, f.x(3));
        QCOMPARE(f.slider.value(), 3);
        move(&f.slider, f.x(-4));
        QCOMPARE(f.slider.value(), -4);
        move(&f.slider, f.x(-15)); // out of the zone
        QCOMPARE(f.slider.value(), -15);
        // The step from -15 to 2 jumps over the stop in one event and is still caught, so the
        // check compares the last and the new position.
        move(&f.slider, f.x(2)); // crossing it now snaps
        QCOMPARE(f.slider.value(), 0);
        release(&f.slider, f.x(2));
    }

    void snapOff()
    {
        Fixture f;
        f.slider.setSnapTolerance(0);
        f.slider.setValue(-50);
        press(&f.slider, f.x(-50));
        move(&f.slider, f.x(0));
        QCOMPARE(f.slider.value(), 0);
        // With a tolerance of 0 the stop doesn't hold: 3 would have stayed at 0 with the default
        // setting.
        move(&f.slider, f.x(3));
        QCOMPARE(f.slider.value(), 3);
        release(&f.slider, f.x(3));
    }

    void trackingOff()
    {
        // The stop 50 lies at groove position 100, so positions and values differ here: pointer
        // position 60 stands for value 30.
        Fixture f(0, 50, 200);
        f.slider.setSnapTolerance(0);
        f.slider.setTracking(false);
        f.slider.setValue(10);
        QSignalSpy changed(&f.slider, &CoSlider::valueChanged);
        press(&f.slider, f.x(f.slider.position()));
        move(&f.slider, f.x(30));
        move(&f.slider, f.x(60));
        QCOMPARE(changed.count(), 0);
        release(&f.slider, f.x(60));
        // The release sends one signal with the final value, and the moves in between stay silent.
        QCOMPARE(ints(changed), QList<int>({f.slider.value()}));
        QVERIFY(f.slider.value() > 10);

        // Back to where it started: nothing on release.
        changed.clear();
        const int start = f.slider.value();
        press(&f.slider, f.x(f.slider.position()));
        move(&f.slider, f.x(150));
        // The way back goes through valueToPosition because x() expects a groove position and not
        // a value.
        move(&f.slider, f.x(f.slider.valueToPosition(start)));
        release(&f.slider, f.x(f.slider.valueToPosition(start)));
        QCOMPARE(f.slider.value(), start);
        // The value at release is compared with the one at the press, so a drag that returns to
        // its start reports nothing although it moved in between.
        QCOMPARE(changed.count(), 0);
    }

    void pressKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("value");
        // Value 0 on -100 ... 100 puts the handle at x = 104; the groove line is at y = 12.
        QTest::newRow("normal, on the handle") << 0 << QPointF(106, 13) << true << 0;
        // In the normal type a press off the handle counts only close to the groove line: 4 px
        // below it is accepted, 10 px away is not. An accepted press moves the handle at once,
        // here to x = 54, value -50.
        QTest::newRow("normal, near the groove") << 0 << QPointF(54, 16) << true << -50;
        QTest::newRow("normal, far above the groove") << 0 << QPointF(54, 2) << false << 0;
        QTest::newRow("normal, far below the groove") << 0 << QPointF(154, 22) << false << 0;
        // The bar type takes presses over its full height, so y = 2 works here while the normal
        // type ignores it.
        QTest::newRow("bar, on the handle") << 1 << QPointF(105, 2) << true << 0;
        QTest::newRow("bar, anywhere else") << 1 << QPointF(54, 2) << true << -50;
    }
    void pressKinds()
    {
        QFETCH(int, type);
        QFETCH(QPointF, at);
        QFETCH(bool, starts);
        QFETCH(int, value);
        Fixture f;
        f.slider.setSliderType(type);
        QSignalSpy pressed(&f.slider, &CoSlider::sliderPressed);
        QSignalSpy changed(&f.slider, &CoSlider::valueChanged);
        mouse(&f.slider, QEvent::MouseButtonPress, at);
        QCOMPARE(pressed.count(), starts ? 1 : 0);
        QCOMPARE(f.slider.isPressed(), starts);
        QCOMPARE(f.slider.value(), value);
        // The slider starts at 0, so a signal is due just in the rows that expect another value.
        QCOMPARE(changed.count(), value != 0 ? 1 : 0);
    }

    void grabKeepsOffset()
    {
        Fixture f;
        // The distance between pointer and handle centre is kept for the whole drag. The press
        // doesn't shift the value to 3, and a pointer 3 px right of -30 gives -30 and not -27.
        press(&f.slider, f.x(0) + 3); // 3 px right of the handle centre
        QCOMPARE(f.slider.value(), 0);
        move(&f.slider, f.x(-30) + 3);
        QCOMPARE(f.slider.value(), -30);
        release(&f.slider, f.x(-30) + 3);
    }

    void hover()
    {
        Fixture f;
        move(&f.slider, f.x(0), 12);
        QVERIFY(f.slider.isHandleHovered());
        move(&f.slider, f.x(50), 12);
        QVERIFY(!f.slider.isHandleHovered());
        f.slider.setSliderType(CoSlider::Bar);
        // In the bar type the whole widget counts as the handle for hovering, so a point 50 px
        // away from it still reports true.
        move(&f.slider, f.x(50), 2);
        QVERIFY(f.slider.isHandleHovered());
        QEvent leave(QEvent::Leave);
        // No move event follows once the pointer is outside, so the hover state has to be cleared
        // on Leave.
        QCoreApplication::sendEvent(&f.slider, &leave);
        QVERIFY(!f.slider.isHandleHovered());
    }

    void clippedLabelToolTip()
    {
        Fixture f;
        f.slider.setSliderType(CoSlider::Bar);
        const QString longLabel = QString("Strength of the effect ").repeated(3);
        f.slider.setLabel(longLabel);
        f.slider.setSuffix("%");
        // Whether the label fits is found out while painting, so clippedText() is valid only after
        // a paint. The same holds after the label changes below.
        paint(&f.slider);
        QCOMPARE(f.slider.clippedText(), longLabel);

        QHelpEvent without(QEvent::ToolTip, QPoint(50, 12), f.slider.mapToGlobal(QPoint(50, 12)));
        QCoreApplication::sendEvent(&f.slider, &without);
        // The tooltip is opt-in: until it is switched on, the slider ignores the event even though
        // its label is cut off.
        QVERIFY(!without.isAccepted());

        f.slider.setClippedTextToolTip(true);
        QHelpEvent with(QEvent::ToolTip, QPoint(50, 12), f.slider.mapToGlobal(QPoint(50, 12)));
        QCoreApplication::sendEvent(&f.slider, &with);
        QVERIFY(with.isAccepted());
        QCOMPARE(QToolTip::text(), longLabel);
        // The tooltip is shared by the whole application, so it is hidden here to keep it from
        // reaching into later tests.
        QToolTip::hideText();

        f.slider.setLabel("Size");
        paint(&f.slider);
        QVERIFY(f.slider.clippedText().isEmpty());
    }

    void disabledLook()
    {
        Fixture f;
        f.slider.setSliderType(CoSlider::Bar);
        f.slider.setGrooveBackgroundDisabled(QColor(10, 20, 30));
        f.slider.setGrooveLowBackground(QColor(200, 0, 0));
        f.slider.setGrooveHighBackground(QColor(0, 200, 0));
        f.slider.setHandleDisabledColor(QColor(40, 50, 60));
        f.slider.setTextDisabledColor(QColor(250, 240, 0));
        f.slider.setTextSize(20);
        f.slider.setLabel("MMMM");
        // Puts the handle at x = 154, so the probes at 110 and 190 fall on either side of it. The
        // row y = 20 is below the middle, where the label runs.
        f.slider.setValue(50);

        const QImage enabled = paint(&f.slider);
        QCOMPARE(enabled.pixelColor(190, 20), QColor(0, 200, 0));
        QCOMPARE(enabled.pixelColor(int(f.x(50)), 20), f.slider.handleColor());

        f.slider.setEnabled(false);
        const QImage disabled = paint(&f.slider);
        QCOMPARE(disabled.pixelColor(190, 20), QColor(10, 20, 30));
        // Disabled, both sides of the handle show the same groove color, and the separate low and
        // high colors are gone.
        QCOMPARE(disabled.pixelColor(110, 20), QColor(10, 20, 30));
        QCOMPARE(disabled.pixelColor(int(f.x(50)), 20), QColor(40, 50, 60));
        // The large text with wide letters gives strokes thick enough for solid pixels, which the
        // exact color search needs.
        QVERIFY(hasColor(disabled, QColor(250, 240, 0)));
        QVERIFY(!hasColor(enabled, QColor(250, 240, 0)));
    }

    void normalLook()
    {
        Fixture f;
        f.slider.setGrooveBackground(QColor(0, 0, 255));
        f.slider.setGrooveHeight(4);
        f.slider.setValue(0);
        const QImage image = paint(&f.slider);
        QCOMPARE(image.pixelColor(40, 12), QColor(0, 0, 255));
        // A groove of 4 px around y = 12 doesn't reach y = 2, so that pixel must still have the
        // alpha of the cleared image.
        QCOMPARE(image.pixelColor(40, 2).alpha(), 0); // a thin groove only
        QCOMPARE(image.pixelColor(104, 12), QColor(Qt::white));
    }

    void gradientGroove()
    {
        Fixture f;
        f.slider.setSliderType(CoSlider::Bar);
        // The gradient is given on a unit scale from 0 to 1, and the slider has to stretch it over
        // the groove. Taken as pixels, it would end after the first one and leave the rest blue.
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setColorAt(0, QColor(255, 0, 0));
        gradient.setColorAt(1, QColor(0, 0, 255));
        f.slider.setGrooveGradient(gradient, Qt::transparent, Qt::transparent);
        // The minimum puts the handle at x = 4, clear of the probes at 20 and 200.
        f.slider.setValue(-100);
        const QImage image = paint(&f.slider);
        const QColor left = image.pixelColor(20, 20);
        const QColor right = image.pixelColor(200, 20);
        QVERIFY2(left.red() > 200 && left.blue() < 50, qPrintable(left.name()));
        QVERIFY2(right.blue() > 200 && right.red() < 50, qPrintable(right.name()));
    }

    // The theme's rules reach the properties, and the bar rules apply once the type changes.
    void styleSheetProperties()
    {
        QWidget window;
        window.setStyleSheet("CoSlider { qproperty-grooveBackground: #123456; qproperty-handleWidth: 10; }"
                             "CoSlider[sliderType=\"bar\"] { qproperty-handleWidth: 4; }");
        auto* slider = new CoSlider(&window);
        // Style sheet rules reach a widget when it is polished, which happens at the latest when
        // it is shown, so the properties are read after this.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(slider->grooveBackground().color(), QColor("#123456"));
        QCOMPARE(slider->handleWidth(), 10);
        // Qt doesn't re-evaluate attribute selectors by itself when a property changes, so
        // setSliderType has to bring the style up to date. The bar rule is more specific than the
        // plain one, so its width of 4 wins over 10.
        slider->setSliderType(CoSlider::Bar);
        QCOMPARE(slider->handleWidth(), 4);
    }
};

// Creates the QApplication that the widgets, the style sheet and the tooltips need.
QTEST_MAIN(TestSlider)
#include "tst_slider.moc"
