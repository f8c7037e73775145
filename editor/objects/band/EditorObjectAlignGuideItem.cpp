/*
 * Snaps moved or resized objects to the canvas, the scene axes and other objects, and draws guide
 * lines where they line up. setItems picks the selection; snapMove and snapResize then gather
 * candidates within the tolerance and shift the caller's proposed position or rectangle by the
 * nearest one on each axis. updateGuides gathers candidates afresh from the items' actual geometry
 * and shows those that nearly coincide. For a resize it reuses the sides that snapResize last
 * stored, so snapResize has to come first.
 */
#include "editor/objects/band/EditorObjectAlignGuideItem.h"

#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/EditorObjectRubberBand.h"

#include <QPainter>
#include <QPen>
#include <QtMath>

#include <cmath>

namespace {

const QColor GuideColour(0, 204, 255);

// The casts cut towards zero, so 10.7 becomes 10 and -3.7 becomes -3.
QLine truncatedLine(qreal x1, qreal y1, qreal x2, qreal y2)
{
    return QLine(int(x1), int(y1), int(x2), int(y2));
}

// Appends to the caller's list. The offset is what must be added to the moving value: reference
// 100 and moving 97 give 3, kept when the tolerance is at least 3.
struct Collector {
    QList<AlignCandidate>& list;
    bool vertical;
    qreal tolerance;
    void add(qreal reference, qreal moving, const QLine& line)
    {
        const qreal offset = reference - moving;
        if (qAbs(offset) <= tolerance)
            list.append(AlignCandidate{reference, offset, vertical, line});
    }
};

// Smallest offset wins; on a tie the earlier candidate does.
const AlignCandidate* winner(const QList<AlignCandidate>& list)
{
    const AlignCandidate* best = nullptr;
    for (const AlignCandidate& candidate : list) {
        if (!best || qAbs(candidate.offset) < qAbs(best->offset))
            best = &candidate;
    }
    return best;
}

// Handle direction clockwise from the top; -1 for sides that name no handle.
int handleDirection(int sides)
{
    // Corners get odd numbers and edges even ones, which snapResize relies on to tell them apart.
    const bool left = sides & Qt::AlignLeft;
    const bool right = sides & Qt::AlignRight;
    if (sides & Qt::AlignTop)
        return left ? 7 : right ? 1 : 0;
    if (sides & Qt::AlignBottom)
        return left ? 5 : right ? 3 : 4;
    if (left)
        return 6;
    if (right)
        return 2;
    return -1;
}

} // namespace

EditorObjectAlignGuideItem::EditorObjectAlignGuideItem(EditorObjectControlItem* controller, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_controller(controller)
{
    hide();
}

QRectF EditorObjectAlignGuideItem::canvasRect() const
{
    return m_controller ? m_controller->imageRect() : QRectF();
}

QList<EditorObjectItem*> EditorObjectAlignGuideItem::references() const
{
    QList<EditorObjectItem*> list;
    if (!m_controller)
        return list;
    const QList<EditorObjectItem*> visible = m_controller->objectItems(true);
    for (EditorObjectItem* item : visible) {
        // The moving items are left out, or the selection would snap to its own present place.
        if (!m_items.contains(item))
            list.append(item);
    }
    return list;
}

void EditorObjectAlignGuideItem::setItem(EditorObjectItem* item, bool enabled)
{
    QList<EditorObjectItem*> list;
    if (item)
        list.append(item);
    setItems(list, enabled);
}

void EditorObjectAlignGuideItem::setItems(const QList<EditorObjectItem*>& items, bool enabled)
{
    m_items = items;
    // An empty list leaves m_currentItem null, which makes both snap calls return false and
    // updateGuides hide the guides.
    m_currentItem = items.isEmpty() ? nullptr : items.first();
    m_enabled = enabled;
    m_lines.clear();
    setVisible(enabled);
    // Must come before m_boundingRect changes, so that the scene can drop the old area from its
    // index.
    prepareGeometryChange();
    m_canvasRect = canvasRect();
    m_boundingRect = m_canvasRect;
    update();
}

void EditorObjectAlignGuideItem::reset()
{
    m_currentItem = nullptr;
    m_enabled = true;
    hide();
}

void EditorObjectAlignGuideItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Hidden even when enabling; updateGuides shows the item once there are lines to draw.
    m_lines.clear();
    hide();
}

