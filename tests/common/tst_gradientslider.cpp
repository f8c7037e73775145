// The stop editor of the gradient popup: both strips and the bar, driven by real mouse events.
#include "TestSupport.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientPolyEngine.h"
#include "common/pickers/Gradient_Slider.h"
#include "common/pickers/Gradient_SliderHandle.h"

#include <QApplication>
#include <cmath>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace CoGradientPolyButtonPrivate;
using CoGradientPolyEngine::SliderHandle;
using CoGradientPolyEngine::vSliderHandle;

namespace {

// Delivers one mouse event straight to w, with p in the widget's own coordinates. sendEvent
// returns after the widget has handled the event, so a test can read the new state on the next
// line. The event goes to w wherever p lies, which lets a drag run to points outside the widget
// such as x -60.
void send(QWidget* w, QEvent::Type type, const QPoint& p, Qt::MouseButton button = Qt::LeftButton)
{
    // The held buttons are those after the event: none on release, the given one on press and
    // move. A move changes no button, so its own button below is NoButton while this value still
    // shows a drag.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void click(QWidget* w, const QPoint& p)
{
    send(w, QEvent::MouseButtonPress, p);
    send(w, QEvent::MouseButtonRelease, p);
}

// The halfway move gives the widget an intermediate position, and the release repeats the end
// point, so it adds no travel. From x 132 to 340 the moves arrive at 236 and 340.
void drag(QWidget* w, const QPoint& from, const QPoint& to)
{
    send(w, QEvent::MouseButtonPress, from);
    send(w, QEvent::MouseMove, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    send(w, QEvent::MouseMove, to);
    send(w, QEvent::MouseButtonRelease, to);
}

// Nearest pixel for a location in percent. The track starts at x 8 and is 414 wide, so 50 gives 8
// + 207 = 215. Rounding can go down: 10 lies at 49.4, and pixel 49 reads back as 9.9 %, which is
// cut to 9. That is close enough to hit a stop but not to choose a target percent.
int xOf(double location)
{
    return qRound(Gradient_SliderHandle::xOfLocation(location));
}

// Colour stops at the given locations, alternately blue and green, midpoints 0.
QGradient colorRamp(const QList<double>& locations)
{
    QLinearGradient g;
    // setColorAt keeps one colour per position, so a repeated location would replace the earlier
    // stop instead of adding a second.
    for (int i = 0; i < locations.size(); ++i)
        g.setColorAt(locations[i] / 100.0, i % 2 ? QColor(0, 255, 0) : QColor(0, 0, 255));
    return g;
}

QList<float> locations(const Gradient_SliderHandle* strip)
{
    QList<float> out;
    for (const SliderHandle& h : strip->stops())
        out.append(h.location);
    return out;
}

} // namespace

class TestGradientSlider : public QObject {
    Q_OBJECT

private slots:
    // QSignalSpy can record the QGradient arguments of valueChanged only when the type is
    // registered. initTestCase runs before the first test.
    void initTestCase() { qRegisterMetaType<QGradient>("QGradient"); }
    void clickAddsWholePercentStop_data();
    void clickAddsWholePercentStop();
    void newStopSignalsValueBeforeHandle();
    void dragPinsAtEnds_data();
    void dragPinsAtEnds();
    void dragPastNeighbourResorts_data();
    void dragPastNeighbourResorts();
    void midpointDragStaysInRange_data();
    void midpointDragStaysInRange();
    void narrowSegmentMidpointDoesNotMove();
    void clickOnSelectionClearsIt();
    void equalLocationsSelectLowerIndex();
    void selectionMovesBetweenStrips();
    void locationControlValues();
    void presetKeepsMidpoints();
    void opacityGraphLine_data();
    void opacityGraphLine();
    void barShowsRamp_data();
    void barShowsRamp();
};

// The expected values follow from the pixel. x 250 is 242 / 414 = 58.45 %, cut to 58, and x 421 is
// 99.76 %, cut to 99 and not rounded up to 100. x 2 lies before the track and is held at 0. In the
// opacity strip y sets the alpha.
void TestGradientSlider::clickAddsWholePercentStop_data()
{
    QTest::addColumn<bool>("opacityStrip");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<float>("location");
    QTest::addColumn<int>("alpha");

    // (146 - 8) / 414 = 33.3 %, cut to 33.
    QTest::newRow("colour strip at a third: 33 %, opaque red") << false << QPoint(146, 5) << 33.0f << 255;
    QTest::newRow("colour strip left of the track: 0 %") << false << QPoint(2, 5) << 0.0f << 255;
    QTest::newRow("opacity graph top: opaque") << true << QPoint(146, 20) << 33.0f << 255;
    QTest::newRow("opacity graph middle: alpha 128") << true << QPoint(250, 60) << 58.0f << 128;
    QTest::newRow("opacity graph bottom: transparent") << true << QPoint(421, 100) << 99.0f << 0;
}

void TestGradientSlider::clickAddsWholePercentStop()
{
    QFETCH(bool, opacityStrip);
    QFETCH(QPoint, point);
    QFETCH(float, location);
    QFETCH(int, alpha);

    Gradient_Slider slider(0);
    QLinearGradient opacity;
    // Opaque stops sit at the top of the graph, so the click at x 421, y 100 lands well below the
    // stop at 100 % and adds a new one instead of selecting it.
    opacity.setColorAt(0.0, QColor(255, 255, 255, 255));
    opacity.setColorAt(1.0, QColor(255, 255, 255, 255));
    slider.colorStrip()->setStops(colorRamp({10, 90}));
    slider.opacityStrip()->setStops(opacity);
    Gradient_SliderHandle* strip = opacityStrip ? static_cast<Gradient_SliderHandle*>(slider.opacityStrip())
                                                : static_cast<Gradient_SliderHandle*>(slider.colorStrip());
    QSignalSpy values(&slider, &Gradient_Slider::valueChanged);

    click(strip, point);

    QCOMPARE(strip->stops().size(), 3);
    // The index differs by row, so it is searched for: between colour stops at 10 and 90, a new
    // stop at 0 gets index 0 and one at 33 gets index 1. Comparing floats exactly works because
    // the location is a whole percent.
    int index = -1;
    for (int i = 0; i < strip->stops().size(); ++i) {
        if (strip->stops().at(i).location == location)
            index = i;
    }
    QVERIFY2(index >= 0, "no stop at the whole percent clicked");
    QCOMPARE(strip->stops().at(index).color.alpha(), alpha);
    if (!opacityStrip)
        QCOMPARE(strip->stops().at(index).color.rgb(), QColor(255, 0, 0).rgb());
    QCOMPARE(strip->selectedIndex(), index);
    // The colour strip is 0 and the opacity strip 1. The arguments of valueChanged have the same
    // order, colour ramp first.
    QCOMPARE(slider.activeStrip(), opacityStrip ? 1 : 0);
    // The slider's ramp carries the new stop.
    QCOMPARE(values.count(), 1);
    const QGradient ramp = values.at(0).at(opacityStrip ? 1 : 0).value<QGradient>();
    // No midpoint is set, so the ramp holds just the three stops and its indexes match those of
    // the strip.
    QCOMPARE(ramp.stops().size(), 3);
    QCOMPARE(ramp.stops().at(index).first, double(location) / 100.0);
}

// Comparing the whole list pins the number of signals as well as their order. The value is
// announced before a receiver hears of handle 1, and commit comes once, at the end.
void TestGradientSlider::newStopSignalsValueBeforeHandle()
{
    GradientPS_SliderHandle strip;
    strip.setStops(colorRamp({0, 100}));
    QStringList order;
    connect(&strip, &Gradient_SliderHandle::valueChanged, [&] { order << "value"; });
    connect(&strip, &Gradient_SliderHandle::handleChanged, [&](int i) { order << QString("handle %1").arg(i); });
    connect(&strip, &Gradient_SliderHandle::commit, [&] { order << "commit"; });
    click(&strip, QPoint(xOf(50), 5));
    QCOMPARE(order, QStringList({"value", "handle 1", "handle 1", "commit"}));
}

void TestGradientSlider::dragPinsAtEnds_data()
{
    QTest::addColumn<int>("toX");
    QTest::addColumn<float>("location");
    QTest::newRow("far left pins at 0") << -60 << 0.0f;
    QTest::newRow("far right pins at 100") << 600 << 100.0f;
}

// Both targets lie beyond the track, and the halfway move already passes a neighbour: from x 215
// to -60 it falls on 77, about 16 %, left of the stop at 20. The drag therefore has to keep hold
// of the stop through a re-sort, from index 1 to 0 or 2, and carry on to the end.
void TestGradientSlider::dragPinsAtEnds()
{
    QFETCH(int, toX);
    QFETCH(float, location);
    for (bool opacity : {false, true}) {
        Gradient_Slider slider(0);
        Gradient_SliderHandle* strip = opacity ? static_cast<Gradient_SliderHandle*>(slider.opacityStrip())
                                               : static_cast<Gradient_SliderHandle*>(slider.colorStrip());
        QLinearGradient g;
        g.setColorAt(0.2, QColor(255, 255, 255, 255));
        g.setColorAt(0.5, QColor(255, 255, 255, 255));
        g.setColorAt(0.8, QColor(255, 255, 255, 255));
        strip->setStops(g);
        const int y = opacity ? 20 : 5;
        drag(strip, QPoint(xOf(50), y), QPoint(toX, y));
        const int moved = location == 0.0f ? 0 : 2;
        QCOMPARE(strip->stops().size(), 3);
        QCOMPARE(strip->stops().at(moved).location, location);
        QCOMPARE(strip->selectedIndex(), moved);
    }
}

void TestGradientSlider::dragPastNeighbourResorts_data()
{
    QTest::addColumn<double>("to");
    QTest::addColumn<QList<float>>("expected");
    QTest::addColumn<int>("newIndex");
    QTest::addColumn<int>("midpoint");
    QTest::newRow("past the right neighbour: re-sorted, midpoint 0") << 80.0 << QList<float>{10, 60, 80, 100} << 2 << 0;
    QTest::newRow("past the left neighbour: re-sorted, midpoint 0") << 0.0 << QList<float>{0, 10, 60, 100} << 0 << 0;
    // Meeting a neighbour exactly is not symmetrical. Reaching 60 counts as passing it, so the
    // stop moves to index 2 and loses its midpoint, while reaching 10 leaves it at index 1 with
    // its midpoint of 20.
    QTest::newRow("onto the right neighbour: follows it") << 60.0 << QList<float>{10, 60, 60, 100} << 2 << 0;
    QTest::newRow("onto the left neighbour: stays after it") << 10.0 << QList<float>{10, 10, 60, 100} << 1 << 20;
}

// Colour 1, 2, 3 occurs once, so it identifies the dragged stop after sorting. In each row the
// halfway move stops short of the neighbour (towards 80 it is at 55 %), so the crossing or meeting
// comes with the last move.
void TestGradientSlider::dragPastNeighbourResorts()
{
    QFETCH(double, to);
    QFETCH(QList<float>, expected);
    QFETCH(int, newIndex);
    QFETCH(int, midpoint);

    GradientPS_SliderHandle strip;
    QLinearGradient g;
    g.setColorAt(0.1, QColor(0, 0, 255));
    g.setColorAt(0.3, QColor(1, 2, 3));
    g.setColorAt(0.6, QColor(0, 255, 0));
    g.setColorAt(1.0, QColor(255, 0, 0));
    strip.setStops(g);
    // The moved stop's own midpoint is dropped only when it is re-sorted.
    vSliderHandle h = strip.stops();
    h[1].midpoint = 20;
    // The gradient passed to setStops cannot carry midpoints, so this one goes in through the
    // handle list.
    strip.setHandles(h);
    // The first x whose whole percent is the target.
    const int toX = int(std::ceil(Gradient_SliderHandle::xOfLocation(to)));
    // Rounding the target up matters: 60 % lies at x 256.4, where pixel 256 would be cut to 59 %
    // and 257 gives 60 %.
    drag(&strip, QPoint(xOf(30), 5), QPoint(toX, 5));

    QCOMPARE(locations(&strip), expected);
    QCOMPARE(strip.selectedIndex(), newIndex);
    QCOMPARE(strip.stops().at(newIndex).color.rgb(), QColor(1, 2, 3).rgb());
    QCOMPARE(strip.stops().at(newIndex).midpoint, midpoint);
}

// A midpoint is an offset from the middle of its segment, in percent of the segment's length, and
// a drag holds it within -45 to 45. For x 60, 52 / 414 is cut to 12 %, and in the segment from 0
// to 50 that is 12 / 50 x 100 - 50 = -26.
void TestGradientSlider::midpointDragStaysInRange_data()
{
    QTest::addColumn<bool>("opacityStrip");
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("toX");
    QTest::addColumn<int>("midpoint");
    QTest::newRow("colour, left midpoint to the far left: -45") << false << 1 << -100 << -45;
    QTest::newRow("colour, left midpoint to the far right: 45") << false << 1 << 600 << 45;
    // x 370 is 87.4 %, cut to 87: (87 - 50) / 50 x 100 - 50 = 24.
    QTest::newRow("colour, right midpoint to 87 %: 24") << false << 2 << 370 << 24;
    QTest::newRow("opacity, right midpoint to the far left: -45") << true << 2 << -100 << -45;
    QTest::newRow("opacity, left midpoint to 12 %: -26") << true << 1 << 60 << -26;
}

// Marker 1 is the midpoint to the left of the selected stop and marker 2 the one to its right, so
// the middle stop has to be selected before either is dragged.
void TestGradientSlider::midpointDragStaysInRange()
{
    QFETCH(bool, opacityStrip);
    QFETCH(int, marker);
    QFETCH(int, toX);
    QFETCH(int, midpoint);

    Gradient_Slider slider(0);
    Gradient_SliderHandle* strip = opacityStrip ? static_cast<Gradient_SliderHandle*>(slider.opacityStrip())
                                                : static_cast<Gradient_SliderHandle*>(slider.colorStrip());
    QLinearGradient g;
    g.setColorAt(0.0, QColor(255, 255, 255, 255));
    g.setColorAt(0.5, QColor(255, 255, 255, 255));
    g.setColorAt(1.0, QColor(255, 255, 255, 255));
    strip->setStops(g);
    const int stopY = opacityStrip ? 20 : 5;
    click(strip, QPoint(xOf(50), stopY)); // select the middle stop
    QCOMPARE(strip->selectedIndex(), 1);

    const int markerX = xOf(marker == 1 ? 25 : 75);
    // Stops and midpoint markers are grabbed at different heights: y 5 and 24 in the colour strip,
    // 20 and 100 in the opacity strip.
    const int markerY = opacityStrip ? 100 : 24;
    QSignalSpy values(&slider, &Gradient_Slider::valueChanged);
    drag(strip, QPoint(markerX, markerY), QPoint(toX, markerY));

    QCOMPARE(strip->activePart(), marker);
    // A midpoint is stored in the stop at the right end of its segment. The left marker changes
    // the selected stop 1, the right marker changes stop 2, which is not selected.
    const int owner = marker == 1 ? 1 : 2;
    QCOMPARE(strip->stops().at(owner).midpoint, midpoint);
    QCOMPARE(marker == 1 ? strip->leftMidpointValue() : strip->rightMidpointValue(), midpoint);
    // While a midpoint is active, the slider reports it shifted by 50, so -45 reads as 5 and 45 as
    // 95.
    QCOMPARE(slider.currentValue(), midpoint + 50);
    QVERIFY(values.count() >= 2);
    // The ramp gains the midpoint stop with the mean colour.
    const QGradient ramp = values.last().at(opacityStrip ? 1 : 0).value<QGradient>();
    QCOMPARE(ramp.stops().size(), 4);
}

// A segment of 0.6 % is about 2.5 pixels wide, less than one whole percent. A drag to x 0 would
// end at -45 in a wide segment but leaves the midpoint at 0 here. The check on activePart shows
// that the marker was really grabbed, so the 0 does not come from a missed press.
void TestGradientSlider::narrowSegmentMidpointDoesNotMove()
{
    GradientPS_SliderHandle strip;
    vSliderHandle h(2);
    h[0].location = 50.0f;
    h[0].color = Qt::black;
    h[1].location = 50.6f;
    h[1].color = Qt::white;
    strip.setHandles(h);
    click(&strip, QPoint(224, 5)); // only the second stop's hit area reaches this far
    QCOMPARE(strip.selectedIndex(), 1);
    const int mx = qRound(Gradient_SliderHandle::xOfLocation(50.3));
    drag(&strip, QPoint(mx, 24), QPoint(0, 24));
    QCOMPARE(strip.activePart(), 1);
    QCOMPARE(strip.stops().at(1).midpoint, 0);
}

// A second click on the selected stop takes away the selection but not the stop. The value -1
// means none for the index, the part and the strip, and it is also what handleChanged sends.
void TestGradientSlider::clickOnSelectionClearsIt()
{
    Gradient_Slider slider(0);
    slider.colorStrip()->setStops(colorRamp({0, 50, 100}));
    QSignalSpy handles(&slider, &Gradient_Slider::handleChanged);
    click(slider.colorStrip(), QPoint(xOf(50), 5));
    QCOMPARE(slider.colorStrip()->selectedIndex(), 1);
    QCOMPARE(slider.activeStrip(), 0);
    // Drops the signals of the selecting click, so the count below covers the second click alone.
    handles.clear();
    click(slider.colorStrip(), QPoint(xOf(50), 5));
    QCOMPARE(slider.colorStrip()->selectedIndex(), -1);
    QCOMPARE(slider.colorStrip()->activePart(), -1);
    QCOMPARE(slider.activeStrip(), -1);
    QCOMPARE(handles.count(), 1);
    QCOMPARE(handles.at(0).at(0).toInt(), -1);
    QCOMPARE(slider.colorStrip()->stops().size(), 3);
}

// Two stops at 40 share one pixel, and the click takes the lower index. The twin is inserted as a
// handle because a QGradient holds one colour per position.
void TestGradientSlider::equalLocationsSelectLowerIndex()
{
    GradientPS_SliderHandle strip;
    strip.setStops(colorRamp({0, 40, 100}));
    vSliderHandle h = strip.stops();
    SliderHandle twin = h[1];
    twin.color = QColor(9, 9, 9);
    strip.setHandles(h);
    QCOMPARE(strip.insertStop(twin), 2); // after the stop already at 40
    click(&strip, QPoint(xOf(40), 5));
    QCOMPARE(strip.selectedIndex(), 1);
}

// Selecting a stop in one strip clears the selection in the other. The opacity stop at 0 is
// opaque, so it is hit at y 20.
void TestGradientSlider::selectionMovesBetweenStrips()
{
    Gradient_Slider slider(0);
    slider.colorStrip()->setStops(colorRamp({0, 100}));
    QLinearGradient o;
    o.setColorAt(0, QColor(255, 255, 255, 255));
    o.setColorAt(1, QColor(255, 255, 255, 0));
    slider.opacityStrip()->setStops(o);
    click(slider.colorStrip(), QPoint(xOf(100), 5));
    QCOMPARE(slider.activeStrip(), 0);
    click(slider.opacityStrip(), QPoint(xOf(0), 20));
    QCOMPARE(slider.activeStrip(), 1);
    QCOMPARE(slider.opacityStrip()->selectedIndex(), 0);
    QCOMPARE(slider.colorStrip()->selectedIndex(), -1);
}

// setSelectedValue moves the selected stop, so the click has to come first. Setting 100 ties with
// the last stop and acts like a drag onto the right neighbour: the selection follows from index 1
// to 2. For a stop, currentValue is the plain location, without the shift of 50 used for
// midpoints.
void TestGradientSlider::locationControlValues()
{
    Gradient_Slider slider(0);
    slider.colorStrip()->setStops(colorRamp({0, 50, 100}));
    click(slider.colorStrip(), QPoint(xOf(50), 5));
    slider.colorStrip()->setSelectedValue(70);
    QCOMPARE(slider.colorStrip()->stops().at(1).location, 70.0f);
    slider.colorStrip()->setSelectedValue(100); // onto the last stop: re-sorted after it
    QCOMPARE(locations(slider.colorStrip()), QList<float>({0, 100, 100}));
    QCOMPARE(slider.colorStrip()->selectedIndex(), 2);
    QCOMPARE(slider.currentValue(), 100);
}

void TestGradientSlider::presetKeepsMidpoints()
{
    Gradient_Slider slider(0);
    vSliderHandle color(2), opacity(2);
    // The braces fill location, midpoint and colour in that order.
    color[0] = {0.0f, 0, QColor(0, 0, 0)};
    color[1] = {100.0f, 25, QColor(255, 255, 255)};
    opacity[0] = {0.0f, 0, QColor(255, 255, 255, 255)};
    opacity[1] = {100.0f, 0, QColor(255, 255, 255, 255)};
    slider.setPreset({{"color", QVariant::fromValue(color)},
                      {"opacity", QVariant::fromValue(opacity)},
                      {"smoothNess", 40.0}});
    QCOMPARE(slider.colorStrip()->stops().at(1).midpoint, 25);
    QCOMPARE(slider.smoothness(), 40);
    QCOMPARE(slider.activeStrip(), -1);
    // The midpoint becomes a stop with the mean colour three quarters along.
    QCOMPARE(slider.colorGradient().stops().size(), 3);
    QCOMPARE(slider.colorGradient().stops().at(1).first, 0.75);
    // The mean of 0 and 255 is 127.5, rounded up to 128.
    QCOMPARE(slider.colorGradient().stops().at(1).second.red(), 128);
}

void TestGradientSlider::opacityGraphLine_data()
{
    QTest::addColumn<int>("stops");
    QTest::addColumn<bool>("line");
    QTest::newRow("one stop: a flat line across the graph") << 1 << true;
    QTest::newRow("no stops: the graph only") << 0 << false;
}

void TestGradientSlider::opacityGraphLine()
{
    QFETCH(int, stops);
    QFETCH(bool, line);
    GradientOpacity_SliderHandle strip;
    vSliderHandle h;
    if (stops == 1)
        h.append({50.0f, 0, QColor(255, 255, 255, 160)});
    strip.setHandles(h);
    const QImage image = strip.grab().toImage();
    const int y = qRound(GradientOpacity_SliderHandle::yOfAlpha(160));
    // Far from the stop's own circle, at both ends of the graph.
    for (int x : {20, 100, 400}) {
        // The sample is one pixel wide and four high around the height for alpha 160, so a line
        // drawn one pixel off still counts. The stop is at x 215, at least 115 pixels from the
        // sampled columns.
        const int hits = TestSupport::pixelsNear(image, QRect(x, y - 2, 1, 4), QColor(102, 102, 102), 20);
        QVERIFY2((hits > 0) == line, qPrintable(QString("x %1: %2").arg(x).arg(hits)));
    }
}

void TestGradientSlider::barShowsRamp_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::newRow("both ramps: black to white, opaque") << 0 << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("colour only ignores the opacity ramp") << 1 << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("opacity only is dark grey") << 2 << QColor(128, 128, 128) << QColor(128, 128, 128);
}

void TestGradientSlider::barShowsRamp()
{
    QFETCH(int, mode);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    Gradient_Slider slider(mode);
    QLinearGradient color;
    color.setColorAt(0, Qt::black);
    color.setColorAt(1, Qt::white);
    QLinearGradient opacity;
    // In mode 1 the left end is fully transparent, so black there proves that the opacity ramp was
    // left out.
    opacity.setColorAt(0, QColor(255, 255, 255, mode == 1 ? 0 : 255));
    opacity.setColorAt(1, QColor(255, 255, 255, 255));
    slider.setGradients(color, opacity);
    const QImage image = slider.grab().toImage();
    const QRect bar = slider.barRect();
    // The width equals the 414 pixels used to turn x into percent, so bar and strips share one
    // scale.
    QCOMPARE(bar.size(), QSize(414, 20));
    const int y = bar.center().y();
    // The sample is 3 x 8 = 24 pixels, so each of them has to match. It starts two pixels in from
    // the edge, where the ramp has moved by less than 3 levels, well within the tolerance of 12.
    QVERIFY2(TestSupport::pixelsNear(image, QRect(bar.left() + 2, y - 4, 3, 8), left, 12) == 24,
             qPrintable(QColor(image.pixel(bar.left() + 3, y)).name()));
    QVERIFY2(TestSupport::pixelsNear(image, QRect(bar.right() - 4, y - 4, 3, 8), right, 12) == 24,
             qPrintable(QColor(image.pixel(bar.right() - 3, y)).name()));
}

// The tests create and grab widgets, which needs a full application object and not just the core
// one.
QTEST_MAIN(TestGradientSlider)
#include "tst_gradientslider.moc"
