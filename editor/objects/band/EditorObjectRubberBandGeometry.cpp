// The band's drag steps: moving, turning and resizing one item in its own frame, or a group
// inside the common frame, with the corner constraints and the guides' snapping.
#include "editor/objects/band/EditorObjectRubberBand.h"

#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/EditorObjectAlignGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBandAngleItem.h"
#include "editor/objects/band/EditorObjectRubberBandItemHandleItem.h"
#include "editor/objects/band/EditorObjectSizeGuideItem.h"

#include <QTransform>
#include <QtMath>

namespace {

// The sides of the rectangle that a frame handle moves, as alignment bits.
int movingSidesFor(int hitCode)
{
    int sides = 0;
    if (hitCode & EditorObjectRubberBand::HitLeft)
        sides |= Qt::AlignLeft;
    if (hitCode & EditorObjectRubberBand::HitRight)
        sides |= Qt::AlignRight;
    if (hitCode & EditorObjectRubberBand::HitTop)
        sides |= Qt::AlignTop;
    if (hitCode & EditorObjectRubberBand::HitBottom)
        sides |= Qt::AlignBottom;
    return sides;
}

// The sides that stay: the opposite ones, or the centre line with Ctrl.
Qt::Alignment fixedSidesFor(int hitCode, bool centred)
{
    // A corner code sets both flags, an edge code just one of them.
    const bool horizontal = hitCode & (EditorObjectRubberBand::HitLeft | EditorObjectRubberBand::HitRight);
    const bool vertical = hitCode & (EditorObjectRubberBand::HitTop | EditorObjectRubberBand::HitBottom);
    if (centred) {
        if (horizontal && vertical)
            return Qt::AlignCenter;
        // Naming both opposite sides stands for the centre line between them.
        return horizontal ? (Qt::AlignLeft | Qt::AlignRight) : (Qt::AlignTop | Qt::AlignBottom);
    }
    Qt::Alignment fixed;
    if (hitCode & EditorObjectRubberBand::HitLeft)
        fixed |= Qt::AlignRight;
    if (hitCode & EditorObjectRubberBand::HitRight)
        fixed |= Qt::AlignLeft;
    if (hitCode & EditorObjectRubberBand::HitTop)
        fixed |= Qt::AlignBottom;
    if (hitCode & EditorObjectRubberBand::HitBottom)
        fixed |= Qt::AlignTop;
    return fixed;
}

// Pointer straight above the centre is 0, right of it 90, below it 180; whole degrees.
int angleAround(const QPointF& centre, const QPointF& p)
{
    // The quarter turn added moves zero from the right to the top. The result runs from -90 to
    // 270: a pointer 10 left of and 10 above the centre gives -135 + 90 = -45.
    return qRound((qAtan2(p.y() - centre.y(), p.x() - centre.x()) + M_PI / 2) * 180.0 / M_PI);
}

// The side an edge drag derives from the moved one: its length by the aspect ratio, its
// direction kept, so dragging an edge across its opposite mirrors only that axis.
qreal otherSide(qreal moved, qreal factor, qreal current)
{
    // The moved side may be negative once its edge has crossed the opposite one, so only its
    // length counts: -60 with factor 2 gives 120, or -120 if the current side is already negative.
    const qreal length = qAbs(moved) * factor;
    return current < 0 ? -length : length;
}

} // namespace

// ---- drag geometry ----

bool EditorObjectRubberBand::transformSingle(int hitCode, const QPointF& p, const QRectF& start,
                                             Qt::KeyboardModifiers modifiers)
{
    // Works for exactly one selected item, whose start position must have been saved at the press.
    // The point is in scene coordinates, the start rectangle in the item's own.
    if (m_selection.size() != 1)
        return false;
    EditorObjectItem* item = m_selection.first();
    // Edge codes are combinable bits, so they are tested with a mask; body and rotate are compared
    // as whole values.
    if (hitCode & HitEdges) {
        resizeSingle(item, hitCode, p, start, modifiers);
        return true;
    }
    if (hitCode == HitBody) {
        // Measured from the press and not from the previous move, so a snap applied to one move
        // doesn't carry over into the next. The same point then goes to the band and the item,
        // which keeps them together.
        QPointF n = item->startPos() + (p - m_pressScenePos);
        m_alignGuide->snapMove(n, item->pos());
        setPos(n);
        item->setPos(n);
        m_alignGuide->updateGuides(false, item->pos());
        m_itemHandle0->setItem(item);
        m_itemHandle1->setItem(item);
        return true;
    }
    if (hitCode == HitRotate) {
        // The angle is absolute, taken from the pointer's direction, so the item's rotation when
        // the drag began plays no part.
        const int a = angleAround(pos(), p);
        setRotation(a);
        item->setRotationDegrees(a);
        m_angleItem->setAngle(a);
        emit angleChanged(a);
        return true;
    }
    return false;
}

