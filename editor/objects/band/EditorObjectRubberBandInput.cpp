// The band's pointer and key gestures: hit tests, presses, drags, releases and nudges.
#include "editor/objects/band/EditorObjectRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectEventHandler.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/EditorObjectAlignGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBandAnchorGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBandAngleItem.h"
#include "editor/objects/band/EditorObjectRubberBandHandleItem.h"
#include "editor/objects/band/EditorObjectRubberBandItemHandleItem.h"
#include "editor/objects/band/EditorObjectRubberBandSelectItem.h"
#include "editor/objects/band/EditorObjectSizeGuideItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTimer>

// ---- hit tests ----

int EditorObjectRubberBand::handleItemAt(EditorObjectItem* item, const QPointF& scenePos) const
{
    // The item's own handles come first, so they win where they overlap the rotate or delete
    // handle. Each counts only while it is attached to this very item. A group passes null and
    // skips them.
    if (item) {
        if (m_itemHandle0->item() == item && m_itemHandle0->hitTest(scenePos))
            return HitItemHandle0;
        if (m_itemHandle1->item() == item && m_itemHandle1->hitTest(scenePos))
            return HitItemHandle1;
    }
    // Mapping into the handle's coordinates takes in the band's rotation and the handle's scale.
    // For a line this spot is no hit at all, and the delete handle isn't tried after it.
    if (m_rotateHandle->boundingRect().contains(m_rotateHandle->mapFromScene(scenePos)))
        return item && item->isLine() ? HitNone : HitRotate;
    if (m_deleteHandle->boundingRect().contains(m_deleteHandle->mapFromScene(scenePos)))
        return HitDelete;
    return HitNone;
}

int EditorObjectRubberBand::frameHandleAt(EditorObjectItem* item, const QPointF& p) const
{
    // The point must be in the same frame as the rectangle: the item's coordinates with an item,
    // the band's without one.
    const QRectF r = item ? item->rect() : m_frameRect;
    // The normalized copy finds the grip that is seen on screen; the raw one is kept to name it at
    // the end.
    const QRectF n = r.normalized();
    const qreal t = tolerance();
    const auto near = [t](qreal a, qreal b) { return qAbs(a - b) < t; };
    // A line has just two grips, its ends. They are compared with the raw corners, so a line drawn
    // from right to left keeps the names of its ends.
    if (item && item->isLine()) {
        if (near(p.x(), r.left()) && near(p.y(), r.top()))
            return HitTop | HitLeft;
        if (near(p.x(), r.right()) && near(p.y(), r.bottom()))
            return HitBottom | HitRight;
        return item->contains(p, gripSize()) ? HitBody : HitNone;
    }
    int code = HitNone;
    int vertical = 0;
    // Corners are tried before edge centres, and top before bottom, which decides the case when a
    // small rectangle has several grips in reach. On a 100 by 60 rectangle with tolerance 5, (52,
    // 3) hits the top centre, while (30, 3) hits no grip and goes on to the body test.
    if (near(p.y(), n.top()))
        vertical = HitTop;
    else if (near(p.y(), n.bottom()))
        vertical = HitBottom;
    if (vertical) {
        if (near(p.x(), n.left()))
            code = vertical | HitLeft;
        else if (near(p.x(), n.right()))
            code = vertical | HitRight;
        else if (near(p.x(), n.center().x()))
            code = vertical;
    } else if (near(p.y(), n.center().y())) {
        if (near(p.x(), n.left()))
            code = HitLeft;
        else if (near(p.x(), n.right()))
            code = HitRight;
    }
    if (code == HitNone)
        return item && item->contains(p, gripSize()) ? HitBody : HitNone;
    // Name the sides of the item's own, possibly mirrored, rectangle.
    if (r.left() > r.right() && (code & (HitLeft | HitRight)))
        code ^= HitLeft | HitRight;
    // With top 50 and bottom 10 the upper edge on screen is the bottom one, so HitTop turns into
    // HitBottom and the resize moves the right value. Codes without a vertical bit are left alone.
    if (r.top() > r.bottom() && (code & (HitTop | HitBottom)))
        code ^= HitTop | HitBottom;
    return code;
}

// ---- event handler ----

bool EditorObjectRubberBand::offerMouse(QGraphicsSceneMouseEvent* event)
{
    if (!m_handler)
        return false;
    // Cleared before the call, so that only a cursor asked for during this event is applied.
    m_handler->clearCursorRequest();
    const bool taken = m_handler->handleMouseEvent(event, false);
    if (taken && m_handler->isCursorRequested())
        setStandardCursor(m_handler->requestedCursorShape());
    return taken;
}

