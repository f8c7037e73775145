/*
 * Holds the geometry of the transform and turns mouse drags into new corners or warp offsets. A
 * point is first displaced by the warp mesh inside the flat rectangle and then mapped onto the
 * quad of the four corners; painting, hit test and bounds share this path. After corners or
 * offsets change, refreshEngines() must run before computeWarpedBounds() or any mapping, or they
 * work with old values. Corners are in the item's own coordinates, and moving the whole band
 * changes only its position. A drag emits changed as it goes and commit on release.
 */
#include "editor/distort/EditorTransformRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/objects/RotatedPixmap.h"
#include "editor/scene/ViewportCursor.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// The order is the index order of m_warpBase and m_warpOffsets: four corners clockwise from top
// left, then two points each for left, right, top and bottom. Changing it here alone would store
// offsets under the wrong names.
const char* const EditorTransformRubberBand::warpKeys[12] = {
    "warptopleft", "warptopright", "warpbottomright", "warpbottomleft", "warpleft1",   "warpleft2",
    "warpright1",  "warpright2",   "warptop1",        "warptop2",       "warpbottom1", "warpbottom2"};

namespace {

constexpr double kThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;

// Warp offset indices of the edge points, in the order the hit test tries them.
constexpr int kEdgeHitOrder[8] = {8, 9, 10, 11, 4, 5, 6, 7};

double length(const QPointF& p)
{
    return std::sqrt(p.x() * p.x() + p.y() * p.y());
}

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

bool inTriangle(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c)
{
    auto side = [](const QPointF& p1, const QPointF& p2, const QPointF& p3) {
        return (p1.x() - p3.x()) * (p2.y() - p3.y()) - (p2.x() - p3.x()) * (p1.y() - p3.y());
    };
    const double d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    // The point is inside when the three cross products do not differ in sign, so the triangle may
    // run either way round. Zero counts as neither sign, which makes points on an edge count as
    // inside.
    return !(negative && positive);
}

// Slope dy/dx of a saved side, 1 when it is vertical.
double slope(const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x();
    return dx == 0 ? 1.0 : (b.y() - a.y()) / dx;
}

// Inverse slope dx/dy of a saved side, 1 when it is horizontal.
double inverseSlope(const QPointF& a, const QPointF& b)
{
    const double dy = b.y() - a.y();
    return dy == 0 ? 1.0 : (b.x() - a.x()) / dy;
}

} // namespace

EditorTransformRubberBand::EditorTransformRubberBand(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    m_handleImage = graphicsHandlePixmap(0);
    m_resizeCursorImage = ResourcePicture::pixmap(themeImagePath(QStringLiteral("cursor_resize.png")));
    if (!m_resizeCursorImage.isNull()) {
        // A double-size picture is marked as such, and the hot spot is then the middle in logical
        // pixels: 48 pixels at ratio 2 give 12.
        if (themeImagePath(QStringLiteral("cursor_resize.png")).contains(QLatin1String("@2x")))
            m_resizeCursorImage.setDevicePixelRatio(2.0);
        const double ratio = m_resizeCursorImage.devicePixelRatio();
        const struct {
            int shape;
            double angle;
        } turns[] = {{Qt::SizeVerCursor, 0}, {Qt::SizeBDiagCursor, 45}, {Qt::SizeHorCursor, 90}, {Qt::SizeFDiagCursor, 135}};
        for (const auto& turn : turns) {
            const QPixmap turned = rotatedPixmap(m_resizeCursorImage, turn.angle);
            m_cursors.insert(turn.shape, QCursor(turned, int(turned.width() / (2 * ratio)),
                                                 int(turned.height() / (2 * ratio))));
        }
    }
    m_handleTimer.setSingleShot(true);
    m_handleTimer.setInterval(2000);
    connect(&m_handleTimer, &QTimer::timeout, this, &EditorTransformRubberBand::onTimeout);
}

EditorTransformRubberBand::~EditorTransformRubberBand() = default;