void EditorObjectRubberBand::resizeSingle(EditorObjectItem* item, int hitCode, const QPointF& p, const QRectF& s,
                                          Qt::KeyboardModifiers modifiers)
{
    // Height over width of the rectangle at the press. The -1 marks a zero width: corners are then
    // left unconstrained, and edges use a factor of 1.
    const qreal ratio = s.width() != 0 ? s.height() / s.width() : -1;
    const bool line = item->isLine();
    QRectF r = item->rect();
    // In the item's own coordinates the sides are parallel to the axes, so the cases below need no
    // regard for its rotation.
    QPointF q = item->mapFromScene(p);
    const bool keep = modifiers & Qt::ShiftModifier;
    const bool centred = modifiers & Qt::ControlModifier;
    const QPointF c = s.center();
    // Reflects a point through the start centre for a Ctrl resize: with the centre at (50, 50),
    // (10, 20) gives (90, 80).
    const auto mirror = [&c](const QPointF& point) { return 2 * c - point; };

    switch (hitCode) {
    // In each corner case the opposite corner is set again from the start rectangle or the mirror,
    // never left as the last move put it. Ctrl can therefore be pressed or released during the
    // drag. The Shift constraint comes first, so that the mirrored corner follows the constrained
    // point.
    case HitTop | HitLeft:
        if (keep)
            q = constrainPoint(q, s.right(), s.bottom(), line, ratio);
        r.setTopLeft(q);
        r.setBottomRight(centred ? mirror(q) : s.bottomRight());
        break;
    case HitTop | HitRight:
        if (keep && !line)
            q = constrainPoint(q, s.left(), s.bottom(), false, ratio);
        r.setTopRight(q);
        r.setBottomLeft(centred ? mirror(q) : s.bottomLeft());
        break;
    case HitBottom | HitLeft:
        if (keep && !line)
            q = constrainPoint(q, s.right(), s.top(), false, ratio);
        r.setBottomLeft(q);
        r.setTopRight(centred ? mirror(q) : s.topRight());
        break;
    case HitBottom | HitRight:
        if (keep)
            q = constrainPoint(q, s.left(), s.top(), line, ratio);
        r.setBottomRight(q);
        r.setTopLeft(centred ? mirror(q) : s.topLeft());
        break;
    case HitTop:
    case HitBottom:
        if (hitCode == HitTop) {
            r.setTop(q.y());
            r.setBottom(centred ? 2 * c.y() - q.y() : s.bottom());
        } else {
            r.setBottom(q.y());
            r.setTop(centred ? 2 * c.y() - q.y() : s.top());
        }
        // Shift on an edge also changes the other axis, evenly about its centre. A start of 200 by
        // 100 has ratio 0.5, so a height dragged to 60 gives a width of 60 * 2 = 120.
        if (keep && !line) {
            const qreal w = otherSide(r.height(), ratio > 0 ? 1.0 / ratio : 1.0, r.width());
            const qreal cx = r.center().x();
            r.setLeft(cx - w / 2);
            r.setRight(cx + w / 2);
        }
        break;
    case HitLeft:
    case HitRight:
        if (hitCode == HitLeft) {
            r.setLeft(q.x());
            r.setRight(centred ? 2 * c.x() - q.x() : s.right());
        } else {
            r.setRight(q.x());
            r.setLeft(centred ? 2 * c.x() - q.x() : s.left());
        }
        if (keep && !line) {
            // The same rule with the axes exchanged: at ratio 0.5 a width of 300 gives a height of
            // 150.
            const qreal h = otherSide(r.width(), ratio > 0 ? ratio : 1.0, r.height());
            const qreal cy = r.center().y();
            r.setTop(cy - h / 2);
            r.setBottom(cy + h / 2);
        }
        break;
    // Any other combination of bits leaves the item, the guides and the band as they are.
    default:
        return;
    }

    const int moving = movingSidesFor(hitCode);
    // The alignment guide gets its turn only when the square snap reports nothing, so the two
    // don't both adjust one rectangle.
    if (!m_sizeGuide->snapSquare(r, moving))
        m_alignGuide->snapResize(r, moving, pos());
    item->setRect(r, fixedSidesFor(hitCode, centred));
    m_sizeGuide->followItem();
    m_alignGuide->updateGuides(true, pos());
    updateRect();
    updateCursor(hitCode, true);
}