void EditorObjectAlignGuideItem::setScale(qreal zoom)
{
    // A view without a zoom yet must not turn the tolerances into infinities.
    if (zoom > 0 && std::isfinite(zoom))
        m_zoom = zoom;
    update();
}

// Scene bounds of the selection: as it stands when rect is null, else as it would be with rect
// applied. Several items without a rubber band then give an empty rectangle.
QRectF EditorObjectAlignGuideItem::selectionBounds(const QRectF* rect, const QPointF& position) const
{
    QRectF bounds;
    if (!rect) {
        for (EditorObjectItem* item : m_items)
            bounds = bounds.united(item->sceneBoundsOf(item->rect()));
        return bounds;
    }
    if (m_items.size() == 1)
        return m_items.first()->sceneBoundsOf(*rect);
    // Several items: where the band's group scaling would put each one, tried and undone.
    EditorObjectRubberBand* band = m_controller ? m_controller->rubberBand() : nullptr;
    if (!band)
        return bounds;
    for (EditorObjectItem* item : m_items) {
        const EditorObjectRubberBand::GroupPlacement placed = band->groupPlacement(item, *rect, position);
        // Signals stay off during the trial so that listeners don't see the temporary placement;
        // the earlier blocking state is put back afterwards.
        const bool blocked = item->blockSignals(true);
        const QPointF oldPos = item->pos();
        const qreal oldRotation = item->rotation();
        item->setPos(placed.pos);
        if (placed.turn)
            item->setRotationDegrees(placed.rotation);
        bounds = bounds.united(item->sceneBoundsOf(placed.rect));
        item->setPos(oldPos);
        if (placed.turn)
            item->setRotationDegrees(qRound(oldRotation));
        item->blockSignals(blocked);
    }
    return bounds;
}

// Collects targets for a move. Their order matters, since winner keeps the earlier one on a tie:
// the scene axes and canvas edges come before other objects.
void EditorObjectAlignGuideItem::moveCandidates(const QPointF& proposed, const QPointF& current,
                                                QList<AlignCandidate>& vertical,
                                                QList<AlignCandidate>& horizontal) const
{
    vertical.clear();
    horizontal.clear();
    // The items are taken to sit at current, so their bounds are moved by the difference: a left
    // edge at 10 with current x 10 and proposed x 25 is tested at 25.
    const QRectF m = selectionBounds(nullptr, current).translated(proposed - current);
    const QRectF c = canvasRect();
    const QRectF u = c.united(m);
    const qreal t = tolerance();
    Collector v{vertical, true, t};
    Collector h{horizontal, false, t};

    v.add(0, proposed.x(), truncatedLine(0, u.top(), 0, u.bottom()));
    v.add(0, m.left(), truncatedLine(0, u.top(), 0, u.bottom()));
    v.add(c.left(), m.left(), truncatedLine(c.left(), u.top(), c.left(), u.bottom()));
    v.add(c.right(), m.left(), truncatedLine(c.right(), u.top(), c.right(), u.bottom()));
    v.add(0, m.right(), truncatedLine(0, u.top(), 0, u.bottom()));
    v.add(c.left(), m.right(), truncatedLine(c.left(), u.top(), c.left(), u.bottom()));
    v.add(c.right(), m.right(), truncatedLine(c.right(), u.top(), c.right(), u.bottom()));

    h.add(0, proposed.y(), truncatedLine(u.left(), 0, u.right(), 0));
    h.add(0, m.top(), truncatedLine(u.left(), 0, u.right(), 0));
    h.add(c.top(), m.top(), truncatedLine(u.left(), c.top(), u.right(), c.top()));
    h.add(c.bottom(), m.top(), truncatedLine(u.left(), c.bottom(), u.right(), c.bottom()));
    h.add(0, m.bottom(), truncatedLine(u.left(), 0, u.right(), 0));
    h.add(c.top(), m.bottom(), truncatedLine(u.left(), c.top(), u.right(), c.top()));
    h.add(c.bottom(), m.bottom(), truncatedLine(u.left(), c.bottom(), u.right(), c.bottom()));

    const QPointF mc = m.center();
    const QList<EditorObjectItem*> others = references();
    for (EditorObjectItem* item : others) {
        const QRectF r = item->sceneBoundsOf(item->rect());
        const qreal top = qMin(m.top(), r.top());
        const qreal bottom = qMax(m.bottom(), r.bottom());
        const qreal left = qMin(m.left(), r.left());
        const qreal right = qMax(m.right(), r.right());
        const QPointF rc = r.center();
        // Centre lines run from the other object to the selection's centre; edge lines cover both
        // boxes. Each stands at the reference coordinate, where the selection lands after snapping
        // to it.
        v.add(rc.x(), mc.x(), truncatedLine(rc.x(), rc.y(), rc.x(), mc.y()));
        v.add(r.left(), mc.x(), truncatedLine(r.left(), r.top(), r.left(), mc.y()));
        v.add(r.right(), mc.x(), truncatedLine(r.right(), r.top(), r.right(), mc.y()));
        v.add(r.left(), m.left(), truncatedLine(r.left(), top, r.left(), bottom));
        v.add(r.right(), m.left(), truncatedLine(r.right(), top, r.right(), bottom));
        v.add(r.left(), m.right(), truncatedLine(r.left(), top, r.left(), bottom));
        v.add(r.right(), m.right(), truncatedLine(r.right(), top, r.right(), bottom));
        h.add(rc.y(), mc.y(), truncatedLine(rc.x(), rc.y(), mc.x(), rc.y()));
        h.add(r.top(), mc.y(), truncatedLine(r.left(), r.top(), mc.x(), r.top()));
        h.add(r.bottom(), mc.y(), truncatedLine(r.left(), r.bottom(), mc.x(), r.bottom()));
        h.add(r.top(), m.top(), truncatedLine(left, r.top(), right, r.top()));
        h.add(r.bottom(), m.top(), truncatedLine(left, r.bottom(), right, r.bottom()));
        h.add(r.top(), m.bottom(), truncatedLine(left, r.top(), right, r.top()));
        h.add(r.bottom(), m.bottom(), truncatedLine(left, r.bottom(), right, r.bottom()));
    }
}

