/*
 * Snaps a nearly square resize to a square and draws the side length along two edges of the
 * object. setItem picks the object, snapSquare corrects a rectangle during the resize, followItem
 * copies position and rotation, and clear ends it. Snapping and painting both need m_item and
 * m_enabled; m_zoom turns their screen pixel limits into the object's units.
 */
#include "editor/objects/band/EditorObjectSizeGuideItem.h"

#include "editor/objects/EditorObjectItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

const QColor GuideColour(0, 204, 255);

// The tolerance is relative for large values and absolute below 1, so coordinates near zero still
// compare sensibly.
bool nearlyEqual(qreal a, qreal b)
{
    return qAbs(a - b) <= 1e-12 * qMax(qreal(1), qMax(qAbs(a), qAbs(b)));
}

// One dimension along the bottom edge of r: ticks, the line, two arrowheads and the label.
void paintDimension(QPainter* painter, const QRectF& r, qreal s, bool above)
{
    // s is the length of one screen pixel in the object's units: at zoom 2 it is 0.5, so the 16
    // pixel tick takes 8 units and the 32 pixel label box takes 16.
    const qreal g = 16 * s;
    const qreal m = 32 * s;
    const qreal edge = above ? r.top() : r.bottom();
    const qreal tickFrom = above ? r.top() - g : r.bottom();
    const qreal h = above ? r.top() - g / 2 : r.bottom() + g / 2;

    QPen pen(GuideColour);
    pen.setWidthF(s);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left(), tickFrom);
    path.lineTo(r.left(), tickFrom + g);
    path.moveTo(r.right(), tickFrom);
    path.lineTo(r.right(), tickFrom + g);
    path.moveTo(r.left(), h);
    path.lineTo(r.right(), h);
    painter->drawPath(path);

    painter->setPen(Qt::NoPen);
    painter->setBrush(GuideColour);
    const QPointF left[3] = {{r.left(), h}, {r.left() + g / 2, h - g / 3}, {r.left() + g / 2, h + g / 3}};
    const QPointF right[3] = {{r.right(), h}, {r.right() - g / 2, h - g / 3}, {r.right() - g / 2, h + g / 3}};
    painter->drawPolygon(left, 3);
    painter->drawPolygon(right, 3);

    // The label keeps its screen size: drawn unscaled about the label box's centre.
    const QRectF label = above ? QRectF(r.left(), r.top() - g - m, r.width(), m)
                               : QRectF(r.left(), edge + g, r.width(), m);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->save();
    painter->translate(label.center());
    painter->scale(s, s);
    // The box is divided by s because the painter is now scaled by s: at s = 0.5 a label 100 units
    // wide becomes 200, which lands on the same area while the font stays unscaled.
    const QRectF unscaled(-label.width() / (2 * s), -label.height() / (2 * s), label.width() / s,
                          label.height() / s);
    painter->drawText(unscaled, Qt::AlignHCenter | (above ? Qt::AlignBottom : Qt::AlignTop),
                      QStringLiteral("%1").arg(int(r.width())));
    painter->restore();
}

} // namespace

EditorObjectSizeGuideItem::EditorObjectSizeGuideItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    hide();
}

QRectF EditorObjectSizeGuideItem::boundingRect() const
{
    if (!m_item)
        return QRectF();
    // 48 is the 16 pixel tick plus the 32 pixel label box, with 2 units to spare. Only the right
    // and bottom grow, because paint puts the dimensions on those two sides.
    const qreal grow = 48.0 / m_zoom + 2;
    return m_item->rect().normalized().adjusted(0, 0, grow, grow);
}

bool EditorObjectSizeGuideItem::setItem(EditorObjectItem* item, bool enabled)
{
    prepareGeometryChange();
    // A refused object still stores the enabled flag, while any earlier object is let go.
    if (!item || !item->allowsFreeAspect()) {
        m_item = nullptr;
        m_enabled = enabled;
        hide();
        return false;
    }
    m_item = item;
    m_enabled = enabled;
    setPos(item->pos());
    setRotation(item->rotation());
    show();
    return true;
}

void EditorObjectSizeGuideItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!m_item || !enabled) {
        hide();
        return;
    }
    show();
    // followItem does nothing while disabled, so the position and rotation must be caught up here.
    followItem();
}