QPointF EditorObjectRubberBand::mapBandToItemParent(EditorObjectItem* item, const QPointF& bandPoint,
                                                     const QPointF& bandPos) const
{
    // QTransform applies the last added step first, so the point is rotated about the band's
    // origin and then moved. With the band at (100, 100) turned by 90, (10, 0) becomes (0, 10) and
    // ends at (100, 110).
    QTransform t;
    t.translate(bandPos.x(), bandPos.y());
    t.rotate(rotation());
    QPointF scenePoint = t.map(bandPoint);
    if (parentItem())
        scenePoint = parentItem()->mapToScene(scenePoint);
    // An item's position is relative to its parent, so the scene point must be brought into that
    // parent's frame; without a parent the two are the same.
    return item->parentItem() ? item->parentItem()->mapFromScene(scenePoint) : scenePoint;
}

bool EditorObjectRubberBand::transformMultiple(int hitCode, const QPointF& p, const QRectF& start,
                                               Qt::KeyboardModifiers modifiers)
{
    if (m_selection.size() < 2)
        return false;
    if (hitCode & HitEdges) {
        resizeMultiple(hitCode, p, start, modifiers);
        return true;
    }
    if (hitCode == HitBody) {
        // The whole group takes the offset left after snapping, n - m_pressPos, added to each
        // item's saved start position. Distances between the items therefore stay as they were.
        QPointF n = m_pressPos + (p - m_pressScenePos);
        m_alignGuide->snapMove(n, pos());
        setPos(n);
        for (EditorObjectItem* item : qAsConst(m_selection))
            item->setPos(item->startPos() + (n - m_pressPos));
        m_alignGuide->updateGuides(false, pos());
        return true;
    }
    if (hitCode == HitRotate) {
        const QPointF c = pos();
        const int a = angleAround(c, p);
        // The band must be turned before the loop, because mapBandToItemParent reads its current
        // rotation. An item that began 50 to the right of the centre then lands 50 below it at 90
        // degrees.
        setRotation(a);
        for (EditorObjectItem* item : qAsConst(m_selection)) {
            item->setPos(mapBandToItemParent(item, item->startPos() - c, c));
            // The band's angle is added to the rotation saved at the press, not to the current
            // one: 30 at the start and 90 on the band give 120 however many moves led there.
            item->setRotationDegrees(qRound(item->startRotation() + a));
        }
        m_angleItem->setAngle(a);
        return true;
    }
    return false;
}