QRectF EditorTransformRubberBand::boundingRect() const
{
    // The shade is painted out to this rectangle, so it must reach far beyond the image. For a
    // centred image up to 25800 on a side the fixed square alone decides the result.
    return m_rect.adjusted(-700, -700, 700, 700).united(QRectF(-13600, -13600, 27200, 27200));
}

void EditorTransformRubberBand::setView(GraphicsView* view)
{
    m_view = view;
}

double EditorTransformRubberBand::zoom() const
{
    // Callers divide by this value; with no view or a zoom of zero or less it is 1.
    return m_view && m_view->zoom() > 0 ? m_view->zoom() : 1.0;
}

void EditorTransformRubberBand::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    m_rect = rect;
    // Corners already set are kept, and not rescaled, when a rectangle comes in again. The panel
    // relies on this, as every finished preview run ends up here.
    resetIfUnset();
    setRotation(0);
    m_warpMesh.setGeometrySize(QSize(qRound(rect.width()), qRound(rect.height())));
    m_perspective.setRect(rect.toRect());
    computeWarpBase();
    updateCanTransform();
    // The order matters: the engines take the corners settled above, and the bounds are sampled
    // through the engines.
    refreshEngines();
    computeWarpedBounds();
    update();
}

void EditorTransformRubberBand::computeWarpBase()
{
    const QPointF tl = m_rect.topLeft(), tr = m_rect.topRight(), br = m_rect.bottomRight(), bl = m_rect.bottomLeft();
    auto at = [](const QPointF& a, const QPointF& b, double f) { return a + (b - a) * f; };
    m_warpBase[0] = tl;
    m_warpBase[1] = tr;
    m_warpBase[2] = br;
    m_warpBase[3] = bl;
    // Side points run downwards on the left and right and rightwards on the top and bottom. On a
    // rectangle from -150 to 150 the two top points lie at x = -50 and x = 50.
    m_warpBase[4] = at(tl, bl, kThird);
    m_warpBase[5] = at(tl, bl, kTwoThirds);
    m_warpBase[6] = at(tr, br, kThird);
    m_warpBase[7] = at(tr, br, kTwoThirds);
    m_warpBase[8] = at(tl, tr, kThird);
    m_warpBase[9] = at(tl, tr, kTwoThirds);
    m_warpBase[10] = at(bl, br, kThird);
    m_warpBase[11] = at(bl, br, kTwoThirds);
}

void EditorTransformRubberBand::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    if (m_type == Warp)
        computeWarpBase();
    update();
    // Corners and offsets carry over to the new type. Only changed is emitted, so the view refits
    // but no preview run starts.
    emit changed();
}

void EditorTransformRubberBand::setKeepOriginal(bool keep)
{
    m_keepOriginal = keep;
    update();
}

void EditorTransformRubberBand::setHover(bool hover)
{
    m_hover = hover;
    update();
}

void EditorTransformRubberBand::flashHandles()
{
    update();
    m_handleTimer.start();
}

void EditorTransformRubberBand::onTimeout()
{
    // paint() asks handlesShown() anew each time, so a repaint when the timer ends is enough.
    update();
}

void EditorTransformRubberBand::reset()
{
    // Clearing the flag is what lets resetIfUnset() overwrite the corners. Type and rotation stay,
    // and no signal goes out: the caller refits the view and schedules the run.
    m_cornersSet = false;
    resetIfUnset();
    updateCanTransform();
    refreshEngines();
    computeWarpedBounds();
    update();
}

void EditorTransformRubberBand::resetIfUnset()
{
    if (m_cornersSet)
        return;
    m_corners[0] = m_rect.topLeft();
    m_corners[1] = m_rect.topRight();
    m_corners[2] = m_rect.bottomRight();
    m_corners[3] = m_rect.bottomLeft();
    for (QPointF& offset : m_warpOffsets)
        offset = QPointF(0, 0);
    setPos(0, 0);
    // An empty rectangle leaves the flag off, so the first real one still fills the corners.
    m_cornersSet = !m_rect.isEmpty();
}

