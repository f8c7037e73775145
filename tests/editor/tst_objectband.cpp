#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectEventHandler.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/RotatedPixmap.h"
#include "editor/objects/band/EditorObjectAlignGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBand.h"
#include "editor/objects/band/EditorObjectRubberBandAnchorGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBandAngleItem.h"
#include "editor/objects/band/EditorObjectRubberBandHandleItem.h"
#include "editor/objects/band/EditorObjectRubberBandItemHandleItem.h"
#include "editor/objects/band/EditorObjectRubberBandSelectItem.h"
#include "editor/objects/band/EditorObjectSizeGuideItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QtMath>
#include <QtTest>

#include <cmath>

namespace {

// The rect is in the item's own coordinates and pos says where its origin lands, so the two must
// be read together. The fill is opaque red, a colour far from the cyan that the guide drawing
// tests count.
EditorObjectShapeItem* shape(const QString& type, const QPointF& pos, const QRectF& rect)
{
    auto* item = new EditorObjectShapeItem(type);
    item->setRefSize(QSizeF(1000, 1000));
    item->setRect(rect);
    item->setPos(pos);
    item->setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
    return item;
}

// Centres the rect on the item's origin, so pos is the middle of the square: square(200, 150, 100)
// covers x 150 to 250 and y 100 to 200. The drag coordinates in the tests rely on this.
EditorObjectShapeItem* square(double x, double y, double side)
{
    return shape(QStringLiteral("rect-fill"), QPointF(x, y), QRectF(-side / 2, -side / 2, side, side));
}

// A page handler that takes every event offered to it and counts what it saw.
class Handler : public EditorObjectEventHandler {
public:
    // Claims a key only while nobody else has. The consumed flag decides which counter grows:
    // offered for events still free to take, told for those that were already used.
    bool handleKeyEvent(QKeyEvent*, bool consumed) override
    {
        (consumed ? told : offered)++;
        return !consumed;
    }
    // Counts like the key handler, then may ask for a wait cursor. The returned value ends up as
    // the result of the layer's mouseEvent when the band leaves the event alone.
    bool handleMouseEvent(QGraphicsSceneMouseEvent*, bool consumed) override
    {
        (consumed ? told : offered)++;
        // Logged before this call can make a request of its own, so a true here could only be left
        // over from an earlier event.
        requestedBefore << isCursorRequested();
        // Takes one list entry per mouse event, also for events it is merely told about. Once the
        // list is empty, wantCursor decides.
        const bool want = requests.isEmpty() ? wantCursor : requests.takeFirst();
        // An event already consumed never leads to a request, so the band's own cursor stays in
        // place over objects.
        if (!consumed && want)
            requestCursor(Qt::WaitCursor);
        return !consumed;
    }
    int offered = 0;
    int told = 0;
    bool wantCursor = false;
    // Per offered mouse event, whether to ask for the cursor (then wantCursor).
    QList<bool> requests;
    // Whether a request was pending when each mouse event came.
    QList<bool> requestedBefore;
};

// An object layer on a 1000 x 1000 canvas centred on the scene origin, active in select mode.
struct Rig {
    // Members are destroyed in reverse order, so the view goes before the scene it shows. Keep the
    // scene declared first.
    GraphicsScene scene;
    GraphicsView view{nullptr};
    EditorObjectControlItem* layer = nullptr;
    EditorObjectRubberBand* band = nullptr;
    // Builds a working editor surface at the given zoom. The zoom is set before the layer exists,
    // so the band meets its final scale from the start; the range has to include the factors 1, 2
    // and 4 that the tests use.
    explicit Rig(double zoom = 1.0)
    {
        view.setScene(&scene);
        view.resize(600, 600);
        scene.setSceneRect(-2000, -2000, 4000, 4000);
        view.setZoomRange(0.05, 32);
        view.setZoom(zoom);
        layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        // Puts the canvas edges at -500 and 500 and its centre at 0 on both axes. The snapping
        // tests use these three values as their targets.
        layer->setImageRect(QRectF(-500, -500, 1000, 1000));
        layer->activate();
        band = layer->rubberBand();
    }
    // Hands back the same pointer it was given, so creating an item and adding it fit in one
    // expression. The result has the base type; a test that needs shape-only calls keeps its own
    // pointer.
    EditorObjectItem* add(EditorObjectItem* item)
    {
        layer->addObject(item);
        return item;
    }
    // Calls the layer directly instead of going through the view, so no real pointer or window
    // focus is involved. Only the scene position is filled in; item and screen positions keep
    // their defaults. The result tells whether the event was taken.
    bool send(QEvent::Type type, const QPointF& p, Qt::KeyboardModifiers mods, Qt::MouseButton button,
              Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(p);
        event.setButton(button);
        event.setButtons(buttons);
        event.setModifiers(mods);
        return layer->mouseEvent(&event);
    }
    // The pressed button is passed both as the button that changed and as the set of buttons now
    // held.
    bool press(const QPointF& p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        return send(QEvent::GraphicsSceneMousePress, p, mods, button, button);
    }
    // A move has no changed button. The held buttons alone separate a drag from a hover, which is
    // why hover() passes none.
    bool move(const QPointF& p, Qt::KeyboardModifiers mods = {}, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        return send(QEvent::GraphicsSceneMouseMove, p, mods, Qt::NoButton, buttons);
    }
    bool hover(const QPointF& p) { return move(p, {}, Qt::NoButton); }
    // The button that is let go no longer counts as held, so the set of held buttons is empty.
    bool release(const QPointF& p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        return send(QEvent::GraphicsSceneMouseRelease, p, mods, button, Qt::NoButton);
    }
    // Sends two moves, the first to the midpoint: from (200, 150) to (240, 170) it passes through
    // (220, 160). A band that added up steps wrongly instead of measuring from the press would end
    // in the wrong place.
    void drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = {})
    {
        press(from, mods);
        move((from + to) / 2, mods);
        move(to, mods);
        release(to, mods);
    }
    // Builds a press unless told otherwise. For a modifier key, mods is the state before the key
    // changes, because QKeyEvent::modifiers() works out the state after it.
    bool key(int key, Qt::KeyboardModifiers mods = {}, QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent event(type, key, mods);
        return layer->keyEvent(&event);
    }
    // Band coordinates have their origin at the frame centre, and this mapping includes the band's
    // rotation and position. Handle positions must go through it before they can be pressed.
    QPointF frameToScene(const QPointF& p) const { return band->mapToScene(p); }
    // Reads the viewport's cursor, not the view's, since the viewport is the widget under the
    // pointer. A cursor made from an image reports Qt::BitmapCursor here.
    Qt::CursorShape cursor() const { return view.viewport()->cursor().shape(); }
};

// Compares each axis by absolute distance. That also works around zero, where a relative
// comparison would reject tiny rounding errors from rotations.
bool samePoint(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

} // namespace

// Test slots make their own Rig, so selection, timers and cursors don't leak from one to the next.
// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
class TestObjectBand : public QObject {
    Q_OBJECT
private slots:
    // Runs before the other slots. QSignalSpy needs the item pointer types registered to record
    // signal arguments, and theme images are looked up later on. If the resource bundle can't be
    // loaded, Qt Test skips the remaining tests instead of reporting many follow-on failures.
    void initTestCase()
    {
        qRegisterMetaType<EditorObjectItem*>();
        qRegisterMetaType<QList<EditorObjectItem*>>();
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    }