void EditorObjectRubberBand::resizeMultiple(int hitCode, const QPointF& p, const QRectF& s,
                                            Qt::KeyboardModifiers modifiers)
{
    // Unlike a single item, a group keeps its proportions with or without Shift, because
    // groupPlacement scales both axes by one factor taken from the width.
    const qreal ratio = s.width() != 0 ? s.height() / s.width() : -1;
    QRectF r = m_frameRect;
    // The pointer is needed in the band's frame, where both the frame rectangle and the start
    // rectangle are given.
    const QPointF q = mapFromScene(p);
    const bool centred = modifiers & Qt::ControlModifier;
    const QPointF c = s.center();
    const auto mirror = [&c](const QPointF& point) { return 2 * c - point; };
    QPointF k;
    switch (hitCode) {
    case HitTop | HitLeft:
        k = constrainToRatio(q, s.right(), s.bottom(), ratio);
        r.setTopLeft(k);
        r.setBottomRight(centred ? mirror(k) : s.bottomRight());
        break;
    case HitTop | HitRight:
        k = constrainToRatio(q, s.left(), s.bottom(), ratio);
        r.setTopRight(k);
        r.setBottomLeft(centred ? mirror(k) : s.bottomLeft());
        break;
    case HitBottom | HitLeft:
        k = constrainToRatio(q, s.right(), s.top(), ratio);
        r.setBottomLeft(k);
        r.setTopRight(centred ? mirror(k) : s.topRight());
        break;
    case HitBottom | HitRight:
        k = constrainToRatio(q, s.left(), s.top(), ratio);
        r.setBottomRight(k);
        r.setTopLeft(centred ? mirror(k) : s.topLeft());
        break;
    case HitTop:
    case HitBottom: {
        if (hitCode == HitTop) {
            r.setTop(q.y());
            r.setBottom(centred ? 2 * c.y() - q.y() : s.bottom());
        } else {
            r.setBottom(q.y());
            r.setTop(centred ? 2 * c.y() - q.y() : s.top());
        }
        // The height sets the width, spread evenly about the frame's horizontal centre, so an edge
        // drag scales the group as a corner drag does.
        const qreal w = otherSide(r.height(), ratio > 0 ? 1.0 / ratio : 1.0, r.width());
        const qreal cx = r.center().x();
        r.setLeft(cx - w / 2);
        r.setRight(cx + w / 2);
        break;
    }
    case HitLeft:
    case HitRight: {
        if (hitCode == HitLeft) {
            r.setLeft(q.x());
            r.setRight(centred ? 2 * c.x() - q.x() : s.right());
        } else {
            r.setRight(q.x());
            r.setLeft(centred ? 2 * c.x() - q.x() : s.left());
        }
        const qreal h = otherSide(r.width(), ratio > 0 ? ratio : 1.0, r.height());
        const qreal cy = r.center().y();
        r.setTop(cy - h / 2);
        r.setBottom(cy + h / 2);
        break;
    }
    default:
        return;
    }
    m_alignGuide->snapResize(r, movingSidesFor(hitCode), pos());
    applyGroupRect(r, fixedSidesFor(hitCode, centred));
    m_alignGuide->updateGuides(true, pos());
    updateCursor(hitCode, true);
}

EditorObjectRubberBand::GroupPlacement EditorObjectRubberBand::groupPlacement(EditorObjectItem* item,
                                                                              const QRectF& frame,
                                                                              const QPointF& bandPos) const
{
    // Everything is worked out from the geometry saved at the press, so repeated moves add no
    // rounding errors. Nothing is changed here; applyGroupRect puts the result into effect.
    const QRectF& s = m_startRect;
    qreal ws = qAbs(qAbs(s.width()) - 4);
    qreal wn = qAbs(qAbs(frame.width()) - 4);
    // The 2-unit margin of the frame is no part of the factor; an empty inner width must not
    // divide by zero.
    if (ws == 0) {
        // Adding the same amount to both keeps the factor at 1 while the frame is unchanged, where
        // 0 / 0 would have no value.
        ws += 0.000001;
        wn += 0.000001;
    }
    // A frame drawn out from 104 to 204 wide gives 200 / 100 = 2.
    const qreal k = qAbs(wn / ws);
    // A negative product means that the side has changed direction since the press. A frame that
    // was mirrored at the start and still is doesn't count as flipped.
    const bool mirrorX = (frame.right() - frame.left()) * (s.right() - s.left()) < 0;
    const bool mirrorY = (frame.bottom() - frame.top()) * (s.bottom() - s.top()) < 0;

    GroupPlacement placed;
    const QRectF r = item->startRect();
    const QPointF rc = r.center();
    const qreal sx = mirrorX ? -k : k;
    const qreal sy = mirrorY ? -k : k;
    // Scales about the centre of the item's own rectangle, so that centre stays and all
    // displacement goes into the position. Sides from -10 to 10 become -20 to 20 at factor 2, or
    // 20 to -20 when mirrored, which keeps the flip in the rectangle.
    const auto scaled = [&](const QPointF& point) {
        return QPointF(rc.x() + (point.x() - rc.x()) * sx, rc.y() + (point.y() - rc.y()) * sy);
    };
    placed.rect = QRectF(scaled(r.topLeft()), scaled(r.bottomRight()));

    const QPointF nc = frame.center();
    // The centre's shift plus the item's scaled distance from the band. If the centre moves from 0
    // to 50 and the factor is 2, an item 20 to the right lands at 50 + 40 = 90; mirrored about the
    // new centre, it lands at 10.
    QPointF d = (nc - s.center()) + (item->startPos() - bandPos) * k;
    if (mirrorX)
        d.setX(2 * nc.x() - d.x());
    if (mirrorY)
        d.setY(2 * nc.y() - d.y());
    placed.pos = mapBandToItemParent(item, d, bandPos);

    if (item->startRotation() != 0) {
        // One mirrored axis reverses the sense of rotation, so 30 becomes -30; two mirrored axes
        // cancel out and 30 stays.
        const qreal sign = mirrorX != mirrorY ? -1.0 : 1.0;
        placed.rotation = qRound(sign * item->startRotation()) % 360;
        placed.turn = true;
    }
    return placed;
}