// Collects targets for the named sides of m alone, so an edge that stays fixed can't cause a snap.
// Centres aren't tested, unlike in moveCandidates.
void EditorObjectAlignGuideItem::resizeCandidates(const QRectF& m, int sides, QList<AlignCandidate>& vertical,
                                                  QList<AlignCandidate>& horizontal) const
{
    vertical.clear();
    horizontal.clear();
    const QRectF c = canvasRect();
    const QRectF u = c.united(m);
    const qreal t = tolerance();
    Collector v{vertical, true, t};
    Collector h{horizontal, false, t};
    const auto canvasX = [&](qreal moving) {
        for (qreal x : {qreal(0), c.left(), c.right()})
            v.add(x, moving, truncatedLine(x, u.top(), x, u.bottom()));
    };
    const auto canvasY = [&](qreal moving) {
        for (qreal y : {qreal(0), c.top(), c.bottom()})
            h.add(y, moving, truncatedLine(u.left(), y, u.right(), y));
    };
    if (sides & Qt::AlignLeft)
        canvasX(m.left());
    if (sides & Qt::AlignRight)
        canvasX(m.right());
    if (sides & Qt::AlignTop)
        canvasY(m.top());
    if (sides & Qt::AlignBottom)
        canvasY(m.bottom());

    const QList<EditorObjectItem*> others = references();
    for (EditorObjectItem* item : others) {
        const QRectF r = item->sceneBoundsOf(item->rect());
        const qreal top = qMin(m.top(), r.top());
        const qreal bottom = qMax(m.bottom(), r.bottom());
        const qreal left = qMin(m.left(), r.left());
        const qreal right = qMax(m.right(), r.right());
        const auto objectX = [&](qreal moving) {
            for (qreal x : {r.left(), r.right()})
                v.add(x, moving, truncatedLine(x, top, x, bottom));
        };
        const auto objectY = [&](qreal moving) {
            for (qreal y : {r.top(), r.bottom()})
                h.add(y, moving, truncatedLine(left, y, right, y));
        };
        if (sides & Qt::AlignLeft)
            objectX(m.left());
        if (sides & Qt::AlignRight)
            objectX(m.right());
        if (sides & Qt::AlignTop)
            objectY(m.top());
        if (sides & Qt::AlignBottom)
            objectY(m.bottom());
    }
}