QVariantMap EditorTransformRubberBand::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), m_type);
    map.insert(QStringLiteral("rect"), m_rect);
    map.insert(QStringLiteral("topLeft"), m_corners[0]);
    map.insert(QStringLiteral("topRight"), m_corners[1]);
    map.insert(QStringLiteral("bottomRight"), m_corners[2]);
    map.insert(QStringLiteral("bottomLeft"), m_corners[3]);
    for (int i = 0; i < 12; ++i)
        map.insert(QLatin1String(warpKeys[i]), m_warpOffsets[i]);
    // The position is stored from the rectangle's top left: an unmoved 800 x 600 band gives (400,
    // 300). setParameters() adds the top left again to get the position back.
    map.insert(QStringLiteral("center"), pos() - m_rect.topLeft());
    map.insert(QStringLiteral("angle"), rotation());
    map.insert(QStringLiteral("canTransform"), m_canTransform);
    return map;
}

void EditorTransformRubberBand::setParameters(const QVariantMap& parameters)
{
    resetIfUnset();
    const QRectF stored = parameters.value(QStringLiteral("rect")).toRectF();
    const QPointF centre = parameters.value(QStringLiteral("center")).toPointF();
    QPointF corners[4] = {parameters.value(QStringLiteral("topLeft")).toPointF(),
                          parameters.value(QStringLiteral("topRight")).toPointF(),
                          parameters.value(QStringLiteral("bottomRight")).toPointF(),
                          parameters.value(QStringLiteral("bottomLeft")).toPointF()};
    QPointF offsets[12];
    // A missing "rect" reads as zero size and is refused here, while missing points read as (0, 0)
    // and pass. Everything is checked before the first member is set, so a refused map leaves no
    // half-loaded band.
    bool usable = stored.width() > 0 && stored.height() > 0 && std::isfinite(stored.width()) &&
                  std::isfinite(stored.height()) && finite(stored.topLeft()) && finite(centre);
    for (const QPointF& c : corners)
        usable = usable && finite(c);
    for (int i = 0; i < 12; ++i) {
        offsets[i] = parameters.value(QLatin1String(warpKeys[i])).toPointF();
        usable = usable && finite(offsets[i]);
    }
    // A stored geometry with no size or with numbers that are no numbers has nothing to scale:
    // the band stays as it is.
    if (!usable)
        return;
    const int type = parameters.value(QStringLiteral("mode")).toInt();
    m_type = type >= Distort && type <= Warp ? type : Distort;
    // Geometry recorded on a copy of another size is scaled to this one: from 800 x 600 to 400 x
    // 300 the factor is 0.5 and a corner at (-400, -300) lands on (-200, -150). One factor serves
    // both directions, the smaller if they differ, so the shape is not stretched.
    const double s = std::min(m_rect.width() / stored.width(), m_rect.height() / stored.height());
    setPos((stored.topLeft() + centre) * s);
    const double angle = parameters.value(QStringLiteral("angle")).toDouble();
    setRotation(std::isfinite(angle) ? angle : 0.0);
    for (int i = 0; i < 4; ++i)
        m_corners[i] = corners[i] * s;
    for (int i = 0; i < 12; ++i)
        m_warpOffsets[i] = offsets[i] * s;
    m_cornersSet = true;
    // The recorded answer is taken over and not worked out again; a map without one counts as
    // transformable.
    m_canTransform = parameters.value(QStringLiteral("canTransform"), true).toBool();
    refreshEngines();
    computeWarpedBounds();
    update();
}