void EditorObjectRubberBand::applyGroupRect(const QRectF& frame, Qt::Alignment fixedSides)
{
    // Read once, so that each item is placed against the same band position.
    const QPointF bandPos = pos();
    for (EditorObjectItem* item : qAsConst(m_selection)) {
        const GroupPlacement placed = groupPlacement(item, frame, bandPos);
        // Rectangle, position and rotation change one after the other, and listeners would
        // otherwise hear of the states between. The earlier blocking state is put back, not simply
        // cleared.
        const bool blocked = item->blockSignals(true);
        item->setRect(placed.rect, fixedSides);
        item->setPos(placed.pos);
        if (placed.turn)
            item->setRotationDegrees(placed.rotation);
        item->blockSignals(blocked);
    }
    // Qt requires this call before the bounding rectangle changes; without it the scene keeps
    // using the old area. The handles are laid out last, from the new frame.
    prepareGeometryChange();
    m_frameRect = frame;
    updateBoundingRect();
    layoutHandles();
    show();
}

QPointF EditorObjectRubberBand::constrainToRatio(const QPointF& point, qreal fixedX, qreal fixedY, qreal ratio)
{
    if (ratio <= 0)
        return point;
    const qreal dx = point.x() - fixedX;
    const qreal dy = point.y() - fixedY;
    // Zero counts as positive, so a pointer level with the fixed corner still gets a side: dx 100,
    // dy 0 and ratio 0.5 give a dy of 50.
    const auto sign = [](qreal v) { return v >= 0 ? 1.0 : -1.0; };
    // The axis that asks for the larger rectangle wins and the other coordinate follows. With
    // ratio 0.5, an offset of (30, 40) compares 30 with 80, so x becomes 80 and y stays.
    if (qAbs(dx) >= qAbs(dy) / ratio)
        return QPointF(point.x(), fixedY + sign(dy) * qAbs(dx) * ratio);
    return QPointF(fixedX + sign(dx) * qAbs(dy) / ratio, point.y());
}

QPointF EditorObjectRubberBand::constrainPoint(const QPointF& point, qreal fixedX, qreal fixedY, bool line,
                                               qreal ratio)
{
    if (!line)
        return constrainToRatio(point, fixedX, fixedY, ratio);
    const qreal dx = point.x() - fixedX;
    const qreal dy = point.y() - fixedY;
    // A level or upright line already lies on a multiple of 15 degrees, and a line of no length
    // has no direction to round.
    if (dx == 0 || dy == 0)
        return point;
    // Rounds the direction to 15 degree steps and keeps the length: an offset of (100, 40) is
    // about 21.8 degrees, becomes 15, and ends near (104, 27.9).
    const qreal theta = qDegreesToRadians(qRound(qRadiansToDegrees(qAtan2(dy, dx)) / 15.0) * 15.0);
    const qreal length = qSqrt(dx * dx + dy * dy);
    return QPointF(fixedX + length * qCos(theta), fixedY + length * qSin(theta));
}