void EditorObjectSizeGuideItem::followItem()
{
    if (!m_item || !m_enabled)
        return;
    prepareGeometryChange();
    setPos(m_item->pos());
    setRotation(m_item->rotation());
    update();
}

void EditorObjectSizeGuideItem::clear()
{
    prepareGeometryChange();
    m_item = nullptr;
    // The next use starts enabled again, whatever setEnabled said before; the zoom is kept.
    m_enabled = true;
    hide();
}

// Hides the base class function of the same name: it only records the view zoom and does not
// transform the item.
void EditorObjectSizeGuideItem::setScale(qreal zoom)
{
    prepareGeometryChange();
    if (zoom > 0 && std::isfinite(zoom))
        m_zoom = zoom;
    update();
}

// rect is changed only when the result is true. movingSides holds Qt alignment flags for the
// dragged sides; the opposite sides stay put.
bool EditorObjectSizeGuideItem::snapSquare(QRectF& rect, int movingSides)
{
    if (!m_item || !m_enabled)
        return false;
    const QRectF n = rect.normalized();
    const bool mirrorX = rect.left() > rect.right();
    const bool mirrorY = rect.top() > rect.bottom();
    bool left = movingSides & Qt::AlignLeft;
    bool right = movingSides & Qt::AlignRight;
    bool top = movingSides & Qt::AlignTop;
    bool bottom = movingSides & Qt::AlignBottom;
    // A rectangle dragged past its fixed side is mirrored, and its dragged left side is the right
    // side of the normalized one.
    if (mirrorX)
        std::swap(left, right);
    if (mirrorY)
        std::swap(top, bottom);
    // The limit is in screen pixels: at zoom 2 a difference of 1.5 units or more does not snap.
    if (qAbs(n.width() - n.height()) >= 3.0 / m_zoom)
        return false;
    // A corner drag meets in the middle, 100 x 102 becoming 101 x 101. A single side takes the
    // other dimension instead: dragging the right side gives 102 x 102.
    const qreal m = (n.width() + n.height()) / 2;
    QRectF q = n;
    if (top && left)
        q.setTopLeft(n.bottomRight() - QPointF(m, m));
    else if (top && right)
        q.setTopRight(QPointF(n.left() + m, n.bottom() - m));
    else if (top)
        q.setTop(n.bottom() - n.width());
    else if (bottom && left)
        q.setBottomLeft(QPointF(n.right() - m, n.top() + m));
    else if (bottom && right)
        q.setBottomRight(n.topLeft() + QPointF(m, m));
    else if (bottom)
        q.setBottom(n.top() + n.width());
    else if (left)
        q.setLeft(n.right() - n.height());
    else if (right)
        q.setRight(n.left() + n.height());
    // Put the mirroring back, so the caller's left and right keep their meaning.
    if (mirrorX)
        q = QRectF(QPointF(q.right(), q.top()), QPointF(q.left(), q.bottom()));
    if (mirrorY)
        q = QRectF(QPointF(q.left(), q.bottom()), QPointF(q.right(), q.top()));
    // An already square rectangle reports no snap.
    if (nearlyEqual(q.left(), rect.left()) && nearlyEqual(q.top(), rect.top()) &&
        nearlyEqual(q.right(), rect.right()) && nearlyEqual(q.bottom(), rect.bottom()))
        return false;
    rect = q;
    return true;
}

void EditorObjectSizeGuideItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_item || !m_enabled)
        return;
    const QRectF r = m_item->rect().normalized();
    // Below 32 screen pixels there is no room: a side of 20 shows nothing at zoom 1 but is drawn
    // at zoom 2, where it covers 40.
    if (r.width() != r.height() || r.width() * m_zoom < 32)
        return;
    const qreal s = 1.0 / m_zoom;
    QFont font = painter->font();
    font.setPixelSize(16);
    painter->setFont(font);
    paintDimension(painter, r, s, false);
    painter->save();
    painter->translate(r.center());
    // A quarter turn about the centre maps a square onto itself and carries its top edge to the
    // right side, so the second dimension runs down the right.
    painter->rotate(90);
    painter->translate(-r.center());
    paintDimension(painter, r, s, true);
    painter->restore();
}
