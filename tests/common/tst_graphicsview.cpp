/*
 * Exercises zooming, panning, fast mode, auto-scrolling, drop hints and event hooks of
 * GraphicsView, plus the off-screen buffer of GraphicsScene, by sending Qt events and reading back
 * scroll bars, signals and recorded calls. Most tests show a ViewFixture, call setZoomRange() and
 * then setZoom(); the order matters, since a view without a range stays at zoom 0. Hooks and
 * PressItem record what reaches the view, the scene and an item, so a test can tell where an event
 * stopped. Expected numbers rest on the size of the frameless fixture and on the pixel ratio that
 * main() sets before the application object exists.
 */
#include <QtTest>

#include "common/graphics/AutoScroller.h"
#include "common/graphics/DropHintLabel.h"
#include "common/graphics/GraphicsEvent.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"

namespace {

// Counts every hook call; optionally consumes scene mouse presses.
struct Hooks : GraphicsEvent {
    // Names in order of arrival. Tests search the list or look at its first entry, and clear it
    // when earlier calls must not count.
    QStringList calls;
    bool consumePress = false;
    void onViewKeyEvent(QKeyEvent*) override { calls << "viewKey"; }
    // A mouse event that belongs to a pan gets its own name, so a test can tell a drag that moves
    // the view from an ordinary click.
    void onViewMouseEvent(QMouseEvent*, bool panning) override { calls << (panning ? "viewMousePan" : "viewMouse"); }
    void onViewEnterEvent(QEvent*) override { calls << "enter"; }
    void onViewLeaveEvent(QEvent*) override { calls << "leave"; }
    void onViewZoomChanged(double) override { calls << "zoom"; }
    void onViewVisualRectChanged(const QRectF&) override { calls << "visualRect"; }
    void onSceneKeyEvent(QKeyEvent*) override { calls << "sceneKey"; }
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override
    {
        calls << "sceneMouse";
        // Only the press is accepted here; moves and releases are merely recorded. Accepting it is
        // what keeps the press from the items of the scene, as sceneHookConsumesPress() checks.
        if (consumePress && event->type() == QEvent::GraphicsSceneMousePress)
            event->accept();
    }
};

// An item that records the presses it gets.
class PressItem : public QGraphicsRectItem {
public:
    // Covers the whole 400 x 400 scene of sceneHookConsumesPress(), so the click at (200, 200) is
    // bound to hit it.
    PressItem()
        : QGraphicsRectItem(0, 0, 400, 400)
    {
    }
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++presses;
        // An accepted press makes the item the mouse grabber, so the release of the same click is
        // delivered to it too.
        event->accept();
    }
};