    // One 100 x 100 square at (200, 150), far from every snap reference.
    void dragTable_data()
    {
        // The from and to columns are scene points of the pointer, pos is the item's expected
        // centre after release, and size is signed: a negative side stands for a mirrored one.
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QSizeF>("size");

        // Modifiers travel through the table as plain ints, which need no registered type, and are
        // turned back into flags when the drag is sent.
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("body moves") << QPointF(200, 150) << QPointF(240, 170) << 0 << QPointF(240, 170)
                                    << QSizeF(100, 100);
        // The opposite edge stays put: from left 150 to the pointer at 280 the width is 130 and
        // the centre moves to 215.
        QTest::newRow("right edge") << QPointF(250, 150) << QPointF(280, 150) << 0 << QPointF(215, 150)
                                    << QSizeF(130, 100);
        QTest::newRow("left edge") << QPointF(150, 150) << QPointF(120, 150) << 0 << QPointF(185, 150)
                                   << QSizeF(130, 100);
        QTest::newRow("top edge") << QPointF(200, 100) << QPointF(200, 80) << 0 << QPointF(200, 140)
                                  << QSizeF(100, 120);
        QTest::newRow("bottom edge") << QPointF(200, 200) << QPointF(200, 230) << 0 << QPointF(200, 165)
                                     << QSizeF(100, 130);
        QTest::newRow("bottom-right corner") << QPointF(250, 200) << QPointF(270, 230) << 0
                                             << QPointF(210, 165) << QSizeF(120, 130);
        QTest::newRow("top-left corner") << QPointF(150, 100) << QPointF(130, 90) << 0 << QPointF(190, 145)
                                         << QSizeF(120, 110);
        // Both axes change at once. Left 150 to right 275 gives width 125 and centre 212.5; top 80
        // to bottom 200 gives height 120 and centre 140.
        QTest::newRow("top-right corner") << QPointF(250, 100) << QPointF(275, 80) << 0
                                          << QPointF(212.5, 140) << QSizeF(125, 120);
        QTest::newRow("bottom-left corner") << QPointF(150, 200) << QPointF(140, 215) << 0
                                            << QPointF(195, 157.5) << QSizeF(110, 115);
        // The pointer asks for 140 by 110. The larger growth wins and the other side follows, so
        // the square runs from the fixed corner (150, 100) to (290, 240), with its centre at (220,
        // 170).
        QTest::newRow("shift corner keeps the aspect") << QPointF(250, 200) << QPointF(290, 210) << shift
                                                       << QPointF(220, 170) << QSizeF(140, 140);
        // Only the width is dragged, to 140, and the height follows. As no horizontal edge was
        // grabbed, the extra height is split above and below, so y stays 150 while x moves to 220.
        QTest::newRow("shift edge keeps the aspect") << QPointF(250, 150) << QPointF(290, 150) << shift
                                                     << QPointF(220, 150) << QSizeF(140, 140);
        // The right edge moves 20 out and the left edge moves 20 the other way, so the width grows
        // by 40 and the centre stays.
        QTest::newRow("ctrl edge grows about the centre") << QPointF(250, 150) << QPointF(270, 150) << ctrl
                                                          << QPointF(200, 150) << QSizeF(140, 100);
        // From the centre the pointer is 90 away in x and 60 in y. The larger distance becomes
        // half the side, which gives 180 by 180.
        QTest::newRow("ctrl shift corner grows square about the centre")
            << QPointF(250, 200) << QPointF(290, 210) << (shift | ctrl) << QPointF(200, 150) << QSizeF(180, 180);
        // The fixed corner is (150, 100) and the pointer ends left of it and above it: 100 - 150 =
        // -50 and 40 - 100 = -60. The signs are kept, as they record the mirroring.
        QTest::newRow("corner past the opposite one mirrors") << QPointF(250, 200) << QPointF(100, 40) << 0
                                                             << QPointF(125, 70) << QSizeF(-50, -60);
    }

