/*
 * Keeps the crop frame over a photo, turns mouse drags and key nudges into a new frame, and paints
 * veil, grid, handles and size label. Frame, corners and mouse positions are photo pixels counted
 * from the top left, while the item's own origin is the image centre; toPhoto and the translate in
 * draw bridge the two. A press records the start state, later moves recompute the frame from that
 * state through constrainedRect, and a release normalizes it, so m_rect may have crossed edges
 * during a drag. Listeners learn of frame edits through changed().
 */
#include "editor/shell/pages/EditorCropRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrushTiles.h"
#include "common/shell/CoConfigStore.h"
#include "editor/shell/pages/EditorPropertyCrop.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kSettingsKey = QStringLiteral("Editor/Crop");
const QColor kVeil(255, 255, 255, 128);

// Nearest integer, halves upward.
int nearest(double v)
{
    // Flooring rounds in one direction on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Scene
    // coordinates are negative left of and above the image centre, so rounding away from zero
    // would make the steps uneven there.
    return int(std::floor(v + 0.5));
}

// Width 0 with the cosmetic flag keeps the line one device pixel wide at any zoom. The flat cap
// matters for dashes: a square cap would lengthen them at both ends and eat into the gaps.
QPen outlinePen(const QColor& color, bool dashed)
{
    QPen pen(color, 0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed)
        pen.setDashPattern({2, 2});
    return pen;
}

// The grid of thirds or halves of a quadrilateral, its points in whole pixels.
QVector<QLine> quadGrid(const QList<QPoint>& c, bool thirds)
{
    // The corners run round the outline, so c[0] to c[1] and c[3] to c[2] are opposite sides
    // walked in the same direction; another pairing would make the lines cross. Each pass adds one
    // line per pair of sides, four for thirds and two for halves. QPoint division rounds, so a
    // side from 0 to 100 is cut at 33 and 67.
    QVector<QLine> lines;
    const int parts = thirds ? 3 : 2;
    for (int i = 1; i < parts; ++i) {
        const QPoint a = c[0] + (c[1] - c[0]) * i / parts;
        const QPoint b = c[3] + (c[2] - c[3]) * i / parts;
        lines.append(QLine(a, b));
        const QPoint d = c[0] + (c[3] - c[0]) * i / parts;
        const QPoint e = c[1] + (c[2] - c[1]) * i / parts;
        lines.append(QLine(d, e));
    }
    return lines;
}

} // namespace

