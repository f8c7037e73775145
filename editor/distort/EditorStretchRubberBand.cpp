/*
 * Keeps two pairs of guide lines over an image, lets the mouse drag a single line or the band
 * between a pair, and draws them. A guide value is a negated item coordinate: value v is drawn at
 * -v, so the upper guide holds the larger number. Dragging a guide changes its value, while
 * dragging a band moves the whole item's position, and parameters() reports both. A press records
 * what was hit, moves go through drag(), and the release emits commit. setStripParameters then
 * folds the position back into the guide values.
 */
#include "editor/distort/EditorStretchRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/objects/RotatedPixmap.h"
#include "editor/scene/ViewportCursor.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Grab tolerance and least gap between a pair of guides, in screen pixels.
constexpr double kGrabPixels = 6.0;
constexpr double kGapPixels = 16.0;

constexpr int kGuideFlags = EditorStretchRubberBand::UpperGuide | EditorStretchRubberBand::LowerGuide |
                            EditorStretchRubberBand::LeftGuide | EditorStretchRubberBand::RightGuide;
constexpr int kMoveFlags = EditorStretchRubberBand::BetweenHorizontal | EditorStretchRubberBand::BetweenVertical;

// Stored numbers are outside input: what is no number reads as 0.
double finiteOr0(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// The bounds may come in either order and are cut to whole numbers, as the drawn lines are: for
// 100.7 and -100.2 the range is -100 to 100, with both ends left out.
bool strictlyBetween(double v, double a, double b)
{
    const double lo = std::min(int(a), int(b));
    const double hi = std::max(int(a), int(b));
    return v > lo && v < hi;
}

} // namespace

EditorStretchRubberBand::EditorStretchRubberBand(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    const QString path = themeImagePath(QStringLiteral("cursor_resize.png"));
    QPixmap image = ResourcePicture::pixmap(path);
    if (!image.isNull()) {
        if (path.contains(QLatin1String("@2x")))
            image.setDevicePixelRatio(2.0);
        // The hot spot is given in logical pixels: a picture 64 pixels wide at ratio 2 has its
        // middle at 16. If the picture could not be loaded, the cursor map stays empty.
        const double ratio = image.devicePixelRatio();
        const QPixmap turned = rotatedPixmap(image, 90);
        m_cursors.insert(Qt::SizeVerCursor,
                         QCursor(image, int(image.width() / ratio / 2), int(image.height() / ratio / 2)));
        m_cursors.insert(Qt::SizeHorCursor,
                         QCursor(turned, int(turned.width() / ratio / 2), int(turned.height() / ratio / 2)));
    }
}

EditorStretchRubberBand::~EditorStretchRubberBand() = default;

void EditorStretchRubberBand::setView(GraphicsView* view)
{
    m_view = view;
}

// Falls back to 1 without a view or a positive zoom, so callers can divide by it.
double EditorStretchRubberBand::zoom() const
{
    return m_view && m_view->zoom() > 0 ? m_view->zoom() : 1.0;
}

void EditorStretchRubberBand::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    setPos(0, 0);
    m_rect = rect;
    resetGuides();
    setRotation(0);
}

// The lines cut the image into thirds. For a height of 600 the values are 100 and -100, drawn at y
// -100 and 100, which is 200 and 400 from the top edge at -300.
void EditorStretchRubberBand::resetGuides()
{
    const double w = m_rect.width(), h = m_rect.height();
    m_upperGuide = h / 6;
    m_lowerGuide = -h / 6;
    m_leftGuide = w / 6;
    m_rightGuide = -w / 6;
    update();
}

void EditorStretchRubberBand::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    update();
    emit changed();
}