// One step of a drag: no button changes during a move, hence NoButton, but the left button is
// reported as held down. Without that held button the move would not look like part of a drag.
void sendMove(QWidget* viewport, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// Sends one wheel event to the middle of the viewport. The angle is in eighths of a degree, so 120
// is one notch of a common mouse wheel; the pixel delta stays null, which leaves the angle as the
// only source of movement.
void sendWheel(GraphicsView* view, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    const QPoint pos = view->viewport()->rect().center();
    QWheelEvent event(pos, view->viewport()->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
}

// A window with one view in it. The window is the parent and deletes the view, so the raw pointer
// is valid as long as the fixture lives and must not be deleted by a test.
struct ViewFixture {
    QWidget window;
    GraphicsView* view;
    explicit ViewFixture(QSize size = QSize(800, 600))
    {
        view = new GraphicsView(&window);
        // A frame would take pixels from the viewport, and several checks count on the full size,
        // such as the visual rectangle of exactly 800 x 600 at zoom 1.
        view->setFrameShape(QFrame::NoFrame);
        view->resize(size);
        window.resize(size);
        // Five times the default view in each direction, so at zoom 1 there is room to scroll both
        // ways once a test has centred the view on (2000, 1500).
        view->setSceneRect(0, 0, 4000, 3000);
    }
    // Tests that depend on real geometry or input call this first and stop if the window is not
    // exposed in time. Showing also resizes the view, which can leave it in fast mode.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

} // namespace

class TestGraphicsView : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, even after a failed check, so
    // the value true set by fitZoom() cannot leak into the next test through the shared store.
    void cleanup() { CoConfigStore::setValue("Common/ActualPixelScale", false); }

    // Until a zoom range has been set, a request changes nothing and emits nothing; the zoom stays
    // at its initial 0.
    void newViewIgnoresZoom()
    {
        GraphicsView view;
        QSignalSpy spy(&view, &GraphicsView::zoomChanged);
        view.setZoom(2.0);
        QCOMPARE(view.zoom(), 0.0);
        QCOMPARE(spy.count(), 0);
    }

    void zoomClamping_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("request");
        QTest::addColumn<double>("expected");
        QTest::newRow("above") << 0.01 << 4.0 << 10.0 << 4.0;
        QTest::newRow("below") << 0.01 << 4.0 << 0.001 << 0.01;
        QTest::newRow("inside") << 0.01 << 4.0 << 1.5 << 1.5;
        // With the limits the wrong way round the minimum wins: 1.5 is first cut to the maximum 1,
        // then raised to the minimum 2.
        QTest::newRow("crossed limits") << 2.0 << 1.0 << 1.5 << 2.0;
        // NaN compares false with everything, so it needs a defined result; it ends at the minimum
        // and never reaches the transform.
        QTest::newRow("nan") << 0.5 << 4.0 << qQNaN() << 0.5;
    }
    void zoomClamping()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, request);
        QFETCH(double, expected);
        GraphicsView view;
        view.setZoomRange(minimum, maximum);
        QSignalSpy spy(&view, &GraphicsView::zoomChanged);
        view.setZoom(request);
        QCOMPARE(view.zoom(), expected);
        // The second, equal request must not emit again. The comparison is made with the clamped
        // value: asking for 10 twice gives 4 both times and one signal.
        view.setZoom(request);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(view.transform(), QTransform::fromScale(expected, expected));
    }

    void wheelZoom_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<double>("expected");
        QTest::newRow("notch forward") << QPoint(0, 120) << 1.3;
        QTest::newRow("notch backward") << QPoint(0, -120) << 0.7;
        // The step is not proportional to the angle. From zoom 1, one and two notches both add
        // 0.3, four notches add 0.4, and a small touchpad movement of 30 adds 0.1.
        QTest::newRow("two notches") << QPoint(0, 240) << 1.3;
        QTest::newRow("four notches") << QPoint(0, 480) << 1.4;
        QTest::newRow("touchpad") << QPoint(0, 30) << 1.1;
        QTest::newRow("touchpad backward") << QPoint(0, -30) << 0.9;
        // A horizontal part next to the vertical one brings the small step of 0.1, although the
        // vertical angle is that of a full notch.
        QTest::newRow("with horizontal part") << QPoint(10, 120) << 1.1;
        QTest::newRow("no vertical part") << QPoint(120, 0) << 1.0;
    }
    void wheelZoom()
    {
        QFETCH(QPoint, delta);
        QFETCH(double, expected);
        ViewFixture f;
        QVERIFY(f.show());
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(1);
        // Remembered because a Ctrl wheel event without a vertical part must be swallowed whole:
        // neither a zoom step nor a scroll.
        const int before = f.view->verticalScrollBar()->value();
        sendWheel(f.view, delta, Qt::ControlModifier);
        // Steps such as 0.1 and 0.3 have no exact binary form, so the result is compared with a
        // tolerance.
        QVERIFY(qAbs(f.view->zoom() - expected) < 1e-9);
        if (delta.y() == 0) // not even scrolling
            QCOMPARE(f.view->verticalScrollBar()->value(), before);
    }

    void wheelWithoutModifierScrolls()
    {
        ViewFixture f;
        QVERIFY(f.show());
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(1);
        f.view->centerOn(2000, 1500);
        const int before = f.view->verticalScrollBar()->value();
        // Turning the wheel backward moves down the scene, so the value of the vertical scroll bar
        // rises while the zoom stays at 1.
        sendWheel(f.view, QPoint(0, -120), Qt::NoModifier);
        QCOMPARE(f.view->zoom(), 1.0);
        QVERIFY(f.view->verticalScrollBar()->value() > before);
    }

    // The scene point under the cursor has to stay there while the zoom doubles. Scroll bars hold
    // whole numbers, so a shift of less than one scene unit, or two pixels at zoom 2, is accepted.
    void zoomUnderMouseKeepsPoint()
    {
        ViewFixture f;
        QVERIFY(f.show());
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(1);
        f.view->centerOn(2000, 1500);
        const QPoint p(200, 150);
        QCursor::setPos(f.view->viewport()->mapToGlobal(p));
        // Some platforms ignore setPos(), and rounding at a fractional scale can miss the point.
        // The test is skipped then, as the zoom would be anchored elsewhere.
        if (f.view->viewport()->mapFromGlobal(QCursor::pos()) != p)
            QSKIP("the platform does not move the cursor");
        const QPointF s = f.view->mapToScene(p);
        f.view->setZoomUnderMouse(2);
        QVERIFY(QLineF(f.view->mapToScene(p), s).length() < 1.0);
    }

    void fitZoom()
    {
        ViewFixture f;
        // Both ratios, 800 / 4000 and 600 / 3000, are 0.2, and the result is a little below that.
        // A picture smaller than the view stays at 1 unless the second argument allows enlarging;
        // then the shorter side decides, 600 / 100 = 6.
        QVERIFY(qAbs(f.view->fitZoom(QSizeF(4000, 3000), false) - 0.19) < 1e-9);
        QCOMPARE(f.view->fitZoom(QSizeF(100, 100), false), 1.0);
        QCOMPARE(f.view->fitZoom(QSizeF(100, 100), true), 6.0);
        // An empty size must not divide by zero; it counts as 1 x 1, which gives 600 / 1.
        QCOMPARE(f.view->fitZoom(QSizeF(0, 0), true), 600.0);
        QVERIFY(f.show());
        QCOMPARE(f.view->devicePixelRatioF(), 1.5);
        CoConfigStore::setValue("Common/ActualPixelScale", true);
        // With actual pixels on, one picture pixel covers one device pixel, so the cap of 1
        // becomes 1 / 1.5. The check polls, as the setting may reach the view with a delay.
        // Enlarging is not affected.
        QTRY_COMPARE(f.view->fitZoom(QSizeF(100, 100), false), 1.0 / 1.5);
        QCOMPARE(f.view->fitZoom(QSizeF(100, 100), true), 6.0);
    }

    // With pan mode off, holding Space lends the view its panning: open hand while the key is
    // down, closed hand during the drag, and no cursor of its own after the key is released.
    void spacePansWithoutPanMode()
    {
        ViewFixture f;
        QVERIFY(f.show());
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(1);
        f.view->centerOn(2000, 1500);
        f.view->setPanMode(false);
        QVERIFY(!f.view->viewport()->testAttribute(Qt::WA_SetCursor));
        Hooks hooks;
        f.view->setGraphicsEvent(&hooks);
        f.view->setFocus();
        QTest::keyPress(f.view, Qt::Key_Space);
        QCOMPARE(f.view->viewport()->cursor().shape(), Qt::OpenHandCursor);
        const int h = f.view->horizontalScrollBar()->value();
        const int v = f.view->verticalScrollBar()->value();
        // Starting outside fast mode makes the count below exact: one signal when the press enters
        // it and one when the release leaves it.
        f.view->leaveFastMode(); // showing resized it already
        QSignalSpy fast(f.view, &GraphicsView::fastModeChanged);
        QTest::mousePress(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
        QVERIFY(f.view->isFastMode());
        QCOMPARE(f.view->viewport()->cursor().shape(), Qt::ClosedHandCursor);
        sendMove(f.view->viewport(), QPoint(340, 320));
        // The scene follows the mouse: 40 pixels to the right and 20 down lower the scroll bar
        // values by 40 and 20.
        QCOMPARE(f.view->horizontalScrollBar()->value(), h - 40);
        QCOMPARE(f.view->verticalScrollBar()->value(), v - 20);
        QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(340, 320));
        QVERIFY(!f.view->isFastMode());
        QCOMPARE(fast.count(), 2);
        QVERIFY(hooks.calls.contains("viewMousePan"));
        QVERIFY(hooks.calls.contains("viewKey"));
        QTest::keyRelease(f.view, Qt::Key_Space);
        QVERIFY(!f.view->viewport()->testAttribute(Qt::WA_SetCursor));
        // The hooks object is declared after the fixture and so destroyed before it; the view must
        // let go of the pointer first.
        f.view->setGraphicsEvent(nullptr);
    }

    void rightToLeftPan()
    {
        ViewFixture f;
        f.window.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(f.show());
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(1);
        f.view->centerOn(2000, 1500);
        const int h = f.view->horizontalScrollBar()->value();
        QTest::mousePress(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
        sendMove(f.view->viewport(), QPoint(330, 300));
        // In a right-to-left layout the horizontal scroll bar runs the other way, so the same drag
        // to the right raises its value instead of lowering it. Panning works here without Space
        // because pan mode is on by default.
        QCOMPARE(f.view->horizontalScrollBar()->value(), h + 30);
        QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(330, 300));
    }

    // A run of resizes enters fast mode once, however many steps it has, and leaves it by itself
    // some time after the last. The size signal, in contrast, comes with each step and carries the
    // new size before the old one.
    void resizeFastMode()
    {
        ViewFixture f;
        QVERIFY(f.show());
        f.view->leaveFastMode(); // showing resized it already
        QSignalSpy fast(f.view, &GraphicsView::fastModeChanged);
        QSignalSpy sizes(f.view, &GraphicsView::viewSizeChanged);
        f.view->resize(700, 500);
        QVERIFY(f.view->isFastMode());
        f.view->resize(650, 450);
        QTest::qWait(50);
        f.view->resize(600, 400);
        QVERIFY(f.view->isFastMode());
        QCOMPARE(fast.count(), 1);
        QCOMPARE(sizes.count(), 3);
        QCOMPARE(sizes.last().at(0).toSize(), QSize(600, 400));
        QCOMPARE(sizes.last().at(1).toSize(), QSize(650, 450));
        QTRY_COMPARE_WITH_TIMEOUT(fast.count(), 2, 10000);
        QCOMPARE(fast.last().at(0).toBool(), false);
        QVERIFY(!f.view->isFastMode());
    }

    void sceneHookConsumesPress()
    {
        ViewFixture f(QSize(400, 400));
        f.view->setSceneRect(0, 0, 400, 400);
        auto* item = new PressItem;
        f.view->scene()->addItem(item);
        QVERIFY(f.show());
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(1);
        // In pan mode a left press would drag the view, so it is switched off to let clicks
        // through to the item.
        f.view->setPanMode(false);
        Hooks hooks;
        f.view->setGraphicsEvent(&hooks);
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QCOMPARE(item->presses, 1);
        hooks.consumePress = true;
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QCOMPARE(item->presses, 1);
        QVERIFY(hooks.calls.contains("sceneMouse"));
        QVERIFY(hooks.calls.contains("viewMouse"));
        f.view->setGraphicsEvent(nullptr);
        // The flag that consumes presses is still set, so the item's second press shows that the
        // detached hooks are no longer asked.
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QCOMPARE(item->presses, 2);
    }

    void zoomAndVisualRectHooks()
    {
        ViewFixture f;
        QVERIFY(f.show());
        Hooks hooks;
        f.view->setGraphicsEvent(&hooks);
        QSignalSpy rects(f.view, &GraphicsView::visualRectChanged);
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(0.1);
        // The visual rectangle is reported before the zoom, so a hook that reacts to the zoom has
        // already been told the new area.
        QCOMPARE(hooks.calls.first(), QString("visualRect"));
        QVERIFY(hooks.calls.contains("zoom"));
        // At 0.1 the whole 4000 x 3000 scene fits in 800 x 600.
        QVERIFY(f.view->isSceneFullyVisible());
        // The rectangle is clipped to the scene: the viewport would cover 8000 x 6000 at this
        // zoom, but no more than 4000 x 3000 is reported.
        QCOMPARE(f.view->visualRect(), f.view->sceneRect());
        f.view->setZoom(1);
        QVERIFY(!f.view->isSceneFullyVisible());
        QCOMPARE(f.view->visualRect().size(), QSizeF(800, 600));
        QVERIFY(rects.count() >= 2);
        f.view->setVisualRect(QRectF(0, 0, 800, 600));
        QTRY_COMPARE(f.view->visualRect(), QRectF(0, 0, 800, 600));
        f.view->setSceneRectWithMargin(QRectF(0, 0, 100, 100));
        QCOMPARE(f.view->sceneRect(), QRectF(-20, -20, 140, 140));

        // Enter, leave and keys reach the hooks too; keys also pass through the scene.
        hooks.calls.clear();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(f.view, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.view, &leave);
        f.view->setFocus();
        QTest::keyClick(f.view, Qt::Key_A);
        QVERIFY(hooks.calls.contains("enter"));
        QVERIFY(hooks.calls.contains("leave"));
        QVERIFY(hooks.calls.contains("viewKey"));
        QVERIFY(hooks.calls.contains("sceneKey"));
        f.view->setGraphicsEvent(nullptr);
    }

    void dropHint()
    {
        ViewFixture f;
        QVERIFY(f.show());
        f.view->showDropHint();
        f.view->setDropHintText(QString());
        // Neither showing the hint nor giving it an empty text creates a label; it is made when
        // there is text to show.
        QVERIFY(!f.view->dropHintLabel());
        f.view->setDropHintText("Drop a <a href=\"open\">picture</a>");
        QPointer<DropHintLabel> label = f.view->dropHintLabel();
        QVERIFY(label);
        QCOMPARE(label->objectName(), QString("dropHintLabel"));
        QVERIFY(label->text().startsWith("<style>a { color: #00ccff; }</style>Drop a"));
        QCOMPARE(label->pos(), QPoint((800 - label->width()) / 2, (600 - label->height()) / 2));
        // The colour goes into the style block put in front of the text, and (1, 2, 3) is written
        // as #010203.
        label->setAnchorColor(QColor(1, 2, 3));
        label->setHintText("x");
        QCOMPARE(label->text(), QString("<style>a { color: #010203; }</style>x"));
        QSignalSpy links(f.view, &GraphicsView::dropHintLinkActivated);
        emit label->linkActivated("open");
        QCOMPARE(links.count(), 1);
        f.view->hideDropHint();
        QVERIFY(!label->isVisible());
        f.view->setDropHintText(QString());
        QVERIFY(!f.view->dropHintLabel());
        // The view forgets the label at once, but the object may be deleted only when events are
        // next processed, so its QPointer is polled until it clears.
        QTRY_VERIFY(!label);
        f.view->setDropHintText("again");
        QVERIFY(f.view->dropHintLabel());
    }

    void autoScroll()
    {
        ViewFixture f;
        QVERIFY(f.show());
        f.view->setZoomRange(0.01, 4);
        f.view->setZoom(1);
        f.view->centerOn(2000, 1500);
        const QPoint nearTop(400, 5);
        // The real cursor is put on the spot that is later passed as a scene point, so both agree
        // whichever of them is read while scrolling goes on.
        QCursor::setPos(f.view->viewport()->mapToGlobal(nearTop));
        if (f.view->viewport()->mapFromGlobal(QCursor::pos()) != nearTop)
            QSKIP("the platform does not move the cursor");
        QVERIFY(!f.view->autoScroller()->isInScrollMargin(QPoint(400, 300)));
        f.view->autoScrollIfNeeded(f.view->mapToScene(QPoint(400, 300)));
        QVERIFY(!f.view->autoScroller()->isActive());
        const int before = f.view->verticalScrollBar()->value();
        f.view->autoScrollIfNeeded(f.view->mapToScene(nearTop));
        QVERIFY(f.view->autoScroller()->isActive());
        QTRY_VERIFY(f.view->verticalScrollBar()->value() < before - 2);
        f.view->stopAutoScroll();
        QVERIFY(!f.view->autoScroller()->isActive());
    }

    // The buffer only grows until it is released, each side on its own: after 100 x 50, a request
    // for 50 x 80 gives 100 x 80. Callers may therefore get an image larger than they asked for.
    void offScreenBufferGrows()
    {
        GraphicsScene scene;
        QImage& first = scene.offScreenBuffer(QSize(100, 50));
        QCOMPARE(first.size(), QSize(100, 50));
        QCOMPARE(first.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(scene.offScreenBuffer(QSize(10, 10)).size(), QSize(100, 50));
        QCOMPARE(scene.offScreenBuffer(QSize(50, 80)).size(), QSize(100, 80));
        scene.releaseOffScreenBuffer();
        QVERIFY(scene.offScreenBuffer(QSize(0, 0)).isNull());
    }
};

// Run at a device pixel ratio of 1.5, as on a display scaled to 150 %.
int main(int argc, char** argv)
{
    // Qt reads this variable while the application object is set up, so it has to be in place
    // before that. QTEST_MAIN would leave no room for it.
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    TestGraphicsView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_graphicsview.moc"