    void dragTable()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(int, mods);
        QFETCH(QPointF, pos);
        QFETCH(QSizeF, size);
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        // Created after the selection is made, so it counts only what the drag causes.
        QSignalSpy states(rig.layer, &EditorObjectControlItem::stateChanged);
        rig.drag(from, to, Qt::KeyboardModifiers(mods));
        QVERIFY(samePoint(item->pos(), pos));
        QCOMPARE(item->rect().size(), size);
        // The origin is the centre again, and the band follows the item.
        QVERIFY(samePoint(item->rect().center(), QPointF(0, 0)));
        QVERIFY(samePoint(rig.band->pos(), item->pos()));
        // A drag has two moves and a release but must report one change, so that a whole gesture
        // is one step.
        QCOMPARE(states.count(), 1);
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{item});
    }

    // The first move widens the item to 140 and the second brings it back to 100. What counts at
    // release is the net change against the state at the press, not whether something moved on the
    // way.
    void dragThatEndsWhereItBeganRecordsNothing()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        QSignalSpy states(rig.layer, &EditorObjectControlItem::stateChanged);
        rig.press(QPointF(250, 150));
        rig.move(QPointF(290, 150));
        rig.move(QPointF(250, 150));
        rig.release(QPointF(250, 150));
        QCOMPARE(states.count(), 0);
        QCOMPARE(item->rect().size(), QSizeF(100, 100));
    }

    // The second row grabs 2 units inside the corner (250, 200). After a move by 10 the corner
    // sits at the pointer, (258, 208), so the side is 258 - 150 = 108 and not 110: the grab offset
    // is not kept.
    void pressOnAnUnselectedItemActsAtOnce_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("body moves without a one-pixel wait") << QPointF(200, 150) << QSizeF(100, 100);
        QTest::newRow("corner resizes") << QPointF(248, 198) << QSizeF(108, 108);
    }

    void pressOnAnUnselectedItemActsAtOnce()
    {
        QFETCH(QPointF, from);
        QFETCH(QSizeF, size);
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        // Another item of another size is selected: the drag must take the pressed item's rect.
        EditorObjectItem* other = rig.add(shape(QStringLiteral("rect-fill"), QPointF(-300, -300), QRectF(-20, -30, 40, 60)));
        rig.layer->selectItem(other, true);
        rig.press(from);
        // The press alone has already replaced the selection, before a move arrives. The same
        // gesture then goes on to drag the newly selected item.
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{item});
        rig.move(from + QPointF(10, 10));
        rig.release(from + QPointF(10, 10));
        QCOMPARE(item->rect().size(), size);
        // Only the body row keeps the size at 100, so only that row moves as a whole. In the
        // corner row the centre shifts to (204, 154) because the opposite corner stays fixed.
        if (size == QSizeF(100, 100))
            QVERIFY(samePoint(item->pos(), QPointF(210, 160)));
    }

    // Angles run clockwise from straight up around the centre (200, 150). The angle column is the
    // stored value from 0 to 359, the label column what the readout shows: 269 is shown as it is,
    // while 270 is shown as -90.
    void rotateHandleTurnsInWholeDegrees_data()
    {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("label");
        QTest::newRow("straight right is 90") << QPointF(300, 150) << 90 << 90;
        QTest::newRow("straight below is 180") << QPointF(200, 250) << 180 << 180;
        QTest::newRow("straight above is 0") << QPointF(200, 20) << 0 << 0;
        QTest::newRow("straight left reads -90") << QPointF(100, 150) << 270 << -90;
        // One degree below straight left: cos moves the point left and sin moves it down, since y
        // grows downwards. Together with the row before, it pins the exact place where the label
        // changes sign.
        QTest::newRow("a degree short of left reads 269") << QPointF(200 - 100 * std::cos(M_PI / 180), 150 + 100 * std::sin(M_PI / 180)) << 269 << 269;
    }

    void rotateHandleTurnsInWholeDegrees()
    {
        QFETCH(QPointF, to);
        QFETCH(int, angle);
        QFETCH(int, label);
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        // The rotate handle sits r + 14 screen pixels above the middle of the top edge.
        const QPointF handle = rig.frameToScene(QPointF(0, -50 - (rig.band->handleRadiusPixels() + 14)));
        // Records the angle sent out during the turn. The check below shows that it carries the
        // stored form, such as 270, and not the label's -90.
        QSignalSpy angles(rig.layer, &EditorObjectControlItem::angleChanged);
        QVERIFY(rig.press(handle));
        QCOMPARE(rig.band->hitCode(), int(EditorObjectRubberBand::HitRotate));
        // The readout belongs to the gesture: it appears with the press on the rotate handle and
        // is gone after the release.
        QVERIFY(rig.band->angleItem()->isVisible());
        rig.move(to);
        // The band turns while the pointer moves, so it is checked before the release, and the
        // item's own rotation afterwards. Rounding removes floating-point noise only.
        QCOMPARE(qRound(rig.band->rotation()), angle);
        QCOMPARE(rig.band->angleItem()->angle(), label);
        QCOMPARE(angles.last().first().toReal(), qreal(angle));
        rig.release(to);
        QCOMPARE(qRound(item->rotation()), angle);
        QVERIFY(!rig.band->angleItem()->isVisible());
    }

    // Points on the frame are exact corner and edge positions. The rotate and delete points lie 20
    // units outside the frame, while the handle centres lie r + 14 away; 20 is within r of that
    // for a radius of 3 or more.
    void cursorsFollowTheHandles_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("shape");
        QTest::newRow("body") << QPointF(200, 150) << int(Qt::OpenHandCursor);
        QTest::newRow("top-left") << QPointF(150, 100) << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom-right") << QPointF(250, 200) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right") << QPointF(250, 100) << int(Qt::SizeBDiagCursor);
        QTest::newRow("bottom-left") << QPointF(150, 200) << int(Qt::SizeBDiagCursor);
        QTest::newRow("top") << QPointF(200, 100) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << QPointF(200, 200) << int(Qt::SizeVerCursor);
        QTest::newRow("left") << QPointF(150, 150) << int(Qt::SizeHorCursor);
        QTest::newRow("right") << QPointF(250, 150) << int(Qt::SizeHorCursor);
        QTest::newRow("rotate handle") << QPointF(200, 80) << int(Qt::CrossCursor);
        QTest::newRow("delete handle") << QPointF(270, 100) << int(Qt::PointingHandCursor);
        QTest::newRow("empty canvas") << QPointF(-300, -300) << int(Qt::ArrowCursor);
    }

    void cursorsFollowTheHandles()
    {
        QFETCH(QPointF, at);
        QFETCH(int, shape);
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        // Starts from a cursor that no row expects. Without it the empty canvas row would pass on
        // a viewport that was never touched, as an arrow is the default.
        rig.view.viewport()->setCursor(Qt::IBeamCursor);
        rig.hover(at);
        // The band may show an image in place of a system cursor. Qt then reports only
        // Qt::BitmapCursor as the shape, so the pixels are compared to tell one such cursor from
        // another.
        if (rig.band->hasCustomCursor(shape)) {
            QCOMPARE(rig.cursor(), Qt::BitmapCursor);
            QCOMPARE(rig.view.viewport()->cursor().pixmap().toImage(),
                     rig.band->customCursor(shape).pixmap().toImage());
        } else {
            QCOMPARE(int(rig.cursor()), shape);
        }
    }

    // The resize cursor has to follow the item's angle. One theme image serves both directions:
    // the vertical cursor is turned by the item's 30 degrees, the horizontal one by a further 90,
    // which makes 120.
    void turnedItemTurnsItsResizeCursors()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        // Turned before it is selected, so the band has to pick up the angle at selection time.
        item->setRotationDegrees(30);
        rig.layer->selectItem(item, true);
        QCOMPARE(rig.band->cursorRotation(), 30);
        QPixmap image(themeImagePath(QStringLiteral("cursor_resize.png")));
        QVERIFY(!image.isNull());
        QCOMPARE(rig.band->customCursor(Qt::SizeVerCursor).pixmap().toImage(), rotatedPixmap(image, 30).toImage());
        QCOMPARE(rig.band->customCursor(Qt::SizeHorCursor).pixmap().toImage(), rotatedPixmap(image, 120).toImage());
        // Hovering the turned right edge shows the turned cursor.
        const QPointF right = item->mapToScene(QPointF(50, 0));
        rig.hover(right);
        QCOMPARE(rig.view.viewport()->cursor().pixmap().toImage(), rotatedPixmap(image, 120).toImage());
    }

    // A mirrored rect keeps its hit codes but not its corners' places on screen. Code 10 is the
    // rect's bottom-right corner, and the cursor must match where that corner really lies.
    void mirroredFrameSwapsTheDiagonalCursors()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        QCOMPARE(rig.band->cursorShapeFor(10, false), int(Qt::SizeFDiagCursor));
        // The width is negative, so the rect's right side is at x -50 and its bottom-right corner
        // shows at the lower left. The item stays selected: the band must read the current rect,
        // not one stored at selection.
        item->setRect(QRectF(50, -50, -100, 100));
        QCOMPARE(rig.band->cursorShapeFor(10, false), int(Qt::SizeBDiagCursor));
        QCOMPARE(rig.band->cursorShapeFor(6, true), int(Qt::SizeFDiagCursor));
        // Mirrored on both axes, the corner moves to (-50, -50), the upper left. That diagonal
        // leans the same way as the unmirrored one, so two flips cancel.
        item->setRect(QRectF(50, 50, -100, -100));
        QCOMPARE(rig.band->cursorShapeFor(10, false), int(Qt::SizeFDiagCursor));
        QCOMPARE(rig.band->cursorShapeFor(16, false), int(Qt::OpenHandCursor));
        // The second argument tells the pressed state from the hovering one: the same body code 16
        // gives an open hand without it and a closed hand with it.
        QCOMPARE(rig.band->cursorShapeFor(16, true), int(Qt::ClosedHandCursor));
        QCOMPARE(rig.band->cursorShapeFor(128, true), int(Qt::SizeAllCursor));
    }

    // The view magnifies by 4, so anything meant to keep its size on screen has to shrink in scene
    // units. Distances from the frame are divided in the same way: r + 14 pixels become (r + 14) /
    // 4 units.
    void handlesKeepTheirScreenSizeAtZoomFour()
    {
        Rig rig(4.0);
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        const int r = rig.band->handleRadiusPixels();
        QVERIFY(r > 0);
        // The handle's scale is the inverse of the zoom, 1 / 4, so the two cancel on screen.
        QCOMPARE(rig.band->rotateHandle()->scale(), 0.25);
        QCOMPARE(rig.band->deleteHandle()->scale(), 0.25);
        QVERIFY(samePoint(rig.band->rotateHandle()->pos(), QPointF(0, -50 - (r + 14) / 4.0)));
        QVERIFY(samePoint(rig.band->deleteHandle()->pos(), QPointF(50 + (r + 14) / 4.0, -50)));
        // These items hold the zoom factor itself and not its inverse, as the guides below also
        // do. Mixing up the two conventions would give a factor of 16 here.
        QCOMPARE(rig.band->itemHandle(0)->zoom(), 4.0);
        QCOMPARE(rig.band->itemHandle(1)->zoom(), 4.0);
        QCOMPARE(rig.band->sizeGuideItem()->scale(), 4.0);
        QCOMPARE(rig.band->alignGuideItem()->scale(), 4.0);
        // Frame handles are hit within r screen pixels: r/4 units at this zoom.
        QCOMPARE(rig.band->frameHandleAt(item, QPointF(50 - (r - 0.5) / 4.0, 0)), 2);
        // Half a pixel beyond the radius the edge no longer catches the point, and it falls
        // through to the body, code 16. The pair of checks fixes the limit to within one pixel.
        QCOMPARE(rig.band->frameHandleAt(item, QPointF(50 - (r + 0.5) / 4.0, 0)), 16);
    }

    // A line is held by its two end points, so a frame and a rotate handle have no use. The rect's
    // top-left is the start and its bottom-right the end, and the delete handle sits beside
    // whichever lies further right.
    void lineShowsNoFrameNorRotateHandle()
    {
        Rig rig;
        EditorObjectItem* line =
            rig.add(shape(QStringLiteral("line"), QPointF(200, 150), QRectF(-50, -20, 100, 40)));
        QVERIFY(line->isLine());
        rig.layer->selectItem(line, true);
        QVERIFY(rig.band->isVisible());
        QVERIFY(!rig.band->rotateHandle()->isVisible());
        const int r = rig.band->handleRadiusPixels();
        QVERIFY(samePoint(rig.band->deleteHandle()->pos(), QPointF(50 + r + 14, 20)));
        // The end points answer with corner codes: 5 for the start at the rect's top-left and 10
        // for the end at its bottom-right.
        QCOMPARE(rig.band->frameHandleAt(line, QPointF(-50, -20)), 5);
        QCOMPARE(rig.band->frameHandleAt(line, QPointF(50, 20)), 10);
        // Mirrored: the end point lying further right is the start point.
        line->setRect(QRectF(60, -20, -120, 40));
        // With a rect from x 60 to -60 the start (60, -20) is the rightmost point, so the delete
        // handle takes its y of -20 and not the end's 20.
        QVERIFY(samePoint(rig.band->deleteHandle()->pos(), QPointF(60 + r + 14, -20)));
    }

    // Shift keeps the line's length and rounds its direction to a multiple of 15 degrees about the
    // fixed end. From 20 degrees, 15 is nearer than 30.
    void shiftTurnsALineEndInFifteenDegreeSteps()
    {
        Rig rig;
        EditorObjectItem* line = rig.add(shape(QStringLiteral("line"), QPointF(200, 150), QRectF(-50, 0, 100, 0.0)));
        rig.layer->selectItem(line, true);
        // Taken in scene coordinates before the drag, because the item's origin and rect change
        // when the line is reshaped.
        const QPointF start = line->mapToScene(QPointF(-50, 0));
        rig.press(line->mapToScene(QPointF(50, 0)), Qt::ShiftModifier);
        QCOMPARE(rig.band->hitCode(), 10);
        // 100 units at 20 degrees from the start point turns to 15 degrees.
        const QPointF to = start + QPointF(100 * std::cos(qDegreesToRadians(20.0)), 100 * std::sin(qDegreesToRadians(20.0)));
        rig.move(to, Qt::ShiftModifier);
        rig.release(to, Qt::ShiftModifier);
        // Both ends are read back through mapToScene. The test thereby checks where the line lies,
        // however the result is split between position, rotation and rect.
        const QPointF a = line->mapToScene(line->rect().topLeft());
        const QPointF b = line->mapToScene(line->rect().bottomRight());
        QVERIFY(samePoint(a, start, 1e-6));
        QVERIFY(samePoint(b - a, QPointF(100 * std::cos(qDegreesToRadians(15.0)), 100 * std::sin(qDegreesToRadians(15.0))), 1e-6));
    }

    // The distance at which a bend collapses back onto the line is measured in screen pixels. The
    // same 2 units are 2 pixels at zoom 1 and snap, but 4 pixels at zoom 2 and do not.
    void itemHandleShowsWhereTheItemPutThePoint_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("snapsBack");
        QTest::newRow("2 units off the line snaps back") << 1.0 << 2.0 << true;
        QTest::newRow("20 units off bends the line") << 1.0 << 20.0 << false;
        QTest::newRow("2 units at zoom 2 are 4 pixels") << 2.0 << 2.0 << false;
    }

    // The item may put a dragged point somewhere other than under the pointer. The handle has to
    // follow the item's answer, otherwise it would float beside the bend it stands for.
    void itemHandleShowsWhereTheItemPutThePoint()
    {
        QFETCH(double, zoom);
        QFETCH(double, offset);
        QFETCH(bool, snapsBack);
        Rig rig(zoom);
        auto* line = shape(QStringLiteral("line"), QPointF(200, 150), QRectF(-50, 0, 100, 0));
        // Two segments have one point between them, so one item handle is shown and the second
        // stays hidden, as the last check confirms. The count is set before the item is selected.
        line->setLineSegmentCount(2);
        rig.add(line);
        rig.layer->selectItem(line, true);
        EditorObjectRubberBandItemHandleItem* handle = rig.band->itemHandle(0);
        QVERIFY(handle->isVisible());
        QCOMPARE(handle->item(), line);
        const QPointF start = line->handlePos(0);
        QVERIFY(samePoint(handle->pos(), start));
        QVERIFY(rig.press(start));
        QCOMPARE(rig.band->hitCode(), int(EditorObjectRubberBand::HitItemHandle0));
        QCOMPARE(rig.cursor(), Qt::SizeAllCursor);
        const QPointF to = start + QPointF(10, offset);
        QVERIFY(rig.move(to));
        QVERIFY(samePoint(handle->pos(), line->handlePos(0)));
        // On a snap only the distance from the line is dropped. The point still follows the
        // pointer along it, so x is start + 10 while y returns to the line's own y.
        QVERIFY(samePoint(line->handlePos(0), snapsBack ? QPointF(to.x(), start.y()) : to, 1e-6));
        rig.release(to);
        QVERIFY(!rig.band->itemHandle(1)->isVisible());
    }

    // Shift and Ctrl differ only on an item that is already selected: Shift keeps it, Ctrl takes
    // it out. An empty selection string means that nothing is left selected.
    void modifierPressesChangeTheSelection_data()
    {
        QTest::addColumn<int>("mods");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("selection");
        // a at (-200, 100) is selected, b at (200, 100) is not.
        QTest::newRow("ctrl on a selected item removes it") << int(Qt::ControlModifier) << QPointF(-200, 100)
                                                            << QString();
        QTest::newRow("shift on a selected item keeps it") << int(Qt::ShiftModifier) << QPointF(-200, 100)
                                                           << QStringLiteral("a");
        QTest::newRow("shift on an unselected item adds it") << int(Qt::ShiftModifier) << QPointF(200, 100)
                                                             << QStringLiteral("a,b");
        QTest::newRow("ctrl on an unselected item adds it") << int(Qt::ControlModifier) << QPointF(200, 100)
                                                            << QStringLiteral("a,b");
        QTest::newRow("shift on empty canvas changes nothing") << int(Qt::ShiftModifier) << QPointF(0, -300)
                                                               << QStringLiteral("a");
    }

    // The press is followed by a move of 30 units in both directions, so a selection gesture that
    // slid into a drag would show up in the positions.
    void modifierPressesChangeTheSelection()
    {
        QFETCH(int, mods);
        QFETCH(QPointF, at);
        QFETCH(QString, selection);
        Rig rig;
        EditorObjectItem* a = rig.add(square(-200, 100, 100));
        // Names turn the selection into a readable string, in the order in which the layer lists
        // the items. Failures then print "a,b" instead of pointers.
        a->setObjectName("a");
        EditorObjectItem* b = rig.add(square(200, 100, 100));
        b->setObjectName("b");
        rig.layer->selectItem(a, true);
        rig.press(at, Qt::KeyboardModifiers(mods));
        rig.move(at + QPointF(30, 30), Qt::KeyboardModifiers(mods));
        rig.release(at + QPointF(30, 30), Qt::KeyboardModifiers(mods));
        QStringList names;
        for (EditorObjectItem* item : rig.layer->selectedItems())
            names << item->objectName();
        QCOMPARE(names.join(','), selection);
        QCOMPARE(a->pos(), QPointF(-200, 100));
        QCOMPARE(b->pos(), QPointF(200, 100));
    }

    // Items added later lie on top. The three squares cover x 50 to 150, 70 to 170 and 90 to 190,
    // so a point at x 120 is inside all of them and repeated clicks can walk down the stack.
    void clickOnTheSelectedBodySelectsTheNextLowerItem()
    {
        Rig rig;
        EditorObjectItem* low = rig.add(square(100, 100, 100));
        EditorObjectItem* mid = rig.add(square(120, 100, 100));
        EditorObjectItem* top = rig.add(square(140, 100, 100));
        EditorObjectItem* aside = rig.add(square(-300, -300, 50));
        Q_UNUSED(aside)
        rig.layer->selectItem(top, true);
        // The point is also at least 20 units from the edges of each stacked square, so the clicks
        // are meant for the body and not for a resize handle.
        const QPointF p(120, 100);
        rig.press(p);
        rig.release(p);
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{mid});
        rig.press(p);
        rig.release(p);
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{low});
        // Below the lowest it wraps to the top.
        rig.press(p);
        rig.release(p);
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{top});
        // Nothing else under the pointer: the selection stays.
        rig.layer->selectItem(aside, true);
        rig.press(QPointF(-300, -300));
        rig.release(QPointF(-300, -300));
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{aside});
        // Press and release at one point must stay a click: stepping through the stack may not
        // shift an item.
        QCOMPARE(top->pos(), QPointF(140, 100));
    }

    // With no page handler set, a press on empty canvas starts a selection path. The pointer runs
    // diagonally through the first square and stops in the second, and the third lies beyond the
    // end.
    void rubberBandSelectsWhatItMeets()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(square(-100, -100, 60));
        EditorObjectItem* b = rig.add(square(100, 100, 60));
        EditorObjectItem* c = rig.add(square(300, 300, 60));
        Q_UNUSED(c)
        rig.layer->clearSelection();
        // Start on empty canvas beside the objects.
        QVERIFY(rig.press(QPointF(-200, -200)));
        // The path item is shown from the press on, although the path has no extent before the
        // first move.
        QVERIFY(rig.band->selectionPathItem()->isVisible());
        QVERIFY(rig.move(QPointF(0, 0)));
        QVERIFY(rig.move(QPointF(100, 100)));
        QVERIFY(!rig.band->selectionPathItem()->path().isEmpty());
        QVERIFY(rig.release(QPointF(100, 100)));
        // The second square covers 70 to 130 on both axes and the drag ends at its centre, 100. It
        // is selected all the same: meeting an item is enough, enclosing it is not needed.
        QCOMPARE(rig.layer->selectedItems(), (QList<EditorObjectItem*>{a, b}));
        QVERIFY(!rig.band->selectionPathItem()->isVisible());
        // Several items: one frame around both, unturned, centred on the band origin.
        QVERIFY(samePoint(rig.band->frameRect().center(), QPointF(0, 0)));
        QCOMPARE(rig.band->rotation(), 0.0);
    }

    // A right press changes the selection and asks for a menu, yet its event is reported as not
    // taken. The two signals tell a press on an object from one on bare canvas, where the
    // selection is also cleared.
    void rightPressAsksForAMenu()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(square(-100, -100, 60));
        rig.layer->clearSelection();
        QSignalSpy objectMenus(rig.layer, &EditorObjectControlItem::objectContextMenuRequested);
        QSignalSpy menus(rig.layer, &EditorObjectControlItem::contextMenuRequested);
        QVERIFY(!rig.press(QPointF(-100, -100), {}, Qt::RightButton));
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{a});
        // Counted before the release is sent: the request comes with the press.
        QCOMPARE(objectMenus.count(), 1);
        QVERIFY(!rig.release(QPointF(-100, -100), {}, Qt::RightButton));
        QVERIFY(!rig.press(QPointF(300, 300), {}, Qt::RightButton));
        QVERIFY(rig.layer->selectedItems().isEmpty());
        QCOMPARE(menus.count(), 1);
        QVERIFY(!rig.release(QPointF(300, 300), {}, Qt::RightButton));
        QCOMPARE(a->pos(), QPointF(-100, -100));
    }

    // The press on the handle settles what will happen, and the release carries it out wherever
    // the pointer is by then. Dragging away does not cancel it.
    void deleteHandleDeletesOnReleaseAnywhere()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        const QPointF handle = rig.frameToScene(rig.band->deleteHandle()->pos());
        QVERIFY(rig.press(handle));
        QCOMPARE(rig.band->hitCode(), int(EditorObjectRubberBand::HitDelete));
        rig.move(QPointF(-400, -400));
        rig.release(QPointF(-400, -400));
        // An item that is hidden and an item that has left the layer's list both count as deleted.
        // The test does not depend on which of the two the layer does.
        QVERIFY(!item->isVisible() || !rig.layer->objectItems(true).contains(item));
        QVERIFY(rig.layer->selectedItems().isEmpty());
    }

    // Arrow keys move the item at once but hold back the change signal, so that a burst of presses
    // becomes one step. The test ends the first burst by the timer and the second by a mouse
    // press.
    void keysNudgeDeleteAndDeselect()
    {
        Rig rig(2.0);
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        QSignalSpy states(rig.layer, &EditorObjectControlItem::stateChanged);
        QVERIFY(rig.key(Qt::Key_Right));
        QVERIFY(rig.key(Qt::Key_Right));
        QVERIFY(rig.key(Qt::Key_Up));
        // One screen pixel per key at zoom 2.
        QVERIFY(samePoint(item->pos(), QPointF(201, 149.5)));
        QVERIFY(samePoint(rig.band->pos(), item->pos()));
        // Three key presses have moved the item and nothing has been reported yet; the running
        // timer shows that a step is pending.
        QCOMPARE(states.count(), 0);
        QVERIFY(rig.band->isStateTimerActive());
        QCOMPARE(rig.band->stateTimerInterval(), 5000);
        // When the delay runs out the burst becomes one step.
        QTimer* timer = rig.band->findChild<QTimer*>();
        QVERIFY(timer && timer->isSingleShot());
        // Raises the signal by hand to avoid waiting five seconds. This doesn't stop the timer by
        // itself, so the check that it is inactive proves that the band stops it when it commits.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(states.count(), 1);
        QVERIFY(!rig.band->isStateTimerActive());
        QVERIFY(rig.key(Qt::Key_Down));
        QVERIFY(rig.key(Qt::Key_Left));
        // Down and Left take back half a unit each: from (201, 149.5) to (200.5, 150).
        QVERIFY(samePoint(item->pos(), QPointF(200.5, 150)));
        QCOMPARE(states.count(), 1);
        // The next press commits the burst as one step at once.
        rig.press(QPointF(-400, -400));
        rig.release(QPointF(-400, -400));
        QCOMPARE(states.count(), 2);
        QVERIFY(!rig.band->isStateTimerActive());

        rig.layer->selectItem(item, true);
        QVERIFY(rig.key(Qt::Key_Escape));
        QVERIFY(rig.layer->selectedItems().isEmpty());
        // With nothing selected Escape has nothing to do, so the key is left for others and the
        // result is false.
        QVERIFY(!rig.key(Qt::Key_Escape));
        rig.layer->selectItem(item, true);
        QVERIFY(rig.key(Qt::Key_Delete));
        QVERIFY(!rig.layer->objectItems(true).contains(item));
    }

    // With selection switched off, a press right on an object reaches the handler as unclaimed.
    // The true results come from the handler, and the item must stay where it is.
    void disabledBandLeavesEveryEventToTheHandler()
    {
        Rig rig;
        Handler handler;
        rig.layer->setEventHandler(&handler);
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->setSelectionEnabled(false);
        QVERIFY(!rig.band->isVisible());
        QVERIFY(rig.press(QPointF(200, 150)));
        QVERIFY(rig.move(QPointF(230, 150)));
        QVERIFY(rig.release(QPointF(230, 150)));
        QCOMPARE(handler.offered, 3);
        QCOMPARE(handler.told, 0);
        QCOMPARE(item->pos(), QPointF(200, 150));
        QVERIFY(!rig.band->isVisible());
    }

    // A handler gets the first chance at bare canvas, so no selection path starts. Having taken
    // the press, it also keeps the move and the release, although both happen over the object at
    // (200, 150).
    void pressOnEmptyCanvasGoesToTheHandler()
    {
        Rig rig;
        Handler handler;
        handler.wantCursor = true;
        rig.layer->setEventHandler(&handler);
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->clearSelection();
        QVERIFY(rig.press(QPointF(-300, -300)));
        QVERIFY(!rig.band->selectionPathItem()->isVisible());
        QVERIFY(rig.move(QPointF(200, 150)));
        QVERIFY(rig.release(QPointF(200, 150)));
        QCOMPARE(handler.offered, 3);
        QVERIFY(rig.layer->selectedItems().isEmpty());
        // The handler asked for its cursor again on the release, the last event, so that request
        // is still what the viewport shows.
        QCOMPARE(rig.cursor(), Qt::WaitCursor);
        // A hover over an object stays with the band and the handler is only told.
        handler.offered = handler.told = 0;
        // No button is held, so this starts afresh: the band claims the event over the object, and
        // the handler is told of it without being able to set a cursor.
        QVERIFY(rig.hover(QPointF(200, 150)));
        QCOMPARE(handler.offered, 0);
        QCOMPARE(handler.told, 1);
        QCOMPARE(rig.cursor(), Qt::OpenHandCursor);
        Q_UNUSED(item)
    }

    // A cursor request has to be repeated with each event to stay in force. The three hovers ask
    // for nothing, then for a wait cursor, then again for nothing.
    void cursorRequestLastsOneEvent()
    {
        Rig rig;
        Handler handler;
        handler.requests = {false, true, false};
        rig.layer->setEventHandler(&handler);
        rig.add(square(200, 150, 100));
        rig.layer->clearSelection();
        QVERIFY(rig.hover(QPointF(-300, -300)));
        // Keeps whatever the band shows over bare canvas, so the test needs no fixed idea of that
        // cursor and only requires that it comes back.
        const Qt::CursorShape own = rig.cursor();
        QVERIFY(rig.hover(QPointF(-310, -300)));
        QCOMPARE(rig.cursor(), Qt::WaitCursor);
        // The next event asks for nothing: the request was cleared before it and the band's own
        // cursor comes back.
        QVERIFY(rig.hover(QPointF(-320, -300)));
        // The third value is the telling one. The second hover did make a request, so a true there
        // would mean that it had outlived its event.
        QCOMPARE(handler.requestedBefore, QList<bool>({false, false, false}));
        QCOMPARE(rig.cursor(), own);
        QVERIFY(own != Qt::WaitCursor);
    }

    void groupMoveAndAspectKeepingResize()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(square(150, 150, 100));
        EditorObjectItem* b = rig.add(square(300, 250, 100));
        rig.layer->selectItem(a, true);
        // The false argument adds to the selection, where true replaces it.
        rig.layer->selectItem(b, false);
        QCOMPARE(rig.layer->selectedItems().size(), 2);
        // Grabs the first item's body, and the second item moves by the same (30, 20).
        rig.drag(QPointF(150, 150), QPointF(180, 170));
        QVERIFY(samePoint(a->pos(), QPointF(180, 170)));
        QVERIFY(samePoint(b->pos(), QPointF(330, 270)));

        // A corner drag without Shift scales every item by one factor.
        const QRectF frame = rig.band->frameRect();
        const QPointF corner = rig.frameToScene(frame.bottomRight());
        // The two items span x 130 to 380, about 250 units, so 100 more is a factor of about 1.4
        // and the sides grow to around 140. The drag's 20 units in y don't give a second factor.
        rig.drag(corner, corner + QPointF(100, 20));
        QVERIFY(qAbs(a->rect().width() - a->rect().height()) < 1e-6);
        QVERIFY(a->rect().width() > 130);
        QVERIFY(qAbs(a->rect().width() - b->rect().width()) < 1e-6);
        const QRectF grown = rig.band->frameRect();
        // The frame keeps its shape within a small tolerance, even though the pointer moved by
        // different amounts in x and y.
        QVERIFY(qAbs(grown.height() / grown.width() - frame.height() / frame.width()) < 0.02);
    }

    // Dragging a corner over the opposite side turns the whole group into its mirror image. Each
    // item then needs a mirrored rect and a reversed angle.
    void groupCornerAcrossItsOppositeMirrorsEveryItem()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(square(150, 150, 100));
        a->setRotationDegrees(30);
        EditorObjectItem* b = rig.add(square(300, 250, 100));
        rig.band->setSelection({a, b});
        const QRectF frame = rig.band->frameRect();
        // The top-right corner dragged far left past the left side: mirrored across x only.
        const QPointF from = rig.frameToScene(frame.topRight());
        const QPointF to = rig.frameToScene(QPointF(frame.left() - 150, frame.top() - 20));
        rig.drag(from, to);
        // A left side beyond the right side means a negative width. The height stays positive
        // because the pointer stays above the frame's bottom.
        QVERIFY(a->rect().left() > a->rect().right());
        QVERIFY(a->rect().top() < a->rect().bottom());
        QVERIFY(b->rect().left() > b->rect().right());
        // Mirroring across one axis reverses the sense of a turn, so 30 degrees become -30, while
        // an unturned item stays at 0.
        QCOMPARE(a->rotationDegrees(), -30);
        QCOMPARE(b->rotationDegrees(), 0);
    }

    // Group rotation moves each item around the common centre as well as turning it. A line has no
    // use for an angle of its own, so on release its turn is worked into its end points.
    void groupRotationTurnsPositionsAndFoldsLines()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(square(150, 150, 100));
        EditorObjectItem* line = rig.add(shape(QStringLiteral("line"), QPointF(300, 250), QRectF(-40, -10, 80, 20)));
        rig.band->setSelection({a, line});
        // Saved together with the line's ends before the handle is pressed, since all expected
        // positions are computed from the untouched state.
        const QPointF centre = rig.band->pos();
        const QPointF lineStart = line->mapToScene(line->rect().topLeft());
        const QPointF lineEnd = line->mapToScene(line->rect().bottomRight());
        const QPointF handle = rig.frameToScene(rig.band->rotateHandle()->pos());
        QVERIFY(rig.press(handle));
        QCOMPARE(rig.band->hitCode(), int(EditorObjectRubberBand::HitRotate));
        const QPointF right = centre + QPointF(200, 0);
        rig.move(right);
        QCOMPARE(qRound(rig.band->rotation()), 90);
        // Turned 90 degrees clockwise about the frame centre.
        const QPointF offset = QPointF(150, 150) - centre;
        // With y growing downwards, a clockwise quarter turn takes an offset (x, y) to (-y, x).
        QVERIFY(samePoint(a->pos(), centre + QPointF(-offset.y(), offset.x()), 1e-6));
        QCOMPARE(a->rotationDegrees(), 90);
        rig.release(right);
        // The angle is back at 0 although the line was turned by 90. The end point checks below
        // prove that the turn was kept in the geometry and not dropped.
        QCOMPARE(line->rotationDegrees(), 0);
        const auto turned = [&](const QPointF& p) {
            const QPointF d = p - centre;
            return centre + QPointF(-d.y(), d.x());
        };
        QVERIFY(samePoint(line->mapToScene(line->rect().topLeft()), turned(lineStart), 1e-6));
        QVERIFY(samePoint(line->mapToScene(line->rect().bottomRight()), turned(lineEnd), 1e-6));
    }

    // The reach is 3 screen pixels, limit included, which makes 3 units at zoom 1 and 1.5 units at
    // zoom 2. The rows lie on the limit and on both sides of it.
    void moveSnapsToTheCanvasCentre_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("2 units away snaps") << 1.0 << 2.0 << true;
        QTest::newRow("exactly 3 screen pixels snaps") << 1.0 << 3.0 << true;
        QTest::newRow("3.5 units does not") << 1.0 << 3.5 << false;
        QTest::newRow("3 pixels at zoom 2 are 1.5 units") << 2.0 << 1.5 << true;
        QTest::newRow("2 units at zoom 2 are 4 pixels") << 2.0 << 2.0 << false;
    }

    void moveSnapsToTheCanvasCentre()
    {
        QFETCH(double, zoom);
        QFETCH(double, offset);
        QFETCH(bool, snaps);
        Rig rig(zoom);
        // 90 wide so that no edge meets a reference while the centre does.
        EditorObjectItem* item = rig.add(square(-200, 200, 90));
        rig.layer->selectItem(item, true);
        rig.press(QPointF(-200, 200));
        rig.move(QPointF(offset, 211.3));
        // Without a snap the centre is exactly where the pointer is, because the body was grabbed
        // at its centre.
        QCOMPARE(item->pos().x(), snaps ? 0.0 : offset);
        // The vertical axis is free: nothing is near.
        QCOMPARE(item->pos().y(), 211.3);
        EditorObjectAlignGuideItem* guide = rig.band->alignGuideItem();
        QCOMPARE(guide->isVisible(), snaps);
        if (snaps) {
            QVERIFY(!guide->guideLines().isEmpty());
            // Equal x values of 0 make this a vertical line through the canvas centre, the
            // reference that the item was caught by.
            QCOMPARE(guide->guideLines().first().x1(), 0);
            QCOMPARE(guide->guideLines().first().x2(), 0);
        }
        rig.release(QPointF(offset, 211.3));
        QVERIFY(!guide->isVisible());
    }

    // Renders a 200 by 200 piece of the scene at one pixel per unit. The piece starts at x -100,
    // so the guide at x 0 falls on column 100, and it lies above the item, whose y runs from 155
    // to 245.
    void alignGuideDrawsACyanLine()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(-200, 200, 90));
        // Without an anchor there is no anchor guide to add colour of its own to the picture.
        item->setAnchor(0);
        rig.layer->selectItem(item, true);
        rig.press(QPointF(-200, 200));
        rig.move(QPointF(1, 200));
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            rig.scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(-100, -450, 200, 200));
        }
        // Three columns allow for the line's width and rounding, and 150 hits out of 200 rows
        // allow for gaps. The check after it makes sure that no cyan strays into the area to the
        // left.
        QVERIFY(TestSupport::pixelsNear(image, QRect(99, 0, 3, 200), QColor(0, 204, 255), 40) >= 150);
        QCOMPARE(TestSupport::pixelsNear(image, QRect(0, 0, 95, 200), QColor(0, 204, 255), 40), 0);
        rig.release(QPointF(1, 200));
    }

    void moveSnapsToAnotherObjectAndCanvasWinsTies()
    {
        Rig rig;
        rig.add(square(200, -200, 100)); // x 150 .. 250
        EditorObjectItem* moving = rig.add(square(-200, 200, 60));
        rig.layer->selectItem(moving, true);
        rig.press(QPointF(-200, 200));
        // Its left edge 2 units right of the other's right edge.
        rig.move(QPointF(282, 200));
        // The item is 60 wide, so with its centre at 282 the left edge is at 252. Moving it onto
        // the other's right edge at 250 puts the centre at 280.
        QCOMPARE(moving->pos().x(), 280.0);
        QCOMPARE(moving->pos().y(), 200.0);
        rig.release(QPointF(282, 200));

        // The canvas centre 1 unit left, another object's centre 1 unit right: the canvas wins.
        Rig tie;
        tie.add(square(2, -300, 10));
        // At a centre of 1 the edges are at -9 and 11, and the other square's at -3 and 7. These
        // are more than 3 units apart, so only the two centre lines compete.
        EditorObjectItem* mover = tie.add(square(100, 200, 20));
        tie.layer->selectItem(mover, true);
        tie.press(QPointF(100, 200));
        tie.move(QPointF(1, 200));
        QCOMPARE(mover->pos().x(), 0.0);
        tie.release(QPointF(1, 200));
    }

    // The sides must differ by less than 3 to be made equal. The limit itself is excluded here,
    // unlike in the move snap, where exactly 3 still counts.
    void resizeSnapsToASquare_data()
    {
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("square");
        QTest::newRow("2 apart snaps") << 2.0 << true;
        QTest::newRow("exactly 3 apart does not") << 3.0 << false;
    }

    // The item covers x 160 to 240 and y 100 to 200. Dragging its corner to (260, 202) gives 100
    // by 102, and both sides become 101; at 203 the result stays 100 by 103.
    void resizeSnapsToASquare()
    {
        QFETCH(double, dy);
        QFETCH(bool, square);
        Rig rig;
        EditorObjectItem* item = rig.add(shape(QStringLiteral("rect-fill"), QPointF(200, 150), QRectF(-40, -50, 80, 100)));
        rig.layer->selectItem(item, true);
        rig.press(QPointF(240, 200));
        // Width 100, height 100 + dy.
        rig.move(QPointF(260, 200 + dy));
        // A square takes the mean of the two sides.
        QCOMPARE(item->rect().width(), square ? 101.0 : 100.0);
        QCOMPARE(item->rect().height(), square ? 101.0 : 100 + dy);
        EditorObjectSizeGuideItem* guide = rig.band->sizeGuideItem();
        // The guide item is visible in both rows while a resize runs. Whether it paints something
        // is a separate matter, covered by the next test.
        QVERIFY(guide->isVisible());
        QCOMPARE(guide->item(), item);
        QVERIFY(!guide->boundingRect().isEmpty());
        rig.release(QPointF(260, 200 + dy));
        QVERIFY(!guide->isVisible());
        // Letting go of the item at release means that no pointer to it stays behind after the
        // gesture.
        QCOMPARE(guide->item(), nullptr);
    }

    // Sets the guide up directly, without a drag. It must paint for equal sides only, with no
    // tolerance: 100 by 101 already draws nothing.
    void sizeGuideDrawsOnlyForAnExactSquare()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(shape(QStringLiteral("rect-fill"), QPointF(0, 0), QRectF(-50, -50, 100, 100)));
        EditorObjectSizeGuideItem* guide = rig.band->sizeGuideItem();
        QVERIFY(guide->setItem(item, true));
        // Renders afresh on each call and counts cyan in rows 200 to 249. With the scene offset of
        // 150 that is y 50 to 99, the strip just below the item's bottom edge.
        const auto cyanPixels = [&] {
            QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            {
                QPainter painter(&image);
                rig.scene.render(&painter, QRectF(0, 0, 300, 300), QRectF(-150, -150, 300, 300));
            }
            return TestSupport::pixelsNear(image, QRect(0, 200, 300, 50), QColor(0, 204, 255), 30);
        };
        // Takes the red square out of the picture, so what is left comes from the guide.
        item->setVisible(false);
        QVERIFY(cyanPixels() > 20);
        item->setRect(QRectF(-50, -50, 100, 101));
        QCOMPARE(cyanPixels(), 0);
        // Lines never get the guide.
        EditorObjectItem* line = rig.add(shape(QStringLiteral("line"), QPointF(0, 0), QRectF(-50, -50, 100, 100)));
        // The line's rect is an exact square too, so the refusal depends on the kind of item and
        // not on its sides.
        QVERIFY(!guide->setItem(line, true));
        QVERIFY(!guide->isVisible());
    }

    // Alt switches snapping off for as long as it is held, in the middle of a drag as well. The
    // guide vanishes with the key itself, without waiting for a move.
    void altStopsSnappingAtOnce()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(-200, 200, 90));
        rig.layer->selectItem(item, true);
        rig.press(QPointF(-200, 200));
        rig.move(QPointF(2, 200));
        QCOMPARE(item->pos().x(), 0.0);
        // As the system sends them: the state before the key, which Qt turns into the state after.
        rig.key(Qt::Key_Alt, {});
        QVERIFY(!rig.band->alignGuideItem()->isVisible());
        rig.move(QPointF(2.5, 200));
        // At 2.5 units the centre is still within reach of the canvas centre, so it can only stay
        // there because Alt is down.
        QCOMPARE(item->pos().x(), 2.5);
        rig.key(Qt::Key_Alt, Qt::AltModifier, QEvent::KeyRelease);
        rig.move(QPointF(2, 200));
        // The same position as in the first move snaps again, which shows that the key release
        // brought snapping back during the same drag.
        QCOMPARE(item->pos().x(), 0.0);
        rig.release(QPointF(2, 200));
        // A press with Alt held snaps nothing.
        rig.press(QPointF(0, 200), Qt::AltModifier);
        rig.move(QPointF(-2, 200), Qt::AltModifier);
        QCOMPARE(item->pos().x(), -2.0);
        rig.release(QPointF(-2, 200), Qt::AltModifier);
    }

    // Snapping an edge is left to unturned items. Even at 90 and 180 degrees, where the edges are
    // parallel to the canvas again, the dragged edge must stay where the pointer put it.
    void edgesOfTurnedItemsNeverSnap_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<double>("right");
        QTest::newRow("unturned edge snaps to the canvas edge") << 0 << 55.0;
        QTest::newRow("turned by exactly 90 it does not") << 90 << 53.0;
        QTest::newRow("turned by 180 it does not") << 180 << 53.0;
    }

    void edgesOfTurnedItemsNeverSnap()
    {
        QFETCH(int, angle);
        QFETCH(double, right);
        Rig rig;
        EditorObjectItem* item = rig.add(square(0, 0, 100));
        item->setRotationDegrees(angle);
        // Its own right edge 5 units short of the canvas edge it faces.
        const QPointF edge = item->mapToScene(QPointF(50, 0));
        // The edge is 50 units from the origin, so scaling that vector by 445 / 50 puts the item
        // 445 units out and its edge at 495. Using the turned vector sends each row towards the
        // canvas side that its own right edge faces.
        item->setPos(edge * (445.0 / 50.0));
        item->setAnchor(0);
        rig.layer->selectItem(item, true);
        const QPointF from = item->mapToScene(QPointF(50, 0));
        rig.press(from);
        // Hit codes follow the item's own sides: the turned right edge is still code 2, wherever
        // it lies on screen.
        QCOMPARE(rig.band->hitCode(), 2);
        rig.move(item->mapToScene(QPointF(53, 0)));
        // At 53 the edge is 2 units short of the canvas edge, close enough to be pulled to 55.
        // This is read before the release, while the left side is still at -50 and the rect hasn't
        // been centred again.
        QCOMPARE(item->rect().right(), right);
        rig.release(item->mapToScene(QPointF(53, 0)));
    }

    // A corner can snap on both axes at once. The item's right and bottom edges both start at 495,
    // and the pointer leaves them 2 and 2.5 units short of 500.
    void cornerSnapsBothWaysAndCentresNeverResize()
    {
        Rig rig;
        // Not square, so that the size guide leaves it to the align guide.
        EditorObjectItem* item = rig.add(shape(QStringLiteral("rect-fill"), QPointF(445, 455), QRectF(-50, -40, 100, 80)));
        item->setAnchor(0);
        // Another object's centre line lies 1 unit from the resized item's centre: ignored.
        rig.add(square(447.5, -300, 10));
        rig.layer->selectItem(item, true);
        rig.press(QPointF(495, 495));
        QCOMPARE(rig.band->hitCode(), 10);
        rig.move(QPointF(498, 497.5));
        // Both edges land on 500. Measured from the item's position (445, 455), that is (55, 45).
        QCOMPARE(item->rect().bottomRight(), QPointF(55, 45));
        QCOMPARE(rig.band->alignGuideItem()->lastResizeSides(), int(Qt::AlignRight | Qt::AlignBottom));
        QVERIFY(rig.band->alignGuideItem()->isVisible());
        // One line for each snapped edge. A third would mean that the other object's centre line
        // had been used as well.
        QCOMPARE(rig.band->alignGuideItem()->guideLines().size(), 2);
        rig.release(QPointF(498, 497.5));
    }

    // Renders the same scene with and without a selection and compares pixels, so the test depends
    // on no particular handle colour. The offset of 150 puts the item's corners at 100 and 200.
    void bandPaintsItsFrameAndHandles()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(0, 0, 100));
        item->setAnchor(0);
        const auto render = [&] {
            QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkGreen);
            QPainter painter(&image);
            rig.scene.render(&painter, QRectF(0, 0, 300, 300), QRectF(-150, -150, 300, 300));
            return image;
        };
        rig.layer->selectItem(item, true);
        const QImage shown = render();
        rig.layer->clearSelection();
        const QImage bare = render();
        // A handle on each corner and edge middle, the delete handle beside the top-right corner.
        for (const QPoint& p : {QPoint(100, 100), QPoint(200, 100), QPoint(100, 200), QPoint(200, 200),
                                QPoint(150, 100), QPoint(100, 150)})
            QVERIFY2(shown.pixel(p) != bare.pixel(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        const int d = rig.band->handleRadiusPixels() + 14;
        // The delete handle is centred d to the right of the top-right corner, and the rotate
        // handle, checked next, d above the middle of the top edge.
        QVERIFY(shown.pixel(200 + d, 100) != bare.pixel(200 + d, 100));
        QVERIFY(shown.pixel(150, 100 - d) != bare.pixel(150, 100 - d));
        // Away from the frame nothing changes.
        QCOMPARE(shown.pixel(150, 150), bare.pixel(150, 150));
        QCOMPARE(shown.pixel(20, 280), bare.pixel(20, 280));
    }

    // A line within reach of the vertical is straightened while its end is dragged. The start is
    // at x -30 and the end is brought to -28, so the end takes over the start's x.
    void lineEndNearlyUprightBecomesUpright()
    {
        Rig rig;
        EditorObjectItem* line = rig.add(shape(QStringLiteral("line"), QPointF(200, 150), QRectF(-30, -50, 60, 100)));
        rig.layer->selectItem(line, true);
        const QPointF end = line->mapToScene(QPointF(30, 50));
        rig.press(end);
        QCOMPARE(rig.band->hitCode(), 10);
        // The end 2 units right of the start's x.
        rig.move(line->mapToScene(QPointF(-28, 50)));
        // Equal sides mean a rect of zero width, which is a valid shape for a line.
        QCOMPARE(line->rect().right(), line->rect().left());
        EditorObjectAlignGuideItem* guide = rig.band->alignGuideItem();
        QVERIFY(guide->isVisible());
        QVERIFY(!guide->guideLines().isEmpty());
        // The last guide line is the one that marks the line itself, and equal x values show that
        // it is vertical.
        const QLine highlight = guide->guideLines().last();
        QCOMPARE(highlight.x1(), highlight.x2());
        rig.release(line->mapToScene(QPointF(-28, 50)));
    }

    // Anchor 0 stands for none, so there is nothing to show. Anchor 9 belongs to the bottom-right
    // corner of the canvas, and 10 is out of range and yields no point.
    void anchorGuideShowsOnlyForAnchoredItems()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        item->setAnchor(0);
        rig.layer->selectItem(item, true);
        QVERIFY(!rig.band->anchorGuide()->isVisible());
        item->setAnchor(9);
        // The anchor was changed on an item that is already selected; the refresh makes the band
        // look at it again.
        rig.layer->refreshSelection();
        QVERIFY(rig.band->anchorGuide()->isVisible());
        QPointF a;
        QVERIFY(EditorObjectRubberBandAnchorGuideItem::anchorPoint(QRectF(-500, -500, 1000, 1000), 9, &a));
        QCOMPARE(a, QPointF(500, 500));
        QVERIFY(!EditorObjectRubberBandAnchorGuideItem::anchorPoint(QRectF(-500, -500, 1000, 1000), 10, &a));
    }

    // Feeds the band sizes, codes and distances that a normal gesture hardly produces. Results
    // must stay finite and untouched items unchanged, since a NaN in a rect or position would
    // spread through later calculations.
    void badGeometryNeverBreaksTheBand()
    {
        Rig rig;
        // A zero-size object: the ratio is -1 and corner constraints leave the point.
        EditorObjectItem* dot = rig.add(shape(QStringLiteral("rect-fill"), QPointF(100, 100), QRectF(0, 0, 0, 0)));
        rig.layer->selectItem(dot, true);
        rig.press(QPointF(100, 100), Qt::ShiftModifier);
        rig.move(QPointF(130, 120), Qt::ShiftModifier);
        rig.release(QPointF(130, 120), Qt::ShiftModifier);
        QVERIFY(std::isfinite(dot->rect().width()) && std::isfinite(dot->pos().x()));
        QCOMPARE(EditorObjectRubberBand::constrainToRatio(QPointF(5, 7), 0, 0, -1), QPointF(5, 7));

        // Hit codes a step does not handle change nothing.
        EditorObjectItem* item = rig.add(square(200, 150, 100));
        rig.layer->selectItem(item, true);
        for (int code : {0, 64, 128, 256})
            QVERIFY(!rig.band->transformSingle(code, QPointF(300, 300), item->rect(), {}));
        QCOMPARE(item->pos(), QPointF(200, 150));
        QCOMPARE(item->rect(), QRectF(-50, -50, 100, 100));
        // Code 16, the body, is no resize step for a group, so the call refuses it and returns
        // false.
        QVERIFY(!rig.band->transformMultiple(16, QPointF(300, 300), item->rect(), {}));

        // A drag far outside the canvas and the scene follows the pointer.
        rig.drag(QPointF(200, 150), QPointF(9000, -9000));
        // The position is not held within the canvas at 500 or the scene rect at 2000.
        QVERIFY(samePoint(item->pos(), QPointF(9000, -9000)));

        // A group whose start frame is 4 units wide scales without dividing by zero.
        EditorObjectItem* thinA = rig.add(shape(QStringLiteral("rect-fill"), QPointF(-100, 0), QRectF(0, -5, 0, 10)));
        EditorObjectItem* thinB = rig.add(shape(QStringLiteral("rect-fill"), QPointF(-100, 50), QRectF(0, -5, 0, 10)));
        rig.band->setSelection({thinA, thinB});
        // Both items have zero width at the same x, yet the frame is 4 wide. That gives the scale
        // factor a divisor other than zero.
        QCOMPARE(rig.band->frameRect().width(), 4.0);
        const QPointF corner = rig.frameToScene(rig.band->frameRect().bottomRight());
        rig.drag(corner, corner + QPointF(20, 20));
        QVERIFY(std::isfinite(thinA->pos().x()) && std::isfinite(thinA->rect().width()));

        // A release without a press and a double click are not the band's.
        QVERIFY(!rig.release(QPointF(0, 0)));
        // The result is false, so the double click stays free for others to handle.
        QVERIFY(!rig.send(QEvent::GraphicsSceneMouseDoubleClick, QPointF(0, 0), {}, Qt::LeftButton, Qt::LeftButton));
    }

    // The layer's angle commands need exactly one selected item. With two, a rotation changes
    // nothing and reports nothing.
    void commandsActOnOneItemOnly()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(square(-200, 100, 100));
        EditorObjectItem* b = rig.add(square(200, 100, 100));
        rig.band->setSelection({a, b});
        QSignalSpy states(rig.layer, &EditorObjectControlItem::stateChanged);
        rig.layer->rotateSelection(90);
        QCOMPARE(a->rotationDegrees(), 0);
        QCOMPARE(states.count(), 0);
        rig.layer->selectItem(a, true);
        QSignalSpy angles(rig.layer, &EditorObjectControlItem::angleChanged);
        // With a single item the command turns it, reports one change, sends the new angle out and
        // turns the band along.
        rig.layer->rotateSelection(90);
        QCOMPARE(a->rotationDegrees(), 90);
        QCOMPARE(states.count(), 1);
        QCOMPARE(angles.last().first().toReal(), 90.0);
        QCOMPARE(qRound(rig.band->rotation()), 90);
        rig.layer->setSelectionAngle(45.7);
        // The fraction is cut off and not rounded, so 45.7 becomes 45. Setting the angle this way
        // reports no change, and the count stays at 1.
        QCOMPARE(a->rotationDegrees(), 45);
        QCOMPARE(states.count(), 1);
        rig.layer->resetSelectionTransform();
        QCOMPARE(a->rotationDegrees(), 0);
        // The reset does report a change, unlike setting the angle, so the count goes up to 2.
        QCOMPARE(states.count(), 2);
    }
};

// Supplies main() with the application object that the view and cursors need. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestObjectBand)

#include "tst_objectband.moc"