QVariantMap EditorStretchRubberBand::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), m_mode);
    map.insert(QStringLiteral("rect"), m_rect);
    // Values are negated positions, so "bottomPoint", the larger one, is the line drawn higher up.
    // In the same way "leftPoint" holds the right guide, which starts out on the right of the
    // image.
    map.insert(QStringLiteral("bottomPoint"), std::max(m_upperGuide, m_lowerGuide));
    map.insert(QStringLiteral("topPoint"), std::min(m_upperGuide, m_lowerGuide));
    // The vertical pair is reported as it stands: in the two-guide mode crossed guides give
    // the cut an empty band rather than the one between them.
    map.insert(QStringLiteral("leftPoint"), m_rightGuide);
    map.insert(QStringLiteral("rightPoint"), m_leftGuide);
    // m_pressFlags outlives the release of a dragged guide, so a reader called from commit still
    // learns which guide was moved and the value it had when pressed.
    if (m_mode == BothPairs && m_pressFlags != 0) {
        map.insert(QStringLiteral("lastPoint"), m_pressValue);
        int handle = 0;
        if (m_pressFlags & RightGuide)
            handle = 4;
        else if (m_pressFlags & LeftGuide)
            handle = 3;
        else if (m_pressFlags & LowerGuide)
            handle = 2;
        else if (m_pressFlags & UpperGuide)
            handle = 1;
        if (handle)
            map.insert(QStringLiteral("lastHandle"), handle);
    }
    // The centre is measured from the image's top left corner: a 1200 x 600 rectangle with the
    // band unmoved gives (600, 300). After a band drag this changes while the guide values stay,
    // so a reader must combine the two.
    map.insert(QStringLiteral("center"), pos() - m_rect.topLeft());
    map.insert(QStringLiteral("angle"), rotation());
    return map;
}

// Strip edges are measured from the image's top left corner and turned into guide values. With the
// top at -300, "dsty1" of 200 becomes -200 + 300 = 100. A missing key reads as 0, which puts the
// guide on the top or left edge. An "update" entry that is true sets both pairs whatever the mode.
void EditorStretchRubberBand::setStripParameters(const QVariantMap& strips)
{
    const bool update = strips.value(QStringLiteral("update")).toBool();
    auto read = [&strips](const char* key) { return finiteOr0(strips.value(QLatin1String(key)).toDouble()); };
    if (m_mode == BothPairs || m_mode == HorizontalPair || update) {
        m_upperGuide = -read("dsty1") - m_rect.top();
        m_lowerGuide = -read("dsty2") - m_rect.top();
    }
    if (m_mode == BothPairs || m_mode == VerticalPair || update) {
        m_leftGuide = -read("dstx1") - m_rect.left();
        m_rightGuide = -read("dstx2") - m_rect.left();
    }
    // The new values already hold the full position, so a leftover offset from a band drag would
    // shift the lines twice. Clearing the flags drops "lastHandle" from later maps.
    m_pressFlags = 0;
    setPos(0, 0);
    // The local flag named update hides the method, so the call has to be qualified.
    QGraphicsObject::update();
}

// Guides are tested before the bands, and the first match wins: where lines cross, a horizontal
// one is taken. The tolerance stays 6 pixels on screen, which is 12 image units at zoom 0.5.
// Inside both bands the two flags are combined, and the drag then moves in both directions.
int EditorStretchRubberBand::hitTest(const QPointF& p) const
{
    const double t = kGrabPixels / zoom();
    const double py = -p.y(), px = -p.x();
    const bool horizontal = m_mode == BothPairs || m_mode == HorizontalPair;
    const bool vertical = m_mode == BothPairs || m_mode == VerticalPair;
    if (horizontal) {
        if (std::abs(py - m_upperGuide) < t)
            return UpperGuide;
        if (std::abs(py - m_lowerGuide) < t)
            return LowerGuide;
    }
    if (vertical) {
        if (std::abs(px - m_rightGuide) < t)
            return RightGuide;
        if (std::abs(px - m_leftGuide) < t)
            return LeftGuide;
    }
    int flags = 0;
    if (horizontal && strictlyBetween(py, m_upperGuide, m_lowerGuide))
        flags |= BetweenHorizontal;
    if (vertical && strictlyBetween(px, m_leftGuide, m_rightGuide))
        flags |= BetweenVertical;
    return flags;
}