// Four null corners are set from the start because drawPerspective indexes all four. The settings
// are loaded here so that the page can read grid and brush as soon as the band exists.
EditorCropRubberBand::EditorCropRubberBand(EditorPropertyCrop* page, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_handle(graphicsHandlePixmap(0))
    , m_page(page)
    , m_corners({QPoint(), QPoint(), QPoint(), QPoint()})
{
    loadSettings();
}

EditorCropRubberBand::~EditorCropRubberBand() = default;

void EditorCropRubberBand::loadSettings()
{
    const QVariantMap map = CoConfigStore::mapValue(kSettingsKey);
    // Thirds are the default: a missing or unknown value counts as 3x3, and the exact text 2x2
    // selects halves.
    m_thirdsGrid = map.value(QStringLiteral("gridType")).toString() != QLatin1String("2x2");
    CoBrush brush;
    if (map.contains(QStringLiteral("backgroundBrush"))) {
        brush = CoBrush(map.value(QStringLiteral("backgroundBrush")).toString());
    } else {
        // With no stored brush, an opaque white one goes through its text form, the route a stored
        // brush takes, and then gets the Transparent type.
        brush = CoBrush(CoBrush(QColor(255, 255, 255, 255), QString(), 255).toString());
        brush.setType(CoBrush::Transparent);
    }
    if (map.value(QStringLiteral("backgroundTransparent")).toBool())
        brush.setType(CoBrush::Transparent);
    // drawRectangle paints with m_effectiveBrush while the settings hold m_backgroundBrush; the
    // two are assigned together here and in setBackgroundBrush.
    m_backgroundBrush = brush;
    m_effectiveBrush = brush;
}

void EditorCropRubberBand::saveSettings() const
{
    // The shape is written as a rectangle on purpose: every new band starts as one.
    QVariantMap map;
    map.insert(QStringLiteral("gridType"), m_thirdsGrid ? QStringLiteral("3x3") : QStringLiteral("2x2"));
    map.insert(QStringLiteral("backgroundBrush"), m_backgroundBrush.toString());
    map.insert(QStringLiteral("mode"), QStringLiteral("rectangle"));
    CoConfigStore::setMapValue(kSettingsKey, map);
}

// Falls back to 1.0 when there is no page or view, or when the view reports zero or less, because
// callers divide by the result. That division turns view pixels into photo pixels: 10 pixels at
// zoom 0.5 cover 20.
double EditorCropRubberBand::zoom() const
{
    const GraphicsView* view = m_page ? m_page->graphicsView() : nullptr;
    const double z = view ? view->zoom() : 1.0;
    return z > 0 ? z : 1.0;
}

int EditorCropRubberBand::radius() const
{
    return handleRadius(m_handle);
}

// The integer halves match the translate in draw and the offset in toPhoto: a width of 101 runs
// from -50 to 51. Handles stick out over the photo's edge, so the margin is their radius plus one,
// converted to item units. A radius of 5 at zoom 0.5 adds 12 on each side.
void EditorCropRubberBand::updateBounds()
{
    const int w = m_imageSize.width(), h = m_imageSize.height();
    QRectF bounds(-(w / 2), -(h / 2), w, h);
    const double grow = (radius() + 1) / zoom();
    if (grow > 0)
        bounds.adjust(-grow, -grow, grow, grow);
    m_bounds = bounds;
}

void EditorCropRubberBand::setImageSize(const QSize& size)
{
    // The scene has to be told before m_bounds changes, since it keeps track of the item by its
    // old bounds. Frame and corners are not adapted to the new size.
    prepareGeometryChange();
    m_imageSize = size;
    updateBounds();
}

void EditorCropRubberBand::refreshGeometry()
{
    prepareGeometryChange();
    updateBounds();
}

QRectF EditorCropRubberBand::boundingRect() const
{
    return m_bounds;
}

// Takes the rectangle as given, without clamping it to the photo or applying the ratio, so the
// caller must pass one that fits. An equal rectangle causes no repaint and no signal.
void EditorCropRubberBand::setRect(const QRect& rect)
{
    if (rect == m_rect)
        return;
    m_rect = rect;
    update();
    emit changed();
}

// Drops the frame and the hit flags but keeps shape, corners and ratio. The signal goes out even
// if the frame was already empty.
void EditorCropRubberBand::clear()
{
    m_rect = QRect();
    m_pressPos = QPoint();
    m_hit = 0;
    update();
    setCursorShape(m_defaultCursor);
    emit changed();
}

// Sides of zero or less stand for a free frame. constrainedRect may swap the two values in a
// corner drag, so a ratio set as 3 x 2 can come back as 2 x 3.
QSize EditorCropRubberBand::ratio() const
{
    return QSize(nearest(m_ratioWidth), nearest(m_ratioHeight));
}

void EditorCropRubberBand::setRatio(const QSize& ratio)
{
    m_ratioWidth = ratio.width();
    m_ratioHeight = ratio.height();
}

// Expects the corners clockwise on screen from the top left, the order updateConvexity relies on.
// No changed() is emitted, so the caller has to refresh whatever depends on isConvex.
void EditorCropRubberBand::setPoints(const QList<QPoint>& points)
{
    // The convexity test walks four corners.
    if (points.size() != 4 || points == m_corners)
        return;
    m_corners = points;
    updateConvexity();
    update();
}

void EditorCropRubberBand::setCropShape(int shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    // Entering this shape replaces earlier corners with a trapezoid that is wider at the bottom. A
    // 300 x 300 photo gives (100, 100), (200, 100), (230, 200) and (70, 200). The image size must
    // therefore be set before the shape, and stored corners after it.
    if (shape == PerspectiveShape) {
        const int w = m_imageSize.width(), h = m_imageSize.height();
        m_corners = {QPoint(w / 3, h / 3), QPoint(2 * w / 3, h / 3), QPoint(2 * w / 3 + w / 10, 2 * h / 3),
                     QPoint(w / 3 - w / 10, 2 * h / 3)};
        updateConvexity();
    }
    update();
    emit changed();
    saveSettings();
}

void EditorCropRubberBand::setThirdsGrid(bool thirds)
{
    if (thirds == m_thirdsGrid)
        return;
    m_thirdsGrid = thirds;
    update();
    saveSettings();
}

void EditorCropRubberBand::setBackgroundBrush(const CoBrush& brush)
{
    if (brush == m_backgroundBrush)
        return;
    m_backgroundBrush = brush;
    m_effectiveBrush = brush;
    update();
    saveSettings();
}

// Undoes the shift made in draw. In a 1000 x 800 photo the scene point (-499.6, 10.2) becomes (0,
// 410). The result is not clamped and may lie outside the photo.
QPoint EditorCropRubberBand::toPhoto(const QPointF& p) const
{
    return QPoint(nearest(p.x()) + m_imageSize.width() / 2, nearest(p.y()) + m_imageSize.height() / 2);
}

// Returns the edge flags under p, HitMove inside the frame or 0 outside. The reach t is the handle
// radius in photo pixels, so it grows as the view zooms out. Corners come before sides because
// their zones overlap, and top and left come before bottom and right, which settles frames smaller
// than two grips. q must be normalized.
int EditorCropRubberBand::hitTest(const QPoint& p, const QRect& q) const
{
    const double t = radius() / zoom();
    auto near = [t](int a, int b) { return std::abs(a - b) < t; };
    const bool inX = q.left() <= p.x() && p.x() <= q.right();
    const bool inY = q.top() <= p.y() && p.y() <= q.bottom();
    if (near(p.y(), q.top())) {
        if (near(p.x(), q.left()))
            return HitTop | HitLeft;
        if (near(p.x(), q.right()))
            return HitTop | HitRight;
        if (inX)
            return HitTop;
    }
    if (near(p.y(), q.bottom())) {
        if (near(p.x(), q.left()))
            return HitBottom | HitLeft;
        if (near(p.x(), q.right()))
            return HitBottom | HitRight;
        if (inX)
            return HitBottom;
    }
    if (near(p.x(), q.left()) && inY)
        return HitLeft;
    if (near(p.x(), q.right()) && inY)
        return HitRight;
    return q.contains(p) ? HitMove : 0;
}

// Where the reach of two corners overlaps, the lower index wins; -1 means that none is near.
int EditorCropRubberBand::cornerAt(const QPoint& p) const
{
    const double t = radius() / zoom();
    for (int i = 0; i < m_corners.size(); ++i) {
        if (std::abs(m_corners[i].x() - p.x()) < t && std::abs(m_corners[i].y() - p.y()) < t)
            return i;
    }
    return -1;
}

// Takes the cross product of the sides to the next and the previous corner. With y pointing down,
// a clockwise order gives positive values: (0, 0) with neighbours (10, 0) and (0, 10) gives 100. A
// mirrored, dented, self-crossing or flat outline has a corner at zero or below and fails. The
// 64-bit products avoid overflow.
void EditorCropRubberBand::updateConvexity()
{
    bool convex = m_corners.size() == 4;
    for (int i = 0; convex && i < 4; ++i) {
        const QPoint a = m_corners[i];
        const QPoint b = m_corners[(i + 1) % 4];
        const QPoint c = m_corners[(i + 3) % 4];
        const qint64 cross = qint64(b.x() - a.x()) * (c.y() - a.y()) - qint64(b.y() - a.y()) * (c.x() - a.x());
        convex = cross > 0 && a != b && a != c;
    }
    m_convex = convex;
}

// Computes the frame for a drag by delta from q0, the frame at press time. Edges are inclusive
// pixel indexes, so W and H are the last valid ones. The result has crossed edges when a handle is
// pulled past the opposite side. It is not const because a corner drag may swap the ratio members.
QRect EditorCropRubberBand::constrainedRect(const QRect& q0, int flags, QPoint delta)
{
    const int W = m_imageSize.width() - 1;
    const int H = m_imageSize.height() - 1;
    int dx = delta.x(), dy = delta.y();
    if (flags & HitMove) {
        // Limiting the offset, not the edges, keeps the size. In a photo 1000 wide, a frame from
        // 100 to 299 dragged by 800 moves by 999 - 299 = 700 and stops at the border.
        dx = std::min(std::max(dx, -q0.left()), W - q0.right());
        dy = std::min(std::max(dy, -q0.top()), H - q0.bottom());
        return q0.translated(dx, dy);
    }
    const bool left = flags & HitLeft, right = flags & HitRight, top = flags & HitTop, bottom = flags & HitBottom;
    const bool horizontal = left || right, vertical = top || bottom;
    const bool ratioActive = m_ratioWidth > 0 && m_ratioHeight > 0;

    // k moves the following edge so the ratio holds for a signed width and height.
    auto fit = [&](double nw, double nh, int* ddx, int* ddy) {
        // The larger side of the ratio leads; for equal sides the height does. With 3:2 and 300 x
        // 150, k is 200 - 150 = 50 and a dragged bottom edge moves down by 50. In a crossed frame
        // nh is negative and the sign flips, so a positive k still leads away from the fixed edge.
        if (m_ratioWidth > m_ratioHeight) {
            const int k = int(std::abs(nw) * m_ratioHeight / m_ratioWidth - std::abs(nh));
            if (bottom)
                *ddy += nh > 0 ? k : -k;
            else if (top)
                *ddy -= nh > 0 ? k : -k;
        } else {
            const int k = int(std::abs(nh) * m_ratioWidth / m_ratioHeight - std::abs(nw));
            if (right)
                *ddx += nw > 0 ? k : -k;
            else if (left)
                *ddx -= nw > 0 ? k : -k;
        }
    };
    auto apply = [&](const QRect& base, int ddx, int ddy) {
        // Just the dragged edges move, and the opposite ones stay as anchors. Clamping can break a
        // ratio that fit has set up; the corner block at the end restores it.
        QRect r = base;
        if (left)
            r.setLeft(std::clamp(base.left() + ddx, 0, W));
        else if (right)
            r.setRight(std::clamp(base.right() + ddx, 0, W));
        if (top)
            r.setTop(std::clamp(base.top() + ddy, 0, H));
        else if (bottom)
            r.setBottom(std::clamp(base.bottom() + ddy, 0, H));
        return r;
    };

    if (ratioActive && horizontal && vertical) {
        // These are the signed sizes after the drag, before any clamping. They turn negative once
        // the dragged edge has passed its opposite. Moving the left edge by -20 widens the frame,
        // hence the minus for left and top.
        const double nw = q0.right() + 1 + (left ? -dx : dx) - q0.left();
        const double nh = q0.bottom() + 1 + (top ? -dy : dy) - q0.top();
        // The ratio follows the drag between landscape and portrait.
        const double g = std::abs(nw) / std::max(std::abs(nh), 1.0);
        // With 3:2 and a drag to 100 x 200, g is 0.5: its distance to 1.5 is 1.0 and to 0.67 only
        // 0.17, so the ratio becomes 2:3. The swap stays in the members after the drag.
        if (std::abs(m_ratioWidth / m_ratioHeight - g) > std::abs(m_ratioHeight / m_ratioWidth - g))
            std::swap(m_ratioWidth, m_ratioHeight);
        fit(nw, nh, &dx, &dy);
    }
    QRect r = apply(q0, dx, dy);
    if (!ratioActive)
        return r;

    if (horizontal && !vertical) {
        const QRect n = r.normalized();
        const double nw = n.width(), nh = n.height();
        if (nw * m_ratioHeight == nh * m_ratioWidth)
            return r;
        // A side drag sets the width, and the height follows from the middle. f is the height to
        // add, or to remove when negative; e is the free room on the tighter side.
        const int f = int(nw * m_ratioHeight / m_ratioWidth - nh);
        const int e = std::min(r.top(), H - r.bottom());
        // Both sides share f, and the bottom takes the odd pixel: f = 5 lifts the top by 2 and
        // lowers the bottom by 3. The strict comparison leaves room for that extra pixel.
        if (f / 2 < e) {
            r.setTop(r.top() - f / 2);
            r.setBottom(r.bottom() + f - f / 2);
        } else {
            r.setTop(r.top() - e);
            r.setBottom(r.bottom() + e);
            // The height has used up the room on the tighter side, so the width gives way. For 1:1
            // and a height of 200, n2 is 199, the distance between inclusive edges. The undragged
            // edge is the anchor, and inverted tells on which side of it the dragged one lies.
            const int n2 = int(r.height() * m_ratioWidth / m_ratioHeight - 1);
            const bool inverted = r.right() < r.left();
            if (left)
                r.setLeft(inverted ? r.right() + n2 : r.right() - n2);
            else
                r.setRight(inverted ? r.left() - n2 : r.left() + n2);
        }
        return r;
    }
    // The same rule with the axes exchanged: the width spreads to left and right, and where the
    // photo stops it the height is cut back.
    if (vertical && !horizontal) {
        const QRect n = r.normalized();
        const double nw = n.width(), nh = n.height();
        if (nw * m_ratioHeight == nh * m_ratioWidth)
            return r;
        const int f = int(nh * m_ratioWidth / m_ratioHeight - nw);
        const int e = std::min(r.left(), W - r.right());
        if (f / 2 < e) {
            r.setLeft(r.left() - f / 2);
            r.setRight(r.right() + f - f / 2);
        } else {
            r.setLeft(r.left() - e);
            r.setRight(r.right() + e);
            const int n2 = int(r.width() * m_ratioHeight / m_ratioWidth - 1);
            const bool inverted = r.bottom() < r.top();
            if (top)
                r.setTop(inverted ? r.bottom() + n2 : r.bottom() - n2);
            else
                r.setBottom(inverted ? r.top() - n2 : r.top() + n2);
        }
        return r;
    }
    if (horizontal && vertical) {
        // The image border may have stopped one edge: shrink the other so the ratio holds.
        const QRect n = r.normalized();
        const double nw = r.right() < r.left() ? -n.width() : n.width();
        const double nh = r.bottom() < r.top() ? -n.height() : n.height();
        int fdx = 0, fdy = 0;
        // Cross-multiplying compares the shapes without a division. For 1:1 and 100 x 150 left
        // after clamping, the frame is too tall: k is 100 - 150 = -50 and the dragged edge comes
        // back by 50.
        const bool tooTall = std::abs(nh) * m_ratioWidth > std::abs(nw) * m_ratioHeight;
        if (tooTall) {
            const int k = int(std::abs(nw) * m_ratioHeight / m_ratioWidth - std::abs(nh));
            if (bottom)
                fdy += nh > 0 ? k : -k;
            else if (top)
                fdy -= nh > 0 ? k : -k;
        } else {
            const int k = int(std::abs(nh) * m_ratioWidth / m_ratioHeight - std::abs(nw));
            if (right)
                fdx += nw > 0 ? k : -k;
            else if (left)
                fdx -= nw > 0 ? k : -k;
        }
        // The base is now r, whose edges have already moved, and k is at most zero, so the dragged
        // edge goes inward and the clamp has nothing more to cut.
        r = apply(r, fdx, fdy);
    }
    return r;
}

void EditorCropRubberBand::setCursorShape(Qt::CursorShape shape)
{
    if (m_page && m_page->viewCursor().shape() != shape)
        m_page->setViewCursor(QCursor(shape));
}

void EditorCropRubberBand::autoScroll(const QPointF& scenePos)
{
    if (GraphicsView* view = m_page ? m_page->graphicsView() : nullptr)
        view->autoScrollIfNeeded(scenePos);
}

void EditorCropRubberBand::stopAutoScroll()
{
    if (GraphicsView* view = m_page ? m_page->graphicsView() : nullptr)
        view->stopAutoScroll();
}

// Returns true when the event was used, and the page then accepts it. m_pressed ties moves to a
// press seen here, while m_hit or m_dragCorner tells what is being dragged.
bool EditorCropRubberBand::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return false;
    const QPoint p = toPhoto(event->scenePos());
    const int w = m_imageSize.width(), h = m_imageSize.height();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        m_pressed = true;
        m_pressPos = m_mousePos = p;
        m_hit = 0;
        m_dragCorner = -1;
        if (m_shape == PerspectiveShape) {
            m_dragCorner = cornerAt(p);
            if (m_dragCorner >= 0)
                m_cornerAtPress = m_corners[m_dragCorner];
        } else {
            if (!m_rect.isEmpty())
                m_hit = hitTest(p, m_rect);
            if (m_hit == 0) {
                // A new rectangle: its right and bottom edges follow the mouse from here.
                const QRect q(std::clamp(p.x(), 0, std::max(0, w - 1)), std::clamp(p.y(), 0, std::max(0, h - 1)), 0, 0);
                setRect(q);
                m_hit = HitRight | HitBottom;
                // A QRect of zero size has its right edge at left - 1. Using that as the press
                // position puts the edge under the mouse: a press at x = 100 records 99, so a move
                // to 150 gives a delta of 51 and a right edge of 150.
                m_pressPos = QPoint(q.right(), q.bottom());
            }
            m_rectAtPress = m_rect;
            if (m_hit == HitMove)
                setCursorShape(Qt::ClosedHandCursor);
        }
        update();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() != Qt::NoButton) {
            if (!m_pressed)
                return false;
            if (m_shape == PerspectiveShape) {
                if (m_dragCorner < 0)
                    return false;
                // Adding the offset since the press to the starting corner keeps it from jumping
                // to the mouse. Corners may reach w and h, one more than a rectangle's last pixel.
                const QPoint moved = m_cornerAtPress + (p - m_pressPos);
                m_corners[m_dragCorner] = QPoint(std::clamp(moved.x(), 0, w), std::clamp(moved.y(), 0, h));
                updateConvexity();
                update();
                emit changed();
                autoScroll(event->scenePos());
                return true;
            }
            m_mousePos = p;
            // The frame comes from the press state and the whole offset, not from the previous
            // frame. Rounding does not add up over a drag, and pulling back from the border undoes
            // the clamp.
            const QRect next = constrainedRect(m_rectAtPress, m_hit, p - m_pressPos);
            // Scrolling comes before the equality test, so it also happens while the frame is held
            // at the border.
            autoScroll(event->scenePos());
            if (next == m_rect)
                return false;
            m_rect = next;
            update();
            emit changed();
            return true;
        }
        // With no button down only the cursor changes, and the event is reported as not used.
        if (m_shape == PerspectiveShape) {
            setCursorShape(cornerAt(p) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
        } else if (!m_rect.isEmpty()) {
            const int hit = hitTest(p, m_rect);
            Qt::CursorShape shape = m_defaultCursor;
            if (hit == (HitTop | HitLeft) || hit == (HitBottom | HitRight))
                shape = Qt::SizeFDiagCursor;
            else if (hit == (HitTop | HitRight) || hit == (HitBottom | HitLeft))
                shape = Qt::SizeBDiagCursor;
            else if (hit == HitTop || hit == HitBottom)
                shape = Qt::SizeVerCursor;
            else if (hit == HitLeft || hit == HitRight)
                shape = Qt::SizeHorCursor;
            else if (hit == HitMove)
                shape = Qt::OpenHandCursor;
            setCursorShape(shape);
        }
        return false;
    }
    case QEvent::GraphicsSceneMouseRelease:
        m_dragCorner = -1;
        m_pressPos = m_mousePos = QPoint();
        m_hit = 0;
        m_pressed = false;
        // Crossed edges are put in order before the next hitTest reads them. rect() normalizes by
        // itself, so listeners see the same frame and no signal is needed.
        m_rect = m_rect.normalized();
        stopAutoScroll();
        update();
        setCursorShape(m_defaultCursor);
        return true;
    default:
        return false;
    }
}