// Shifts position in place, each axis by its own winner. With offsets 3 and -2, (97, 52) becomes
// (100, 50); an axis without candidates stays as it is. False means position is unchanged.
bool EditorObjectAlignGuideItem::snapMove(QPointF& position, const QPointF& current)
{
    if (!m_currentItem || !m_enabled)
        return false;
    QList<AlignCandidate> vertical;
    QList<AlignCandidate> horizontal;
    moveCandidates(position, current, vertical, horizontal);
    if (vertical.isEmpty() && horizontal.isEmpty())
        return false;
    if (const AlignCandidate* v = winner(vertical))
        position.rx() += v->offset;
    if (const AlignCandidate* h = winner(horizontal))
        position.ry() += h->offset;
    return true;
}

bool EditorObjectAlignGuideItem::snapResize(QRectF& rect, int movingSides, const QPointF& position)
{
    const qreal t = tolerance();
    // A line dragged nearly upright or level becomes exactly so, whatever else snaps.
    if (m_items.size() == 1 && m_enabled && m_currentItem && m_currentItem->isLine()) {
        // For a line, left and top are one end, right and bottom the other. The dragged end takes
        // the fixed end's coordinate; this can alter rect even when the method later returns
        // false.
        const bool startMoves = movingSides & Qt::AlignTop;
        if (qAbs(rect.left() - rect.right()) < t) {
            if (startMoves)
                rect.setLeft(rect.right());
            else
                rect.setRight(rect.left());
        } else if (qAbs(rect.top() - rect.bottom()) < t) {
            if (startMoves)
                rect.setTop(rect.bottom());
            else
                rect.setBottom(rect.top());
        }
    }
    if (!m_currentItem || !m_enabled)
        return false;

    int d = handleDirection(movingSides);
    if (d < 0)
        return false;
    // A handle dragged past the opposite edge inverts the rectangle, so it is renamed to where it
    // now lies: right (2) becomes left (6), top right (1) becomes top left (7).
    if (rect.left() > rect.right()) {
        static const int mirrorX[8] = {0, 7, 6, 5, 4, 3, 2, 1};
        d = mirrorX[d];
    }
    if (rect.top() > rect.bottom()) {
        static const int mirrorY[8] = {4, 3, 2, 1, 0, 7, 6, 5};
        d = mirrorY[d];
    }

    // Several items are treated as unturned. The angle is brought into the range from 0 to below
    // 360: 450 becomes 90, and -30 becomes 330.
    qreal a = m_items.size() == 1 ? m_currentItem->rotation() : 0.0;
    a -= 360.0 * int(a / 360.0);
    if (a < 0)
        a += 360.0;
    // Each quarter turn carries the handle two steps clockwise. Top right (1) at 100 degrees
    // becomes bottom right (3) with 10 left over. Exactly 90 isn't reduced, so it counts as turned
    // below.
    while (a > 90) {
        a -= 90;
        d = (d + 2) % 8;
    }

    int sides = 0;
    // Even directions are edge handles, which snap only when the remaining angle is 0.
    if (d % 2 == 0) {
        if (a != 0)
            return false;
        static const int edge[4] = {Qt::AlignTop, Qt::AlignRight, Qt::AlignBottom, Qt::AlignLeft};
        sides = edge[d / 2];
    } else if (a == 0) {
        static const int corner[4] = {Qt::AlignTop | Qt::AlignRight, Qt::AlignBottom | Qt::AlignRight,
                                      Qt::AlignBottom | Qt::AlignLeft, Qt::AlignTop | Qt::AlignLeft};
        sides = corner[d / 2];
    } else {
        // A turned item snaps only the side that leads in the scene.
        static const int leading[4] = {Qt::AlignRight, Qt::AlignBottom, Qt::AlignLeft, Qt::AlignTop};
        // For angles above 0 and up to 90, the top right corner reaches furthest right, the bottom
        // right one furthest down, and so on round.
        sides = leading[d / 2];
    }
    // updateGuides needs these scene sides, which can differ from movingSides once the item is
    // turned or inverted.
    m_lastResizeSides = sides;

    QList<AlignCandidate> vertical;
    QList<AlignCandidate> horizontal;
    resizeCandidates(selectionBounds(&rect, position), sides, vertical, horizontal);
    if (vertical.isEmpty() && horizontal.isEmpty())
        return false;
    const AlignCandidate* vw = winner(vertical);
    const AlignCandidate* hw = winner(horizontal);
    QPointF v(vw ? vw->offset : 0.0, hw ? hw->offset : 0.0);
    // The offset is in scene coordinates but rect is in the item's own. Subtracting the mapped
    // origin removes the item's position and leaves the turn: at 90 degrees a scene offset of (5,
    // 0) becomes (0, -5).
    if (m_items.size() == 1)
        v = m_currentItem->mapFromScene(v) - m_currentItem->mapFromScene(QPointF(0, 0));
    // The handle's own sides are changed here, not the scene sides; the part of v along an axis
    // the handle doesn't move is dropped.
    if (movingSides & Qt::AlignTop)
        rect.setTop(rect.top() + v.y());
    else if (movingSides & Qt::AlignBottom)
        rect.setBottom(rect.bottom() + v.y());
    if (movingSides & Qt::AlignLeft)
        rect.setLeft(rect.left() + v.x());
    else if (movingSides & Qt::AlignRight)
        rect.setRight(rect.right() + v.x());
    return true;
}