void EditorObjectRubberBand::tellMouse(QGraphicsSceneMouseEvent* event)
{
    // The true flag marks a mere notice of an event the band has dealt with, so the result is
    // ignored.
    if (m_handler)
        m_handler->handleMouseEvent(event, true);
}

bool EditorObjectRubberBand::offerKey(QKeyEvent* event)
{
    return m_handler && m_handler->handleKeyEvent(event, false);
}

void EditorObjectRubberBand::tellKey(QKeyEvent* event)
{
    if (m_handler)
        m_handler->handleKeyEvent(event, true);
}

// ---- mouse ----

bool EditorObjectRubberBand::handleMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return false;
    // A disabled band does no work of its own; presses, moves and releases alike are offered to
    // the handler.
    if (!m_enabled)
        return offerMouse(event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        return mousePress(event);
    case QEvent::GraphicsSceneMouseMove:
        return mouseMove(event);
    case QEvent::GraphicsSceneMouseRelease:
        return mouseRelease(event);
    default:
        return false;
    }
}

bool EditorObjectRubberBand::mousePress(QGraphicsSceneMouseEvent* event)
{
    // Runs first, before the press changes the selection or any of the gesture's state.
    commitIfChanged();
    // Leaves before m_pressed is set, so a right click starts no drag.
    if (event->button() == Qt::RightButton)
        return contextMenuPress(event);

    const QPointF p = event->scenePos();
    m_hitCode = HitNone;
    m_pressed = true;
    m_handlerActive = false;
    m_pressScenePos = p;
    m_shiftAtPress = event->modifiers() & Qt::ShiftModifier;
    m_ctrlAtPress = event->modifiers() & Qt::ControlModifier;
    m_pendingClick = false;
    m_moved = false;
    // The basis of the whole drag, in the item's coordinates for one item and in the band's for a
    // group.
    m_startRect = m_selection.size() == 1 ? m_selection.first()->rect() : m_frameRect;

    // On a frame handle Shift and Ctrl shape the resize instead of changing the selection.
    if (m_shiftAtPress || m_ctrlAtPress) {
        int code = HitNone;
        if (m_selection.size() == 1)
            code = frameHandleAt(m_selection.first(), m_selection.first()->mapFromScene(p));
        else if (m_selection.size() > 1)
            code = frameHandleAt(nullptr, mapFromScene(p));
        // Clearing both sends the press through the ordinary branches below. The resize isn't
        // affected, as it reads the modifiers from each move event.
        if (code & HitEdges)
            m_shiftAtPress = m_ctrlAtPress = false;
    }

    if (m_shiftAtPress || m_ctrlAtPress) {
        // Either key passes an unselected item to selectItem, and Ctrl drops a selected one. The
        // hit code stays HitNone, so moving on with the button down transforms nothing.
        if (EditorObjectItem* item = topmostItemAt(p)) {
            if (!m_selection.contains(item)) {
                selectItem(item, false);
            } else if (m_ctrlAtPress) {
                m_selection.removeAll(item);
                updateRect();
                emit selectionChanged(m_selection);
                takeSnapshot();
            }
        }
    } else if (m_selection.size() == 1) {
        EditorObjectItem* item = m_selection.first();
        // Moves and rotations are computed from this saved state, so it must be taken before the
        // first move arrives.
        item->saveStartGeometry();
        m_hitCode = handleItemAt(item, p);
        if (m_hitCode == HitNone)
            m_hitCode = frameHandleAt(item, item->mapFromScene(p));
        if (m_hitCode == HitBody) {
            // A press on the body of the item already selected may be a click or the start of a
            // drag. The view pixel is kept so that mouseMove can tell which.
            m_pendingClick = true;
            m_pressViewPos = viewPixel(p);
        }
    } else if (!m_selection.isEmpty()) {
        if (insideHandle(m_rotateHandle, p))
            m_hitCode = HitRotate;
        else if (insideHandle(m_deleteHandle, p))
            m_hitCode = HitDelete;
        else
            m_hitCode = frameHandleAt(nullptr, mapFromScene(p));
        // Saved for the whole group, since each item is placed from its own start values during
        // the drag.
        for (EditorObjectItem* item : qAsConst(m_selection))
            item->saveStartGeometry();
        if (m_hitCode == HitNone && anySelectedBodyContains(p))
            m_hitCode = HitBody;
    }

    if (m_hitCode == HitNone && !m_shiftAtPress && !m_ctrlAtPress) {
        m_rubberRect = QRectF(p, QSizeF(0, 0));
        m_rubberItems.clear();
        if (EditorObjectItem* item = topmostItemAt(p)) {
            // One press can both select an item and start dragging it, even by a grip. The pending
            // click stays false here, so releasing at once doesn't go on to an item underneath.
            item->saveStartGeometry();
            m_hitCode = frameHandleAt(item, item->mapFromScene(p));
            setSelection({item});
            // The drag that follows resizes this item, not the frame the press began with.
            m_startRect = item->rect();
        } else {
            setSelection({});
        }
    }

    if (m_selection.isEmpty()) {
        if (m_handler) {
            // From here to the release the handler owns the gesture. Returning now skips the
            // guides, the press state and the fast mode request.
            m_handlerActive = true;
            return offerMouse(event);
        }
        m_selectPath->setSelectionPath(m_rubberRect.normalized(), {});
        m_selectPath->show();
    }

    // Alt held at the press starts the drag without guides. The size guide takes part only when a
    // single item is resized.
    const bool guides = !(event->modifiers() & Qt::AltModifier);
    if (m_selection.size() == 1 && (m_hitCode & HitEdges)) {
        m_sizeGuide->setItem(m_selection.first(), guides);
        m_alignGuide->setItem(m_selection.first(), guides);
    } else if (m_selection.size() == 1 && m_hitCode == HitBody) {
        m_alignGuide->setItem(m_selection.first(), guides);
    } else if (m_selection.size() > 1) {
        m_alignGuide->setItems(m_selection, guides);
    }

    update();
    // Read after the branches that may change the selection. A group's body drag measures its
    // offset from this point.
    m_pressPos = pos();
    // Kept for comparison at the release, so that a press without an effect isn't reported as a
    // change.
    if (m_hitCode != HitNone && !m_selection.isEmpty())
        m_pressState = m_selection.first()->saveBaseProperties(0);

    updateCursor(m_hitCode, true);
    tellMouse(event);

    if (m_hitCode == HitRotate) {
        m_angleItem->setPos(mapFromScene(p));
        // A group always starts at 0, because its angle is the turn since the press; a single item
        // starts at its present rotation.
        m_angleItem->setAngle(m_selection.size() == 1 ? int(m_selection.first()->rotation()) : 0);
        m_angleItem->show();
    } else if (m_hitCode == HitItemHandle0) {
        m_itemHandle0->storePressPosition();
    } else if (m_hitCode == HitItemHandle1) {
        m_itemHandle1->storePressPosition();
    }
    // Pairs with requestLeaveFastMode at the end of mouseRelease. A gesture handed to the handler
    // leaves both methods early and emits neither.
    emit requestEnterFastMode();
    return true;
}