// Converts view pixels to photo pixels: at zoom 0.25 a step of 1 moves the frame by 4. The move
// calls keep the size, and the limits stop the frame at the photo's border.
void EditorCropRubberBand::nudge(int dx, int dy)
{
    if (m_rect.isEmpty())
        return;
    const double z = zoom();
    const int ddx = int(dx / z), ddy = int(dy / z);
    const int W = m_imageSize.width() - 1, H = m_imageSize.height() - 1;
    QRect r = m_rect;
    if (ddx < 0)
        r.moveLeft(std::max(r.left() + ddx, 0));
    else if (ddx > 0)
        r.moveRight(std::min(r.right() + ddx, W));
    if (ddy < 0)
        r.moveTop(std::max(r.top() + ddy, 0));
    else
        r.moveBottom(std::min(r.bottom() + ddy, H));
    if (r == m_rect)
        return;
    m_rect = r;
    update();
    emit changed();
}

void EditorCropRubberBand::draw(QPainter* painter, const QRectF&)
{
    if (!painter || m_imageSize.isEmpty())
        return;
    painter->save();
    painter->translate(-(m_imageSize.width() / 2), -(m_imageSize.height() / 2));
    const QRectF photo(0, 0, m_imageSize.width(), m_imageSize.height());
    // Has to exist before the drawing, because its keys are read afterwards. Without a view on the
    // scene there is nothing to repaint later, so it is left out.
    std::optional<CoBrushTiles::Collect> pending;
    if (scene() && !scene()->views().isEmpty())
        pending.emplace();
    if (m_shape == PerspectiveShape)
        drawPerspective(painter);
    else
        drawRectangle(painter, photo);
    painter->restore();
    // Keys in the collection lead to a repaint when a tile is ready. Painting happens often, and
    // the unique connection keeps one slot call per signal.
    if (pending && !pending->keys().isEmpty())
        connect(CoBrushTiles::instance(), &CoBrushTiles::tileReady, this, &EditorCropRubberBand::onFillTileReady,
                Qt::UniqueConnection);
}