void EditorObjectAlignGuideItem::updateGuides(bool resize, const QPointF& position)
{
    if (!m_currentItem || !m_enabled) {
        hide();
        return;
    }
    QList<AlignCandidate> vertical;
    QList<AlignCandidate> horizontal;
    // The actual geometry is measured here: a resize passes no rectangle, and a move passes
    // position twice for a shift of zero.
    if (resize)
        resizeCandidates(selectionBounds(nullptr, position), m_lastResizeSides, vertical, horizontal);
    else
        moveCandidates(position, position, vertical, horizontal);
    QList<QLine> lines;
    for (const QList<AlignCandidate>* list : {&vertical, &horizontal}) {
        for (const AlignCandidate& candidate : *list) {
            // Besides being within the tolerance, the edges must already meet to within one unit:
            // 0.4 shows a line, 3 doesn't.
            if (qAbs(candidate.offset) < 1.0)
                lines.append(candidate.line);
        }
    }
    // A line that is upright or level after rounding gets a guide along itself: ends at x 9.8 and
    // 10.2 both round to 10.
    if (resize && m_currentItem->isLine()) {
        const QRectF r = m_currentItem->rect();
        const QPointF a(qRound(r.left()), qRound(r.top()));
        const QPointF b(qRound(r.right()), qRound(r.bottom()));
        if (a.x() == b.x() || a.y() == b.y()) {
            const QPoint sa = m_currentItem->mapToScene(a).toPoint();
            const QPoint sb = m_currentItem->mapToScene(b).toPoint();
            lines.append(QLine(sa, sb));
        }
    }
    if (!lines.isEmpty()) {
        setLines(lines);
        if (!isVisible())
            show();
    } else if (isVisible()) {
        hide();
    }
}

void EditorObjectAlignGuideItem::setLines(const QList<QLine>& lines)
{
    prepareGeometryChange();
    if (lines != m_lines)
        m_lines = lines;
    // Starts from the canvas again at each call, so the bounds shrink once far lines are gone.
    QRectF bounds = m_canvasRect;
    for (const QLine& line : qAsConst(m_lines)) {
        for (const QPoint& p : {line.p1(), line.p2()}) {
            bounds.setLeft(qMin(bounds.left(), qreal(p.x())));
            bounds.setRight(qMax(bounds.right(), qreal(p.x())));
            bounds.setTop(qMin(bounds.top(), qreal(p.y())));
            bounds.setBottom(qMax(bounds.bottom(), qreal(p.y())));
        }
    }
    m_boundingRect = bounds;
    update();
}

void EditorObjectAlignGuideItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen pen(GuideColour);
    // Keeps the line one pixel wide on screen: at zoom 4 the width is 0.25 scene units.
    pen.setWidthF(1.0 / m_zoom);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    for (const QLine& line : qAsConst(m_lines))
        painter->drawLine(line);
}