bool EditorObjectRubberBand::contextMenuPress(QGraphicsSceneMouseEvent* event)
{
    const QPointF p = event->scenePos();
    bool direct = false;
    int code = HitNone;
    if (m_selection.size() == 1) {
        EditorObjectItem* item = m_selection.first();
        // A hit on a handle, the frame or a selected body keeps the selection, so the menu opens
        // for what is already selected.
        if (handleItemAt(item, p) != HitNone)
            direct = true;
        else
            code = frameHandleAt(item, item->mapFromScene(p));
    } else if (m_selection.size() > 1) {
        if (insideHandle(m_rotateHandle, p) || insideHandle(m_deleteHandle, p) ||
            frameHandleAt(nullptr, mapFromScene(p)) != HitNone)
            direct = true;
        else
            code = anySelectedBodyContains(p) ? HitBody : HitNone;
    }
    // Otherwise the selection moves to the item under the pointer or is emptied, which also
    // decides which of the two menu signals follows.
    if (!direct && code == HitNone) {
        EditorObjectItem* item = topmostItemAt(p);
        setSelection(item ? QList<EditorObjectItem*>{item} : QList<EditorObjectItem*>());
    }
    GraphicsView* v = view();
    // Without a view there is no mapping to the screen, and the scene point itself is rounded and
    // used.
    const QPoint global = v ? v->viewport()->mapToGlobal(v->mapFromScene(p)) : p.toPoint();
    if (!m_selection.isEmpty())
        emit objectContextMenuRequested(global);
    else
        emit contextMenuRequested(global);
    return false;
}