void EditorTransformRubberBand::updateCanTransform()
{
    static const int neighbours[4][2] = {{1, 3}, {2, 0}, {3, 1}, {0, 2}};
    bool ok = true;
    // At each corner the cross product of the side to the next corner and the side to the previous
    // one must be positive, which holds for a convex quad that is not mirrored. In a square from
    // (0, 0) to (100, 100) with the top left pulled to (80, 80), the sides are (20, -80) and (-80,
    // 20); 400 - 6400 is negative, so it cannot be transformed.
    for (int i = 0; i < 4 && ok; ++i) {
        const QPointF u = m_corners[neighbours[i][0]] - m_corners[i];
        const QPointF v = m_corners[neighbours[i][1]] - m_corners[i];
        const double lengths = length(u) * length(v);
        // Two corners on one spot give length 0, and dividing by it would give no usable sine.
        if (!(lengths != 0) || !std::isfinite(lengths)) {
            ok = false;
            break;
        }
        // Rounding can push the quotient just past 1, where asin() returns no number.
        const double sine = std::clamp((u.x() * v.y() - u.y() * v.x()) / lengths, -1.0, 1.0);
        ok = std::asin(sine) > 0;
    }
    m_canTransform = ok;
}

void EditorTransformRubberBand::refreshEngines()
{
    m_warpMesh.setCorners(m_warpOffsets[0], m_warpOffsets[1], m_warpOffsets[2], m_warpOffsets[3]);
    // The eight side offsets follow the four corner offsets in the same array. The curves are
    // built once both sets are in place.
    m_warpMesh.setEdgeHandles(m_warpOffsets + 4);
    m_warpMesh.buildEdgeCurves();
    // This engine maps from the flat rectangle to the quad; drag() sets up one of its own, with
    // true, for the way back.
    m_perspective.setQuad(m_corners[0], m_corners[1], m_corners[2], m_corners[3], false);
}

QPointF EditorTransformRubberBand::displacedPixel(const QPointF& base) const
{
    const int w = std::max(1, m_warpMesh.size().width()), h = std::max(1, m_warpMesh.size().height());
    // The mesh counts pixels from 0 at the top left, while the band is centred. The right side of
    // an 800 wide band gives 800 and is clamped to the last pixel, 799. The size is at least 1
    // above, so the clamp range stays valid for an empty mesh.
    const int px = std::clamp(int(base.x() - m_rect.left()), 0, w - 1);
    const int py = std::clamp(int(base.y() - m_rect.top()), 0, h - 1);
    return base + m_warpMesh.displacementAt(QPointF(px, py));
}

QPointF EditorTransformRubberBand::warpedCorner(int index) const
{
    return m_perspective.mapToQuad(displacedPixel(m_warpBase[index]));
}

QPointF EditorTransformRubberBand::warpedEdgePoint(int index) const
{
    // The offset is used as it is, not the mesh's displacement: the handle sits where it was
    // dragged, even if the curved line passes beside it.
    return m_perspective.mapToQuad(m_warpBase[index] + m_warpOffsets[index]);
}