void EditorCropRubberBand::onFillTileReady()
{
    update();
}

void EditorCropRubberBand::drawPerspective(QPainter* painter)
{
    const QRectF photo(0, 0, m_imageSize.width(), m_imageSize.height());
    const QPolygon quad(QVector<QPoint>(m_corners.begin(), m_corners.end()));
    QPainterPath outside;
    outside.addRect(photo);
    QPainterPath inside;
    inside.addPolygon(QPolygonF(quad));
    inside.closeSubpath();
    painter->save();
    // The clip is the photo minus the quadrilateral, so the veil leaves the kept area clear. The
    // restore below lifts it again, or handles and outline would be cut off.
    painter->setClipPath(outside.subtracted(inside));
    painter->setPen(Qt::NoPen);
    painter->fillRect(photo, kVeil);
    painter->restore();

    QVector<QLine> lines;
    for (int i = 0; i < 4; ++i)
        lines.append(QLine(m_corners[i], m_corners[(i + 1) % 4]));
    // The grid is left out for a shape that is not convex, which also gets red dashes in place of
    // black. Dashes over a solid white line stay visible on light and dark photos.
    if (m_convex)
        lines += quadGrid(m_corners, m_thirdsGrid);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(outlinePen(Qt::white, false));
    painter->drawLines(lines);
    painter->setPen(outlinePen(m_convex ? QColor(Qt::black) : QColor(255, 0, 0), true));
    painter->drawLines(lines);

    const double s = 1.0 / zoom();
    for (const QPoint& c : m_corners)
        drawHandlePixmap(m_handle, painter, QPointF(c), s);
}