bool EditorStretchRubberBand::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_view || !event)
        return false;
    const QPointF scenePos = event->scenePos();
    const QPointF p = mapFromScene(scenePos);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        m_pressed = true;
        m_pressPos = p;
        m_pressScenePos = scenePos;
        m_grabOffset = 0;
        // Two copies are kept because they end at different times: m_dragFlags is cleared on
        // release, while m_pressFlags may stay for parameters().
        m_pressFlags = m_dragFlags = hitTest(p);
        if (m_pressFlags & UpperGuide) {
            m_pressValue = m_upperGuide;
            // Keeps the line from jumping to the mouse. A guide at 100 pressed at y -97 gives an
            // offset of 3, and drag() computes 3 + 97 = 100 until the mouse moves.
            m_grabOffset = p.y() + m_upperGuide;
        } else if (m_pressFlags & LowerGuide) {
            m_pressValue = m_lowerGuide;
            m_grabOffset = p.y() + m_lowerGuide;
        } else if (m_pressFlags & LeftGuide) {
            m_pressValue = m_leftGuide;
            m_grabOffset = p.x() + m_leftGuide;
        } else if (m_pressFlags & RightGuide) {
            m_pressValue = m_rightGuide;
            m_grabOffset = p.x() + m_rightGuide;
        } else if (m_pressFlags & kMoveFlags) {
            // Taken in scene coordinates, because a band drag moves the item and with it the item
            // coordinates under the mouse.
            m_moveOffset = scenePos - pos();
            setCursorShape(Qt::ClosedHandCursor);
        }
        update();
        return true;
    case QEvent::GraphicsSceneMouseMove: {
        // With no button down this is hovering: the cursor shows what a press would grab, and the
        // event is left unhandled.
        if (event->buttons() == Qt::NoButton) {
            const int flags = hitTest(p);
            int shape = Qt::ArrowCursor;
            if (flags & (UpperGuide | LowerGuide))
                shape = Qt::SizeVerCursor;
            else if (flags & (LeftGuide | RightGuide))
                shape = Qt::SizeHorCursor;
            else if (flags & kMoveFlags)
                shape = Qt::OpenHandCursor;
            setCursorShape(shape);
            return false;
        }
        const bool changedNow = drag(p, scenePos);
        if (m_dragFlags & kMoveFlags)
            m_view->autoScrollIfNeeded(scenePos);
        if (changedNow)
            emit changed();
        return changedNow;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // Only a press that grabbed a guide leaves "lastHandle" and "lastPoint" in the map.
        if (!(m_pressFlags & kGuideFlags))
            m_pressFlags = 0;
        // Emitted on every release, even after a click that moved nothing. The flags of a band
        // drag must be cleared before this, since the receiver may read parameters() from within
        // the signal.
        emit commit();
        m_dragFlags = 0;
        m_pressed = false;
        m_grabOffset = 0;
        m_moveOffset = QPointF(0, 0);
        m_view->stopAutoScroll();
        update();
        setCursorShape(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

// Returns whether the caller should emit changed. A guide drag whose limited value equals the old
// one returns false; a band drag returns true even when it is stopped at an edge.
bool EditorStretchRubberBand::drag(const QPointF& p, const QPointF& scenePos)
{
    const double gap = kGapPixels / zoom();
    const bool bothPairs = m_mode == BothPairs;
    double* guide = nullptr;
    double value = 0;
    if (m_dragFlags & (UpperGuide | LowerGuide)) {
        value = m_grabOffset - p.y();
        if (m_dragFlags & UpperGuide) {
            guide = &m_upperGuide;
            // The gap of 16 screen pixels holds only while both pairs are in use; with a single
            // pair the guides may cross.
            if (bothPairs)
                value = std::max(value, m_lowerGuide + gap);
        } else {
            guide = &m_lowerGuide;
            if (bothPairs)
                value = std::min(value, m_upperGuide - gap);
        }
        // The guide stays over the image.
        value = std::min(value, m_rect.bottom() + pos().y());
        // The line is drawn in the scene at pos().y() minus the value. For a centred image 600
        // high the largest value is 300 + pos().y(), which puts the line at -300, the top edge.
        value = std::max(value, m_rect.top() + pos().y());
    } else if (m_dragFlags & (LeftGuide | RightGuide)) {
        value = m_grabOffset - p.x();
        if (m_dragFlags & LeftGuide) {
            guide = &m_leftGuide;
            if (bothPairs)
                value = std::max(value, m_rightGuide + gap);
        } else {
            guide = &m_rightGuide;
            if (bothPairs)
                value = std::min(value, m_leftGuide - gap);
        }
        value = std::min(value, m_rect.right() + pos().x());
        value = std::max(value, m_rect.left() + pos().x());
    }
    if (guide) {
        if (value == *guide)
            return false;
        *guide = value;
        update();
        return true;
    }
    if (!(m_dragFlags & kMoveFlags))
        return false;
    QPointF next = scenePos - m_moveOffset;
    // All four guides stay over the image: the band stops when its outermost guide meets an edge.
    if (m_dragFlags & BetweenHorizontal) {
        // The smaller value is the line drawn lowest. With guides at 100 and -100 in an image 600
        // high, the position may run from -200 to 200, where the outer line reaches an edge.
        next.setY(std::min(next.y(), m_rect.bottom() + std::min(m_upperGuide, m_lowerGuide)));
        next.setY(std::max(next.y(), m_rect.top() + std::max(m_upperGuide, m_lowerGuide)));
    } else {
        // Outside this pair's band the position on this axis is kept, so the drag runs along the
        // other axis alone.
        next.setY(pos().y());
    }
    if (m_dragFlags & BetweenVertical) {
        next.setX(std::min(next.x(), m_rect.right() + std::min(m_leftGuide, m_rightGuide)));
        next.setX(std::max(next.x(), m_rect.left() + std::max(m_leftGuide, m_rightGuide)));
    } else {
        next.setX(pos().x());
    }
    setPos(next);
    return true;
}

void EditorStretchRubberBand::setCursorShape(int shape)
{
    if (!m_view)
        return;
    setViewportCursor(m_view->viewport(), m_cursors, shape, m_lastCursorShape);
}

void EditorStretchRubberBand::onTimeout()
{
    update();
}

// The lines run far past the image so that they cross the whole view. The fixed square decides the
// size for ordinary previews; on the right the image's own term takes over once its width passes
// 2150, as 6 x 2150 + 700 = 13600.
QRectF EditorStretchRubberBand::boundingRect() const
{
    const QRectF wide(4 * m_rect.left(), 4 * m_rect.top(), 8 * m_rect.width(), 8 * m_rect.height());
    return wide.adjusted(-700, -700, 700, 700).united(QRectF(-13600, -13600, 27200, 27200));
}

void EditorStretchRubberBand::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double z = zoom();
    const QRectF bounds = boundingRect();
    painter->save();
    painter->setClipRect(bounds);
    QPen pen(QColor(170, 170, 170, 255));
    // Dividing by the zoom keeps the line one pixel wide on screen.
    pen.setWidthF(1.0 / z);
    // Other caps would lengthen each dash and close the gaps of the dashed pass.
    pen.setCapStyle(Qt::FlatCap);
    painter->setBrush(Qt::NoBrush);
    const bool horizontal = m_mode == BothPairs || m_mode == HorizontalPair;
    const bool vertical = m_mode == BothPairs || m_mode == VerticalPair;
    // The pen is captured by reference, so the second call draws the same lines with the changed
    // colour and dashes.
    auto drawLines = [&]() {
        painter->setPen(pen);
        if (horizontal) {
            for (double v : {m_upperGuide, m_lowerGuide}) {
                // Negates the value to get the item coordinate and cuts it to a whole one.
                const int y = int(-v);
                painter->drawLine(QLineF(bounds.left(), y, bounds.right(), y));
            }
        }
        if (vertical) {
            for (double v : {m_rightGuide, m_leftGuide}) {
                const int x = int(-v);
                painter->drawLine(QLineF(x, bounds.top(), x, bounds.bottom()));
            }
        }
    };
    // Grey lines with white dashes show on light and dark photos alike.
    drawLines();
    pen.setColor(QColor(255, 255, 255, 255));
    pen.setDashPattern({2, 2});
    drawLines();
    painter->restore();
}