bool EditorObjectRubberBand::hover(QGraphicsSceneMouseEvent* event)
{
    const QPointF p = event->scenePos();
    int code = HitNone;
    if (m_selection.size() == 1) {
        EditorObjectItem* item = m_selection.first();
        code = handleItemAt(item, p);
        if (code == HitNone)
            code = frameHandleAt(item, item->mapFromScene(p));
    } else if (m_selection.size() > 1) {
        code = handleItemAt(nullptr, p);
        if (code == HitNone)
            code = frameHandleAt(nullptr, mapFromScene(p));
        if (code == HitNone && anySelectedBodyContains(p))
            code = HitBody;
    }
    // Items that aren't selected show the body cursor too, since a press would select them and
    // could drag them at once.
    if (code == HitNone && topmostItemAt(p))
        code = HitBody;
    // Over empty canvas the handler gets the first say. If it takes the event without asking for a
    // cursor, the one for HitNone is set, so none is left over from an item.
    if (code == HitNone) {
        if (m_handler) {
            m_handler->clearCursorRequest();
            if (m_handler->handleMouseEvent(event, false)) {
                if (m_handler->isCursorRequested())
                    setStandardCursor(m_handler->requestedCursorShape());
                else
                    updateCursor(HitNone, false);
                return true;
            }
        }
        updateCursor(HitNone, false);
        return false;
    }
    updateCursor(code, false);
    tellMouse(event);
    return true;
}

bool EditorObjectRubberBand::mouseMove(QGraphicsSceneMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return hover(event);
    if (m_handlerActive)
        return offerMouse(event);
    const QPointF p = event->scenePos();
    if (!m_selection.isEmpty()) {
        // Until the pointer leaves the pixel of the press, the move is swallowed and the gesture
        // can still become a click. Once m_moved is set, coming back to that pixel doesn't undo
        // it.
        if (m_pendingClick && !m_moved) {
            if (viewPixel(p) == m_pressViewPos)
                return true;
            m_moved = true;
        }
        if (m_hitCode == HitItemHandle0 || m_hitCode == HitItemHandle1) {
            // The full distance since the press, which is why the press stored the handle's
            // position first.
            const QPointF delta = p - m_pressScenePos;
            itemHandle(m_hitCode == HitItemHandle0 ? 0 : 1)->dragBy(delta.x(), delta.y());
            tellMouse(event);
            return true;
        }
        if (m_selection.size() == 1)
            transformSingle(m_hitCode, p, m_startRect, event->modifiers());
        else
            transformMultiple(m_hitCode, p, m_startRect, event->modifiers());
        // Must follow the transformation: mapFromScene uses the band's rotation, which has just
        // changed, and an earlier call would put the label beside the pointer's place.
        if (m_hitCode == HitRotate)
            m_angleItem->setPos(mapFromScene(p));
        m_anchorGuide->refresh();
        return false;
    }
    const QPointF corner = m_rubberRect.bottomRight();
    // qFuzzyCompare doesn't work against 0, so both sides are shifted by 1. A move that leaves the
    // corner where it was needs no new search for items.
    if (qFuzzyCompare(p.x() + 1.0, corner.x() + 1.0) && qFuzzyCompare(p.y() + 1.0, corner.y() + 1.0))
        return false;
    m_rubberRect.setBottomRight(p);
    // Dragging up or to the left gives negative sizes: from (100, 100) to (40, 60) the area
    // becomes 60 by 40 at (40, 60). The raw rectangle keeps the press point as its fixed corner.
    const QRectF area = m_rubberRect.normalized();
    m_rubberItems = m_controller->itemsInRect(area, true);
    m_selectPath->setSelectionPath(area, m_rubberItems);
    tellMouse(event);
    return true;
}

void EditorObjectRubberBand::clickThrough(EditorObjectItem* item, const QPointF& scenePos)
{
    const QList<EditorObjectItem*> items = m_controller->objectItems(true);
    const int n = items.size();
    const int i = items.indexOf(item);
    if (n > 1 && i >= 0) {
        for (int step = 1; step <= n; ++step) {
            // Walks down the indexes and wraps round: with four items and the current one at 1, it
            // tries 0, 3 and 2. The extra + n is needed because % gives a negative result for a
            // negative number. If no other body lies under the point, the selection stays.
            const int j = ((i - step) % n + n) % n;
            if (j == i)
                continue;
            if (bodyContains(items.at(j), scenePos)) {
                setSelection({items.at(j)});
                break;
            }
        }
    }
    updateRect();
}