void EditorCropRubberBand::drawRectangle(QPainter* painter, const QRectF& photo)
{
    // A QRectF made from a QRect ends one past the last pixel: columns 10 to 19 become 10.0 to
    // 20.0, so outline and veil enclose whole pixels.
    const QRectF r(m_rect.normalized());
    const bool dragging = m_pressed && m_hit != 0;
    // Right after a press the frame is empty but already being dragged, so the veil covers the
    // whole photo. An empty frame at rest leaves the photo as it is.
    if (!dragging && r.isEmpty())
        return;

    painter->save();
    QPainterPath outside;
    outside.addRect(photo);
    QPainterPath kept;
    if (m_shape == EllipseShape)
        kept.addEllipse(r);
    else
        kept.addRect(r);
    painter->setClipPath(outside.subtracted(kept));
    painter->setPen(Qt::NoPen);
    painter->fillRect(photo, kVeil);
    if (m_shape == EllipseShape && !r.isEmpty()) {
        // The corners of a circular crop show the background fill, centred on the frame.
        QPainterPath corners;
        corners.addRect(r);
        // The clip must be set before the translate, while coordinates still count from the
        // photo's corner. The translate then moves the brush origin to the frame's centre, and the
        // rectangle is shifted back by the same amount to cover the same area.
        painter->setClipPath(corners.subtracted(kept));
        const QBrush brush = m_effectiveBrush.toQBrush(photo.size());
        painter->setOpacity(m_effectiveBrush.opacity() / 255.0);
        painter->translate(r.center());
        painter->fillRect(r.translated(-r.center()), brush);
    }
    painter->restore();

    if (!r.isEmpty()) {
        QVector<QLineF> lines;
        const int top = int(r.top()), bottom = int(r.bottom()), left = int(r.left()), right = int(r.right());
        const int parts = m_thirdsGrid ? 3 : 2;
        for (int i = 1; i < parts; ++i) {
            const int x = nearest(r.left() + i * r.width() / parts);
            const int y = nearest(r.top() + i * r.height() / parts);
            lines.append(QLineF(x, top, x, bottom));
            lines.append(QLineF(left, y, right, y));
        }
        painter->setBrush(Qt::NoBrush);
        for (const bool dashed : {false, true}) {
            painter->setPen(outlinePen(dashed ? QColor(Qt::black) : QColor(Qt::white), dashed));
            painter->drawRect(r);
            painter->drawLines(lines);
        }
    }

    const double s = 1.0 / zoom();
    if (!dragging) {
        const QPointF c = r.center();
        const QPointF points[8] = {r.topLeft(),     QPointF(c.x(), r.top()),    r.topRight(),
                                   QPointF(r.right(), c.y()), r.bottomRight(), QPointF(c.x(), r.bottom()),
                                   r.bottomLeft(),  QPointF(r.left(), c.y())};
        for (const QPointF& p : points)
            drawHandlePixmap(m_handle, painter, p, s);
    } else if (m_hit != HitMove) {
        // During a resize just the dragged handle is drawn. It is placed from the raw frame, so it
        // stays with the dragged edge after crossing; a side handle sits at the middle of the
        // other axis.
        const QRectF raw(m_rect);
        const double x = (m_hit & HitLeft) ? raw.left() : (m_hit & HitRight) ? raw.right() : raw.center().x();
        const double y = (m_hit & HitTop) ? raw.top() : (m_hit & HitBottom) ? raw.bottom() : raw.center().y();
        drawHandlePixmap(m_handle, painter, x, y, s);
    }
    drawLabel(painter);
}