void EditorTransformRubberBand::computeWarpedBounds()
{
    const double w = m_rect.width(), h = m_rect.height();
    double minX = w, minY = h, maxX = 0, maxY = 0;
    // Samples 51 x 51 points, both borders included, through warp and perspective. Points that map
    // to no finite number are left out, as they would spoil the minimum and maximum.
    for (int i = 0; i <= 50; ++i) {
        for (int j = 0; j <= 50; ++j) {
            const QPointF sample(j * w / 50, i * h / 50);
            const QPointF p = m_perspective.mapToQuad(sample + m_warpMesh.displacementAt(sample) + m_rect.topLeft());
            if (!finite(p))
                continue;
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    }
    // The bounds are cut to twice the image's size: for a band from -400 to 400 they end at -800
    // and 800.
    minX = std::max(minX, 2 * m_rect.left());
    minY = std::max(minY, 2 * m_rect.top());
    maxX = std::min(maxX, 2 * m_rect.right());
    maxY = std::min(maxY, 2 * m_rect.bottom());
    m_warpedBounds = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

bool EditorTransformRubberBand::insideQuad(const QPointF& p) const
{
    return inTriangle(p, m_corners[0], m_corners[1], m_corners[2]) ||
           inTriangle(p, m_corners[0], m_corners[2], m_corners[3]);
}

QPointF EditorTransformRubberBand::handlePosition(int handle) const
{
    if (handle >= TopLeftHandle && handle <= BottomLeftHandle)
        return m_corners[handle];
    if (handle >= TopEdge && handle <= LeftEdge) {
        // Relies on the edge handles being numbered clockwise from the top, so the edge number is
        // also its first corner. The left edge has a = 3, and the modulo takes b back to 0.
        const int a = handle - TopEdge, b = (a + 1) % 4;
        return (m_corners[a] + m_corners[b]) / 2;
    }
    return QPointF();
}

int EditorTransformRubberBand::hitTest(const QPointF& p) const
{
    // Dividing by the zoom keeps the grab area the same size on screen: a radius of 6 becomes 12
    // in the item at zoom 0.5. The area is a square, not a circle.
    const double r = handleRadius(m_handleImage) / zoom();
    auto hit = [&](const QPointF& h) { return std::abs(p.x() - h.x()) < r && std::abs(p.y() - h.y()) < r; };
    if (m_type != Warp) {
        // Corners are tried before edges, so a corner wins where handles overlap.
        for (int handle = TopLeftHandle; handle <= LeftEdge; ++handle)
            if (hit(handlePosition(handle)))
                return handle;
        return NoHandle;
    }
    for (int i = 0; i < 4; ++i)
        if (hit(warpedCorner(i)))
            return i;
    for (int index : kEdgeHitOrder)
        if (hit(warpedEdgePoint(index)))
            return index + 6;
    if (insideQuad(p))
        return InsideHandle;
    return NoHandle;
}

void EditorTransformRubberBand::setCursorShape(int shape)
{
    if (!m_view)
        return;
    setViewportCursor(m_view->viewport(), m_cursors, shape, m_lastCursorShape);
}

bool EditorTransformRubberBand::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_view || !event)
        return false;
    const QPointF scenePos = event->scenePos();
    const QPointF p = mapFromScene(scenePos);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        m_pressPos = p;
        m_activeHandle = hitTest(p);
        // m_saved holds twelve offsets or four corners, depending on the type at the press. The
        // corner drags below start from it, so that steps do not add up over many move events.
        if (m_type == Warp) {
            std::copy(m_warpOffsets, m_warpOffsets + 12, m_saved);
        } else {
            std::copy(m_corners, m_corners + 4, m_saved);
        }
        if (m_activeHandle >= TopLeftHandle && m_activeHandle <= LeftEdge && m_type != Warp) {
            // Remembers how far the pointer was from the handle's middle, so that a distorted
            // corner does not jump to the pointer on the first move.
            m_grabOffset = handlePosition(m_activeHandle) - m_pressPos;
        } else if (m_activeHandle == NoHandle && m_type != Warp && insideQuad(p)) {
            m_activeHandle = MoveHandle;
            // Measured in scene coordinates, because the item's own coordinates travel with it and
            // would show no movement.
            m_moveOffset = scenePos - pos();
            setCursorShape(Qt::ClosedHandCursor);
        }
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() == Qt::NoButton) {
            int shape = Qt::ArrowCursor;
            const int handle = hitTest(p);
            if (handle == LeftEdge || handle == RightEdge)
                shape = Qt::SizeHorCursor;
            else if (handle == TopEdge || handle == BottomEdge)
                shape = Qt::SizeVerCursor;
            else if (handle == TopLeftHandle || handle == BottomRightHandle)
                shape = Qt::SizeFDiagCursor;
            else if (handle == TopRightHandle || handle == BottomLeftHandle)
                shape = Qt::SizeBDiagCursor;
            else if (handle == InsideHandle)
                shape = Qt::OpenHandCursor;
            else if (handle >= WarpLeft1 && handle <= WarpBottom2)
                shape = Qt::CrossCursor;
            else if (insideQuad(p))
                shape = Qt::OpenHandCursor;
            setCursorShape(shape);
            return false;
        }
        if (!drag(p, scenePos))
            return false;
        update();
        emit changed();
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // Must come before commit: the panel's slot reads the answer for its apply button and
        // stores it in the action. In the distort type this is also where a folded quad is first
        // noticed.
        updateCanTransform();
        computeWarpedBounds();
        emit commit();
        m_activeHandle = NoHandle;
        m_pressPos = QPointF();
        m_grabOffset = QPointF();
        m_moveOffset = QPointF();
        m_view->stopAutoScroll();
        update();
        setCursorShape(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

bool EditorTransformRubberBand::drag(const QPointF& p, const QPointF& scenePos)
{
    if (m_activeHandle == NoHandle || m_activeHandle == InsideHandle)
        return false;
    // d is the way from the press, t the pointer corrected by the grab offset. The function
    // returns true only if the geometry changed, and the caller then repaints and emits changed.
    const QPointF d = p - m_pressPos;
    const QPointF t = p + m_grabOffset;
    if (m_activeHandle == MoveHandle) {
        const QPointF next = scenePos - m_moveOffset;
        if (next == pos())
            return false;
        setPos(next);
        m_view->autoScrollIfNeeded(scenePos);
        return true;
    }
    QPointF before[4];
    std::copy(m_corners, m_corners + 4, before);
    if (m_type == Warp) {
        const int index = m_activeHandle <= BottomLeftHandle ? m_activeHandle : m_activeHandle - 6;
        if (index < 0 || index >= 12)
            return false;
        // Takes the pointer back from the quad to the flat rectangle, where the offsets are
        // measured, so a warp point follows the pointer under any perspective. The pointer is cut
        // to whole pixels, and the grab offset is not used here.
        FilterPerspectiveEngine back;
        back.setRect(m_rect.toRect());
        back.setQuad(m_corners[0], m_corners[1], m_corners[2], m_corners[3], true);
        float s[2] = {0, 0};
        back.mapToSource(int(p.x()), int(p.y()), s);
        const QPointF position = QPointF(s[0], s[1]) + m_rect.topLeft();
        const QPointF offset = position - m_warpBase[index];
        if (offset == m_warpOffsets[index])
            return false;
        m_warpOffsets[index] = offset;
        refreshEngines();
        computeWarpedBounds();
        return true;
    }
    const int h = m_activeHandle;
    QPointF* c = m_corners;
    const QPointF* sv = m_saved;
    if (m_type == Distort) {
        if (h <= BottomLeftHandle) {
            if (t == c[h])
                return false;
            c[h] = t;
        } else if (h == TopEdge || h == BottomEdge) {
            if (d.y() == 0)
                return false;
            // A distorted edge moves straight up or down with both its corners, while their x
            // stays. A drag of -20 raises both saved y values by 20.
            const int a = h == TopEdge ? 0 : 2, b = h == TopEdge ? 1 : 3;
            c[a].setY(sv[a].y() + d.y());
            c[b].setY(sv[b].y() + d.y());
        } else {
            if (d.x() == 0)
                return false;
            const int a = h == LeftEdge ? 0 : 1, b = h == LeftEdge ? 3 : 2;
            c[a].setX(sv[a].x() + d.x());
            c[b].setX(sv[b].x() + d.x());
        }
    } else {
        if (h == TopEdge || h == BottomEdge) {
            const int a = h == TopEdge ? 0 : 3, b = h == TopEdge ? 1 : 2;
            // In the other two types a top or bottom edge slides along its own line. For a side
            // from (0, 0) to (100, 50) the slope is 0.5, and 20 to the right moves both corners by
            // (20, 10).
            const double m = slope(sv[a], sv[b]);
            const QPointF move(d.x(), m * d.x());
            c[a] = sv[a] + move;
            c[b] = sv[b] + move;
        } else if (h == LeftEdge || h == RightEdge) {
            const int a = h == LeftEdge ? 0 : 1, b = h == LeftEdge ? 3 : 2;
            // Left and right edges do the same by height: a side from (0, 0) to (30, 100) dragged
            // down by 10 moves by (3, 10).
            const double k = inverseSlope(sv[a], sv[b]);
            const QPointF move(k * d.y(), d.y());
            c[a] = sv[a] + move;
            c[b] = sv[b] + move;
        } else {
            // The other corner of the corner's top or bottom side, and of its left or right side.
            static const int acrossSide[4] = {1, 0, 3, 2};
            static const int alongSide[4] = {3, 2, 1, 0};
            const int hx = acrossSide[h], vy = alongSide[h];
            // Corners 0 and 1 use the top side's slope, 2 and 3 the bottom side's. In the next
            // line corners 0 and 3 take the left side, 1 and 2 the right.
            const double m = slope(sv[std::min(h, hx) == 0 ? 0 : 3], sv[std::min(h, hx) == 0 ? 1 : 2]);
            const double k = (h == 0 || h == 3) ? inverseSlope(sv[0], sv[3]) : inverseSlope(sv[1], sv[2]);
            const QPointF horizontal(d.x(), m * d.x());
            const QPointF vertical(k * d.y(), d.y());
            const double hl = horizontal.x() * horizontal.x() + horizontal.y() * horizontal.y();
            const double vl = vertical.x() * vertical.x() + vertical.y() * vertical.y();
            // The corner slides along one of its two sides, the one with the longer move; a tie
            // goes to the left or right side. On an upright rectangle a drag of (10, 4) compares
            // 100 with 16 and moves by (10, 0).
            const bool useHorizontal = hl > vl;
            const QPointF move = useHorizontal ? horizontal : vertical;
            c[h] = sv[h] + move;
            if (m_type == Perspective) {
                const int other = useHorizontal ? hx : vy;
                // The direction can switch during one drag, so the other corners go back first;
                // otherwise the one mirrored before would keep its shift. Then the partner moves
                // the opposite way: top left by (10, 0) takes top right by (-10, 0).
                for (int i = 0; i < 4; ++i)
                    if (i != h)
                        c[i] = sv[i];
                c[other] = sv[other] - move;
            }
        }
        // Worked out during the drag so that the outline's colour shows at once whether the quad
        // can be transformed.
        updateCanTransform();
    }
    // Compared with the corners before this move event, not with those at the press: moving back
    // to the start is a change too.
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && c[i] == before[i];
    if (same)
        return false;
    refreshEngines();
    computeWarpedBounds();
    return true;
}

QSizeF EditorTransformRubberBand::contentSize()
{
    m_growBox = m_rect;
    // The box grows by the same amount on both sides, because the view stays centred on the
    // origin. From -400 to 400, a point at -500 gives -500 to 500.
    auto grow = [this](const QPointF& p) {
        if (!finite(p))
            return;
        if (p.x() < m_growBox.left()) {
            const double g = m_growBox.left() - p.x();
            m_growBox.adjust(-g, 0, g, 0);
        } else if (p.x() > m_growBox.right()) {
            const double g = p.x() - m_growBox.right();
            m_growBox.adjust(-g, 0, g, 0);
        }
        if (p.y() < m_growBox.top()) {
            const double g = m_growBox.top() - p.y();
            m_growBox.adjust(0, -g, 0, g);
        } else if (p.y() > m_growBox.bottom()) {
            const double g = p.y() - m_growBox.bottom();
            m_growBox.adjust(0, -g, 0, g);
        }
    };
    // Warped points count only while the quad can be transformed; the plain corners below always
    // do. The position is added because the points are in the item's coordinates and the box is
    // not.
    if (m_canTransform) {
        for (int i = 0; i < 4; ++i)
            grow(warpedCorner(i) + pos());
        for (int i = 4; i < 12; ++i)
            grow(warpedEdgePoint(i) + pos());
    }
    for (const QPointF& c : m_corners)
        grow(c + pos());
    return m_growBox.size();
}

void EditorTransformRubberBand::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double z = zoom();
    const QRectF bounds = boundingRect();
    QRectF clear;
    if (m_keepOriginal || !m_canTransform)
        clear = QRectF(m_rect.toRect()).translated(-pos());
    else
        clear = m_warpedBounds;
    QPainterPath shade;
    shade.addRect(bounds);
    shade.addRect(clear);
    // With odd-even filling the inner rectangle is covered twice and becomes a hole in the shade.
    shade.setFillRule(Qt::OddEvenFill);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 90));
    painter->drawPath(shade);
    painter->restore();
    painter->setClipRect(bounds);
    if (!handlesShown())
        return;

    QPen pen(QColor(170, 170, 170));
    // One pixel on screen at any zoom: at zoom 0.5 the pen is 2 wide in the item.
    pen.setWidthF(1.0 / z);
    pen.setCapStyle(Qt::FlatCap);
    painter->setBrush(Qt::NoBrush);
    const QColor dashColour = m_canTransform ? QColor(255, 255, 255) : QColor(255, 0, 0);
    if (m_type != Warp) {
        const QPolygonF quad({m_corners[0], m_corners[1], m_corners[2], m_corners[3]});
        // A solid grey line first, then dashes over it, white or, when the quad cannot be
        // transformed, red. The two colours keep the line visible on light and dark images.
        for (int pass = 0; pass < 2; ++pass) {
            QPen p = pen;
            if (pass == 1) {
                p.setColor(dashColour);
                p.setDashPattern({2, 2});
            }
            painter->setPen(p);
            painter->drawPolygon(quad);
        }
        for (int handle = TopLeftHandle; handle <= LeftEdge; ++handle)
            drawHandlePixmap(m_handleImage, painter, handlePosition(handle), 1.0 / z);
        return;
    }
    // Warped lines: 31 points along a straight base line, displaced and mapped.
    auto line = [this](const QPointF& a, const QPointF& b) {
        QPolygonF polyline;
        for (int i = 0; i <= 30; ++i)
            polyline << m_perspective.mapToQuad(displacedPixel(a + (b - a) * (i / 30.0)));
        return polyline;
    };
    const QPointF tl = m_rect.topLeft(), tr = m_rect.topRight(), br = m_rect.bottomRight(), bl = m_rect.bottomLeft();
    // Four outline sides, then two lines from top to bottom and two from left to right through the
    // third points.
    const QPolygonF lines[] = {line(tl, tr),           line(tr, br),           line(br, bl),          line(bl, tl),
                               line(m_warpBase[8], m_warpBase[10]), line(m_warpBase[9], m_warpBase[11]),
                               line(m_warpBase[4], m_warpBase[6]),  line(m_warpBase[5], m_warpBase[7])};
    // Each pair is a corner index and the warp index of a side point next to it; {0, 8} joins the
    // top left corner to the first top point.
    static const int arms[8][2] = {{0, 8}, {3, 10}, {1, 9}, {2, 11}, {0, 4}, {1, 6}, {3, 5}, {2, 7}};
    for (int pass = 0; pass < 2; ++pass) {
        QPen p = pen;
        if (pass == 1) {
            p.setColor(dashColour);
            p.setDashPattern({2, 2});
        }
        painter->setPen(p);
        for (const QPolygonF& polyline : lines)
            painter->drawPolyline(polyline);
        for (const auto& arm : arms) {
            const QPointF edge = warpedEdgePoint(arm[1]);
            painter->drawLine(warpedCorner(arm[0]), edge);
            drawHandlePixmap(m_handleImage, painter, edge, 1.0 / z);
        }
    }
    // Drawn after both passes, so the corner handles lie over the arms that end there.
    for (int i = 0; i < 4; ++i)
        drawHandlePixmap(m_handleImage, painter, warpedCorner(i), 1.0 / z);
}