bool EditorObjectRubberBand::mouseRelease(QGraphicsSceneMouseEvent* event)
{
    // A release without a press that the band accepted isn't its concern.
    if (!m_pressed)
        return false;
    m_pressed = false;
    if (m_handlerActive) {
        m_handlerActive = false;
        return offerMouse(event);
    }
    const QPointF p = event->scenePos();
    // The handle acts at the release, by the code found at the press. The common clean-up below
    // still runs.
    if (m_hitCode == HitDelete) {
        m_controller->removeItems(m_selection);
    } else if (!m_shiftAtPress && !m_ctrlAtPress) {
        bool changed = false;
        if (m_selection.isEmpty()) {
            // The items caught by the last rubber band move become the selection; a plain click on
            // empty canvas leaves it empty.
            setSelection(m_rubberItems);
        } else if (m_selection.size() == 1 && m_pendingClick && !m_moved) {
            clickThrough(m_selection.first(), p);
        } else if (m_selection.size() == 1) {
            EditorObjectItem* item = m_selection.first();
            // A resize can leave the origin off centre. It is put right, and the anchor offset
            // after it, before the state is compared, so the comparison sees the final values.
            item->centerOrigin();
            item->updateAnchorOffset();
            updateRect();
            changed = m_pressState != item->saveBaseProperties(0);
        } else {
            // A turned line keeps its end points where they were shown, at rotation 0.
            for (EditorObjectItem* item : qAsConst(m_selection)) {
                if (!item->isLine() || item->rotation() == 0)
                    continue;
                // Both ends must be read in the scene before the rotation is cleared and mapped
                // back after it. A line from (-50, 0) to (50, 0), turned by 90 about its origin,
                // becomes one from (0, -50) to (0, 50) in its own frame.
                const QRectF r = item->rect();
                const QPointF a = item->mapToScene(r.topLeft());
                const QPointF b = item->mapToScene(r.bottomRight());
                item->setRotationDegrees(0);
                item->setRect(QRectF(item->mapFromScene(a), item->mapFromScene(b)), Qt::Alignment());
            }
            for (EditorObjectItem* item : qAsConst(m_selection)) {
                item->centerOrigin();
                item->updateAnchorOffset();
            }
            updateRect();
            changed = m_pressState != m_selection.first()->saveBaseProperties(0);
        }
        if (changed)
            notifyStateChange();
    }

    // Each path that didn't go to the handler meets here, deletion and Shift or Ctrl clicks
    // included, so nothing of this gesture reaches the next one.
    m_hitCode = HitNone;
    m_pressScenePos = QPointF(0, 0);
    m_shiftAtPress = m_ctrlAtPress = m_pendingClick = m_moved = false;
    m_rubberRect = QRectF();
    m_rubberItems.clear();
    m_pressState.clear();
    m_selectPath->hide();
    m_angleItem->hide();
    m_anchorGuide->refresh();
    m_sizeGuide->clear();
    m_alignGuide->reset();
    update();
    setStandardCursor(m_defaultCursor);
    // Taken after the edits and any state notice, so it holds the result of the gesture.
    takeSnapshot();
    tellMouse(event);
    emit requestLeaveFastMode();
    return true;
}

// ---- keys ----

bool EditorObjectRubberBand::handleKeyEvent(QKeyEvent* event)
{
    if (!event)
        return false;
    // Pressing or releasing a key while dragging updates the guides, so Alt can switch them during
    // the drag.
    if (m_pressed) {
        const bool guides = !(event->modifiers() & Qt::AltModifier);
        m_sizeGuide->setEnabled(guides);
        m_alignGuide->setEnabled(guides);
    }
    // With nothing selected, or on a key release, the band has nothing to do and offers the event
    // to the handler.
    if (event->type() != QEvent::KeyPress || m_selection.isEmpty())
        return offerKey(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        setSelection({});
        tellKey(event);
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        m_controller->removeItems(m_selection);
        tellKey(event);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        // The step shrinks as the zoom grows, so a nudge covers the same distance on screen: at
        // zoom 2 it is 0.5 units.
        const qreal step = 1.0 / zoom();
        QPointF delta;
        if (event->key() == Qt::Key_Left)
            delta.setX(-step);
        else if (event->key() == Qt::Key_Right)
            delta.setX(step);
        else if (event->key() == Qt::Key_Up)
            delta.setY(-step);
        else
            delta.setY(step);
        for (EditorObjectItem* item : qAsConst(m_selection)) {
            item->setPos(item->pos() + delta);
            item->updateAnchorOffset();
        }
        updateRect();
        // Starting a running QTimer restarts it, so a quick run of nudges keeps putting off its
        // timeout.
        m_stateTimer->start();
        tellKey(event);
        return true;
    }
    default:
        return offerKey(event);
    }
}