void EditorCropRubberBand::drawLabel(QPainter* painter)
{
    const QRectF r(m_rect.normalized());
    if (r.isEmpty())
        return;
    const double z = zoom();
    QFont font = painter->font();
    // Sizes are divided by the zoom so that the label looks equally large on screen: zoom 0.5
    // gives an 18 pixel font and a margin of 12. The lower limit matters at high zoom, where the
    // quotient drops to 0, which is no valid font size.
    font.setPixelSize(std::max(1, int(9 / z)));
    const QString text = QStringLiteral("%1 x %2").arg(r.width(), 0, 'g', -1).arg(r.height(), 0, 'g', -1);
    const double m = 6 / z;
    QRectF box = QFontMetricsF(font).boundingRect(text).adjusted(-m, -m, m, m);
    const bool handleDrag = m_pressed && m_hit != 0 && m_hit != HitMove;
    if (!handleDrag) {
        box.moveCenter(r.center());
        // At rest or while moving, the label shows only if the frame is more than twice its size
        // both ways: a box of 60 x 24 needs over 120 x 48.
        if (!(r.width() > 2 * box.width() && r.height() > 2 * box.height()))
            return;
    } else {
        const QRectF photo(0, 0, m_imageSize.width(), m_imageSize.height());
        QRectF visible = photo;
        if (const GraphicsView* view = m_page ? m_page->graphicsView() : nullptr) {
            // Shifts the view's rectangle from centred to photo coordinates and cuts it to the
            // photo. If nothing is left, the whole photo serves as the limit.
            const QRectF v = view->visualRect().translated(m_imageSize.width() / 2, m_imageSize.height() / 2) & photo;
            if (!v.isEmpty())
                visible = v;
        }
        const QPointF mouse(m_mousePos);
        const bool invertedX = m_rect.right() < m_rect.left();
        const bool invertedY = m_rect.bottom() < m_rect.top();
        // In a crossed frame the edge held as bottom appears on top, so the flags are exchanged to
        // find the side where it is seen. The label then goes outside the frame, or to the other
        // side of the mouse if it would leave the visible part.
        const bool visualTop = invertedY ? (m_hit & HitBottom) : (m_hit & HitTop);
        const bool visualBottom = invertedY ? (m_hit & HitTop) : (m_hit & HitBottom);
        const bool visualLeft = invertedX ? (m_hit & HitRight) : (m_hit & HitLeft);
        const bool visualRight = invertedX ? (m_hit & HitLeft) : (m_hit & HitRight);
        if (visualTop) {
            box.moveBottom(mouse.y() - m);
            if (box.top() < visible.top())
                box.moveTop(mouse.y() + m);
        } else if (visualBottom) {
            box.moveTop(mouse.y() + m);
            if (box.bottom() > visible.bottom())
                box.moveBottom(mouse.y() - m);
        } else {
            box.moveTop(mouse.y() - box.height() / 2);
        }
        if (visualLeft) {
            box.moveRight(mouse.x() - m);
            if (box.left() < visible.left())
                box.moveLeft(mouse.x() + m);
        } else if (visualRight) {
            box.moveLeft(mouse.x() + m);
            if (box.right() > visible.right())
                box.moveRight(mouse.x() - m);
        } else {
            box.moveLeft(mouse.x() - box.width() / 2);
        }
        // Left is corrected after right and top after bottom, so a label larger than the visible
        // part keeps its upper left corner in view.
        if (box.right() > visible.right() - m)
            box.moveRight(visible.right() - m);
        if (box.left() < visible.left() + m)
            box.moveLeft(visible.left() + m);
        if (box.bottom() > visible.bottom() - m)
            box.moveBottom(visible.bottom() - m);
        if (box.top() < visible.top() + m)
            box.moveTop(visible.top() + m);
    }
    painter->save();
    painter->setFont(font);
    painter->setPen(Qt::NoPen);
    painter->fillRect(box, kVeil);
    painter->setPen(Qt::black);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}
