/*
 * Lets the user shape a fade by dragging guides over a picture, and turns the stored shape into a
 * gradient brush. Mode 0 is a pair of ellipses, mode 1 a band on one side of the centre and mode 2
 * a band mirrored about it. The item's position and rotation are the fade's centre and angle,
 * while the inner and outer extents are kept in item coordinates. A press stores the hitTest()
 * flags and start values, moves pass through dragTo(), and a release clears them. parameters()
 * writes the shape to a map that setParameters() and shapeBrush() read back at another size. Mouse
 * handling needs setView() first.
 */
#include "editor/mask/EditorGradientRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/mask/EditorGradientRubberBandAngleItem.h"
#include "editor/scene/ViewportCursor.h"

#include <QEasingCurve>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <cmath>
#include <limits>

namespace {

constexpr double kDegrees = 180.0 / M_PI;

// Shapes far beyond any picture are refused: the raster engine fails on gradients that large.
constexpr double kLimit = 1e6;
// Extents end up as divisors in dragTo() and shapeBrush(), so smaller ones are refused when a map
// is read.
constexpr double kSmallest = 1e-3;

bool isFiniteValue(double v)
{
    return std::isfinite(v) && std::abs(v) <= kLimit;
}

bool finitePoint(const QPointF& p)
{
    return isFiniteValue(p.x()) && isFiniteValue(p.y());
}

bool usableRect(const QRectF& r)
{
    return isFiniteValue(r.x()) && isFiniteValue(r.y()) && isFiniteValue(r.width()) && isFiniteValue(r.height()) && r.width() > 0 &&
           r.height() > 0;
}

QPixmap themePixmap(const QString& name, QSize* logicalSize)
{
    QPixmap pixmap = ResourcePicture::pixmap(themeImagePath(name));
    if (pixmap.isNull()) {
        if (logicalSize)
            *logicalSize = QSize(0, 0);
        return pixmap;
    }
    // A "@2x" file carries its ratio in the name only.
    if (themeImagePath(name).contains(QLatin1String("@2x")))
        pixmap.setDevicePixelRatio(2.0);
    // Callers draw and centre by the logical size: 48 pixels at ratio 2 count as 24.
    if (logicalSize) {
        const double ratio = pixmap.devicePixelRatio();
        *logicalSize = QSize(qRound(pixmap.width() / ratio), qRound(pixmap.height() / ratio));
    }
    return pixmap;
}

// 21 stops easing in and out from (a, alphaA) to (b, alphaB).
void addRamp(QGradientStops& stops, double a, int alphaA, double b, int alphaB)
{
    // The colour is black throughout and just the alpha carries the fade. From 0 to 255 the middle
    // stop (i = 10) gets 127, as 127.5 is cut to an int.
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        int alpha = int(alphaA + (alphaB - alphaA) * curve.valueForProgress(t));
        // The end stops take the given alphas exactly, so neither the curve nor the cut to int can
        // leave the fade short of its ends.
        if (i == 0)
            alpha = alphaA;
        else if (i == 20)
            alpha = alphaB;
        // QGradient takes stop positions from 0 to 1 only, hence the bound against rounding beyond
        // the ends.
        stops.append({qBound(0.0, a + i * (b - a) / 20.0, 1.0), QColor(0, 0, 0, qBound(0, alpha, 255))});
    }
}

bool readReal(const QVariant& value, double* out)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok || !isFiniteValue(v))
        return false;
    *out = v;
    return true;
}

// The shape in grey, then white dashes over it; draw is the painter's call for the shape.
template <typename Shape>
void drawGuide(QPainter* painter, const Shape& shape, double q, void (QPainter::*draw)(const Shape&))
{
    // q is one screen pixel in item units, so the pen stays one pixel wide at every zoom. Dash
    // lengths count in pen widths: two pixels white, then two where the grey shows through, which
    // keeps the guide readable on light and dark pictures.
    QPen pen(QColor(170, 170, 170), q);
    painter->setPen(pen);
    (painter->*draw)(shape);
    pen.setColor(QColor(255, 255, 255));
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({2.0, 2.0});
    painter->setPen(pen);
    (painter->*draw)(shape);
}

} // namespace

EditorGradientRubberBand::EditorGradientRubberBand(QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_angleItem(new EditorGradientRubberBandAngleItem(this))
    , m_handlePixmap(graphicsHandlePixmap(0))
{
    m_angleItem->hide();
    resetDistances();
    QSize rotateSize;
    const QPixmap rotate = themePixmap(QStringLiteral("cursor_rotate.png"), &rotateSize);
    // Cursor kinds are ints shared with Qt::CursorShape. Kinds 2 and 5 are the entries this class
    // supplies itself, for rotating and resizing.
    if (!rotate.isNull())
        m_cursors.insert(2, QCursor(rotate, rotateSize.width() / 2, rotateSize.height() / 2));
    else
        m_cursors.insert(2, QCursor(Qt::CrossCursor));
    m_resizePixmap = themePixmap(QStringLiteral("cursor_resize.png"), nullptr);
    m_idleHandlePixmap = themePixmap(QStringLiteral("common_handle_empty.png"), &m_idleHandleSize);
    m_centreHandlePixmap = themePixmap(QStringLiteral("common_handle_linear.png"), &m_centreHandleSize);
    rebuildResizeCursor(0);
    // While this timer runs, paint() shows the guides even without the pointer over the picture;
    // its timeout asks for the repaint that takes them off again.
    m_flashTimer.setInterval(2000);
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, &EditorGradientRubberBand::onTimeout);
}

// Callers divide by the result, so no view, a zero or an unusable zoom reads as 1.
double EditorGradientRubberBand::zoom() const
{
    const double z = m_view ? m_view->zoom() : 1.0;
    return z > 0.0 && isFiniteValue(z) ? z : 1.0;
}

void EditorGradientRubberBand::setView(GraphicsView* view)
{
    m_view = view;
}

// Starts a fresh shape: extents, centre and angle are all reset. Call it before setParameters(),
// which needs a usable rect to scale a stored shape into. The scene has to be told of the geometry
// change before m_rect is replaced, because boundingRect() depends on it.
void EditorGradientRubberBand::setRect(const QRectF& rect)
{
    prepareGeometryChange();
    m_rect = rect;
    resetDistances();
    setPos(0, 0);
    setRotation(0);
}

void EditorGradientRubberBand::setMode(int mode)
{
    if (mode == m_mode)
        return;
    // Each mode has its own extents, so switching modes and back finds the earlier ones unchanged.
    m_mode = mode;
    update(boundingRect());
    emit changed();
}

void EditorGradientRubberBand::setInverted(bool inverted)
{
    if (inverted == m_inverted)
        return;
    m_inverted = inverted;
    update();
    emit changed();
}

void EditorGradientRubberBand::resetDistances()
{
    const int hw = int(m_rect.width() * 0.5);
    const int hh = int(m_rect.height() * 0.5);
    // Small pictures get a wider inner share, so that the inner guide stays clear of the centre. A
    // rect of 800 x 200 has halves of 400 and 100: across, inner is 40 and outer 380; down, a
    // tenth would be 10, below 16, so inner is 16 and outer the full 100. The two band modes take
    // the vertical pair.
    auto inner = [](int half) { return half * 0.1 >= 16 ? int(half * 0.1) : qMin(int(half * 0.5), 16); };
    auto outer = [](int half) { return half * 0.1 >= 16 ? int(half * 0.95) : half; };
    m_innerSize = QPointF(inner(hw), inner(hh));
    m_outerSize = QPointF(outer(hw), outer(hh));
    m_linearInner = m_reflectedInner = m_innerSize.y();
    m_linearOuter = m_reflectedOuter = m_outerSize.y();
}

QVariantMap EditorGradientRubberBand::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), m_mode);
    map.insert(QStringLiteral("inverted"), m_inverted);
    map.insert(QStringLiteral("rect"), m_rect);
    // The type of these two entries depends on the mode: plain numbers for the bands, points with
    // a horizontal and a vertical extent for the ellipses.
    if (m_mode == 1) {
        map.insert(QStringLiteral("innerPoint"), m_linearInner);
        map.insert(QStringLiteral("outerPoint"), m_linearOuter);
    } else if (m_mode == 2) {
        map.insert(QStringLiteral("innerPoint"), m_reflectedInner);
        map.insert(QStringLiteral("outerPoint"), m_reflectedOuter);
    } else {
        map.insert(QStringLiteral("innerPoint"), m_innerSize);
        map.insert(QStringLiteral("outerPoint"), m_outerSize);
    }
    map.insert(QStringLiteral("center"), pos() - m_rect.topLeft());
    map.insert(QStringLiteral("angle"), rotation());
    return map;
}

// Takes over a stored shape in stages. An unknown mode leaves mode and inversion as they were,
// though the extents are already reset by then. Bad geometry further down keeps the new mode and
// inversion with the reset extents and the current position and rotation. changed() is not emitted
// in any case.
void EditorGradientRubberBand::setParameters(const QVariantMap& map)
{
    resetDistances();
    const int mode = map.value(QStringLiteral("mode")).toInt();
    if (mode < 0 || mode > 2)
        return;
    m_mode = mode;
    m_inverted = map.value(QStringLiteral("inverted")).toBool();
    update();
    // Maps come from project files and the clipboard: a shape that cannot be scaled or has no
    // extent keeps the reset geometry instead of dividing by zero.
    const QRectF stored = map.value(QStringLiteral("rect")).toRectF();
    if (!usableRect(stored) || !usableRect(m_rect))
        return;
    // One factor for both axes keeps the shape's proportions. A shape stored for 1000 x 500 and
    // loaded into 400 x 400 is scaled by 0.4, the smaller of 0.4 and 0.8, so an extent of 100
    // becomes 40.
    const double k = qMin(m_rect.width() / stored.width(), m_rect.height() / stored.height());
    const QPointF centre = map.value(QStringLiteral("center")).toPointF();
    double angle = 0;
    if (!isFiniteValue(k) || k <= 0 || !finitePoint(centre) || !readReal(map.value(QStringLiteral("angle"), 0.0), &angle))
        return;
    const QVariant innerValue = map.value(QStringLiteral("innerPoint"));
    const QVariant outerValue = map.value(QStringLiteral("outerPoint"));
    if (mode == 0) {
        const QPointF inner = innerValue.toPointF() * k;
        const QPointF outer = outerValue.toPointF() * k;
        if (!finitePoint(inner) || !finitePoint(outer) || inner.x() < kSmallest || inner.y() < kSmallest ||
            outer.x() < kSmallest || outer.y() < kSmallest)
            return;
        m_innerSize = inner;
        m_outerSize = outer;
    } else {
        double inner = 0;
        double outer = 0;
        if (!readReal(innerValue, &inner) || !readReal(outerValue, &outer) || inner * k < kSmallest ||
            outer * k < kSmallest || !isFiniteValue(inner * k) || !isFiniteValue(outer * k))
            return;
        if (mode == 1) {
            m_linearInner = inner * k;
            m_linearOuter = outer * k;
        } else {
            m_reflectedInner = inner * k;
            m_reflectedOuter = outer * k;
        }
    }
    setPos((centre + stored.topLeft()) * k);
    setRotation(angle);
}

// Shows the guides for a while without the pointer; calling it again restarts the full interval.
void EditorGradientRubberBand::refresh()
{
    update();
    m_flashTimer.start();
}

void EditorGradientRubberBand::pointerEntered()
{
    m_guidesShown = true;
    update();
}

void EditorGradientRubberBand::pointerLeft()
{
    m_guidesShown = false;
    update();
}

// A single-shot timer is already inactive when its timeout arrives, so this repaint falls back to
// the idle marker unless the pointer is over the picture.
void EditorGradientRubberBand::onTimeout()
{
    update();
}

bool EditorGradientRubberBand::ellipseOutlineContains(const QPointF& size, const QPointF& point, double width)
{
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(-size.x(), -size.y(), 2 * size.x(), 2 * size.y()));
    QPainterPathStroker stroker;
    // The stroke straddles the outline, so a point counts when it lies within half of width on
    // either side.
    stroker.setWidth(width);
    return stroker.createStroke(ellipse).contains(point);
}

// Finds what a press at a point in item coordinates would grab; the rotation is already undone
// there. The result combines a part (inner or outer) with a side or the outline, or is a single
// rotate or move flag, or 0. Tests run from the smallest target to the largest, so the order
// decides whenever targets overlap.
int EditorGradientRubberBand::hitTest(const QPointF& point) const
{
    const double z = zoom();
    const double d = handleRadius(m_handlePixmap) / z;
    // Tolerances are in screen pixels divided by the zoom, which keeps targets equally easy to
    // hit: 16 pixels are 8 item units at zoom 2.
    const double e = 16 / z;
    const double f = 120 / z;
    const double x = point.x();
    const double y = point.y();
    // The band modes have two rotation grips on the centre line, 120 screen pixels to either side
    // of the centre.
    const bool onGrip = std::abs(y) < e && (std::abs(x - f) < e || std::abs(x + f) < e);
    if (m_mode == 1) {
        // Mode 1 measures its extents upwards from the centre, against the y axis, hence -y.
        if (std::abs(-y - m_linearInner) < d)
            return InnerHit;
        if (std::abs(-y - m_linearOuter) < d)
            return OuterHit;
        if (onGrip)
            return RotateHit;
        // There is no lower bound, so everything below the outer line moves the shape.
        return -y < m_linearOuter ? MoveHit : 0;
    }
    if (m_mode == 2) {
        const double a = std::abs(y);
        if (std::abs(a - m_reflectedInner) < d)
            return InnerHit;
        if (std::abs(a - m_reflectedOuter) < d)
            return OuterHit;
        if (onGrip)
            return RotateHit;
        return a < m_reflectedOuter ? MoveHit : 0;
    }
    // The inner ellipse is tried first and wins where its handles overlap the outer ones.
    for (int which = 0; which < 2; ++which) {
        const QPointF s = which == 0 ? m_innerSize : m_outerSize;
        const int flag = which == 0 ? InnerHit : OuterHit;
        if (std::abs(y) < d) {
            if (std::abs(x - s.x()) < d)
                return RightHit | flag;
            if (std::abs(x + s.x()) < d)
                return LeftHit | flag;
        }
        if (std::abs(x) < d) {
            if (std::abs(y - s.y()) < d)
                return BottomHit | flag;
            if (std::abs(y + s.y()) < d)
                return TopHit | flag;
        }
    }
    // The outlines run through their own handles, so they are tested after them; otherwise a
    // handle would act as a plain outline.
    if (ellipseOutlineContains(m_innerSize, point, d))
        return OutlineHit | InnerHit;
    if (ellipseOutlineContains(m_outerSize, point, d))
        return OutlineHit | OuterHit;
    // Either axis line rotates the shape, at any distance beyond e from the centre; nearer in, the
    // press falls through to the move test.
    if ((std::abs(x) < d && std::abs(y) > e) || (std::abs(y) < d && std::abs(x) > e))
        return RotateHit;
    const double ox = m_outerSize.x();
    const double oy = m_outerSize.y();
    if (ox > 0 && oy > 0 && (x * x) / (ox * ox) + (y * y) / (oy * oy) < 1.0)
        return MoveHit;
    return 0;
}

// Returns true when the event was used. A press is used even if it hits nothing, while hovering
// just picks a cursor and returns false.
bool EditorGradientRubberBand::handleSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_view || !event)
        return false;
    const QPointF scenePos = event->scenePos();
    const QPointF p = mapFromScene(scenePos);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        m_pressed = true;
        m_grabOffset = 0;
        m_pressPoint = p;
        m_hitFlags = hitTest(p);
        if (m_mode == 1 && (m_hitFlags & (InnerHit | OuterHit))) {
            // The offset is the gap between the pointer and the guide it grabbed, so the guide
            // does not jump on the first move. A line at 100 pressed at 103 stores 3, and a move
            // to 123 then puts it at 120.
            m_grabOffset = -p.y() - ((m_hitFlags & InnerHit) ? m_linearInner : m_linearOuter);
        } else if (m_mode == 2 && (m_hitFlags & (InnerHit | OuterHit))) {
            m_grabOffset = std::abs(p.y()) - ((m_hitFlags & InnerHit) ? m_reflectedInner : m_reflectedOuter);
        } else if (m_mode == 0 && (m_hitFlags & (InnerHit | OuterHit))) {
            const QPointF s = (m_hitFlags & InnerHit) ? m_innerSize : m_outerSize;
            if (m_hitFlags & LeftHit)
                m_grabOffset = p.x() + s.x();
            else if (m_hitFlags & RightHit)
                m_grabOffset = p.x() - s.x();
            else if (m_hitFlags & TopHit)
                m_grabOffset = p.y() + s.y();
            else if (m_hitFlags & BottomHit)
                m_grabOffset = p.y() - s.y();
            // An outline drag scales this size by the pointer's travel since the press, instead of
            // adding steps to the current size.
            m_pressSize = s;
        } else if (m_hitFlags & RotateHit) {
            m_pressScenePoint = scenePos;
            m_pressRotation = rotation();
            m_angleItem->setAngle(int(rotation()));
            m_angleItem->show();
        } else if (m_hitFlags & MoveHit) {
            m_moveOffset = scenePos - pos();
            setCursorShape(Qt::ClosedHandCursor);
        }
        update();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() != Qt::NoButton) {
            const bool moved = dragTo(p, scenePos);
            // The label is a child of this item, and dragTo() may just have turned the item, so
            // the position is mapped again instead of reusing p.
            if (m_hitFlags == RotateHit)
                m_angleItem->setPos(mapFromScene(scenePos));
            m_view->autoScrollIfNeeded(scenePos);
            if (moved)
                emit changed();
            return moved;
        }
        // The direction from the centre to the pointer, shifted so that a pointer straight below
        // the centre gives 0 and one to its right gives -90.
        m_hoverAngle = std::atan2(scenePos.y() - y(), scenePos.x() - x()) * kDegrees - 90.0;
        const int flags = hitTest(p);
        if (flags & (InnerHit | OuterHit))
            setCursorShape(5);
        else if (flags & RotateHit)
            setCursorShape(2);
        else if (flags & MoveHit)
            setCursorShape(Qt::OpenHandCursor);
        else
            setCursorShape(Qt::ArrowCursor);
        return false;
    }
    case QEvent::GraphicsSceneMouseRelease:
        m_hitFlags = 0;
        m_pressed = false;
        m_grabOffset = 0;
        m_moveOffset = QPointF();
        m_angleItem->hide();
        m_view->stopAutoScroll();
        update();
        setCursorShape(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

// Applies a drag to the part grabbed at the press, p being in item and s in scene coordinates.
// Resizing returns true only if an extent really changed, which keeps the caller from emitting
// changed() for nothing; rotating and moving return true each time.
bool EditorGradientRubberBand::dragTo(const QPointF& p, const QPointF& s)
{
    // The least extent, and in most cases the least gap between inner and outer, is 16 screen
    // pixels.
    const double c = 16 / zoom();
    const int flags = m_hitFlags;
    auto changedTo = [this](double& field, double value) {
        if (value == field || !isFiniteValue(value))
            return false;
        field = value;
        update();
        return true;
    };
    if (m_mode == 1 && (flags & (InnerHit | OuterHit))) {
        const double v = -p.y() - m_grabOffset;
        // With c at 16 and outer at 100 the inner line stays within 16 to 84. The outer qMax makes
        // the minimum win if the two limits ever cross.
        if (flags & InnerHit)
            return changedTo(m_linearInner, qMax(qMin(v, m_linearOuter - c), c));
        return changedTo(m_linearOuter, qMax(v, m_linearInner + c));
    }
    if (m_mode == 2 && (flags & (InnerHit | OuterHit))) {
        // Either of the mirrored lines can be dragged, and the side of the press fixes the sign. A
        // pointer that crosses the centre gives a negative value, which the minimum then catches
        // instead of flipping the band.
        const double v = (m_pressPoint.y() > 0 ? p.y() : -p.y()) - m_grabOffset;
        if (flags & InnerHit)
            return changedTo(m_reflectedInner, qMax(qMin(v, m_reflectedOuter - c), c));
        return changedTo(m_reflectedOuter, qMax(v, m_reflectedInner + c));
    }
    if (m_mode == 0 && (flags & (InnerHit | OuterHit))) {
        const QPointF oldInner = m_innerSize;
        const QPointF oldOuter = m_outerSize;
        double iw = m_innerSize.x(), ih = m_innerSize.y(), ow = m_outerSize.x(), oh = m_outerSize.y();
        double v = 0;
        if (flags & (LeftHit | RightHit))
            v = (flags & LeftHit) ? -(p.x() - m_grabOffset) : p.x() - m_grabOffset;
        else if (flags & (TopHit | BottomHit))
            v = (flags & TopHit) ? -(p.y() - m_grabOffset) : p.y() - m_grabOffset;
        // The outline drag scales by the larger of the two ratios; a press on an axis gives only one.
        double k = -std::numeric_limits<double>::infinity();
        if (std::abs(m_pressPoint.y()) > 1e-9)
            k = qMax(k, p.y() / m_pressPoint.y());
        if (std::abs(m_pressPoint.x()) > 1e-9)
            k = qMax(k, p.x() / m_pressPoint.x());
        // If the press was on both axes, no ratio was taken and k is still minus infinity; 1
        // leaves the size as it was at the press.
        if (!isFiniteValue(k))
            k = 1;
        double kw = k * m_pressSize.x();
        double kh = k * m_pressSize.y();
        if (flags & InnerHit) {
            if (flags & (LeftHit | RightHit)) {
                const double w = qMax(c, v);
                // The other ellipse follows so that both end with equal proportions. With inner 50
                // x 25 and outer 100 x 50, dragging the inner width to 60 makes the outer width 60
                // * 50 / 25 = 120, and both are 2.4 times as wide as high.
                ow = w * oh / ih;
                iw = w;
            } else if (flags & (TopHit | BottomHit)) {
                const double h = qMax(c, v);
                oh = h * ow / iw;
                ih = h;
            } else {
                // The shorter outer axis sets the limit, since the gap is tightest there, and the
                // other side follows from the outer proportions. With outer 200 x 100 and c at 16,
                // a height of 90 is cut to 84 and the width becomes 200 * 84 / 100 = 168.
                if (oh <= ow) {
                    if (kh < c || kh > oh - c) {
                        kh = kh < c ? c : oh - c;
                        kw = ow * kh / oh;
                    }
                } else {
                    if (kw < c) {
                        kw = c;
                        kh = oh * c / ow;
                    } else if (kw > ow - c) {
                        kw = ow - c;
                        kh = oh * kw / ow;
                    }
                }
                iw = kw;
                ih = kh;
            }
        } else {
            if (flags & (LeftHit | RightHit)) {
                double w = qMax(c, v);
                // The inner width shrinks along with the outer one, so the outer is held where the
                // inner reaches its minimum. With heights 25 and 50 and c at 16, an outer width of
                // 20 would leave 10 inside; it is raised to 50 * 16 / 25 = 32, which gives an
                // inner width of 16.
                if (ih * w / oh < c)
                    w = oh * c / ih;
                iw = w * ih / oh;
                ow = w;
            } else if (flags & (TopHit | BottomHit)) {
                double h = qMax(c, v);
                if (iw * h / ow < c)
                    h = ow * c / iw;
                ih = h * iw / ow;
                oh = h;
            } else {
                // The outer outline must stay c beyond the inner one on the inner's shorter axis.
                // With inner 50 x 25 and c at 16, a height of 30 is raised to 41 and the width
                // becomes 50 * 41 / 25 = 82.
                if (ih <= iw) {
                    if (kh < ih + c) {
                        kh = ih + c;
                        kw = iw * kh / ih;
                    }
                } else if (kw < iw + c) {
                    kw = iw + c;
                    kh = ih * kw / iw;
                }
                ow = kw;
                oh = kh;
            }
        }
        // All results were kept in locals up to here, so a drag that yields a zero, negative or
        // non-finite extent leaves the shape untouched.
        if (!isFiniteValue(iw) || !isFiniteValue(ih) || !isFiniteValue(ow) || !isFiniteValue(oh) || iw <= 0 || ih <= 0 || ow <= 0 || oh <= 0)
            return false;
        m_innerSize = QPointF(iw, ih);
        m_outerSize = QPointF(ow, oh);
        if (m_innerSize == oldInner && m_outerSize == oldOuter)
            return false;
        update();
        return true;
    }
    if (flags & RotateHit) {
        // The turn is measured in scene coordinates because item coordinates rotate with the
        // shape. A press at 10 degrees with the shape at 30, now dragged to 25 degrees, gives 45;
        // the result is a whole number of degrees.
        const QPointF a = s - pos();
        const QPointF b = m_pressScenePoint - pos();
        const int angle =
            qRound(std::atan2(a.y(), a.x()) * kDegrees + m_pressRotation - std::atan2(b.y(), b.x()) * kDegrees);
        setRotation(angle);
        m_angleItem->setAngle(angle);
        return true;
    }
    if (flags & MoveHit) {
        setPos(s - m_moveOffset);
        return true;
    }
    return false;
}

void EditorGradientRubberBand::setCursorShape(int kind)
{
    if (!m_view)
        return;
    bool rebuilt = false;
    if (kind == 5) {
        // Around an ellipse the resize cursor follows the pointer's direction; for the bands it
        // follows the item's rotation. The picture is redrawn only once the angle is 5 degrees or
        // more from the one last drawn, which spares a new cursor on every mouse move.
        const double a = std::trunc(m_mode == 0 ? m_hoverAngle : rotation());
        if (std::abs(a - m_resizeCursorAngle) >= 5) {
            m_resizeCursorAngle = a;
            rebuildResizeCursor(a);
            rebuilt = true;
        }
    }
    setViewportCursor(m_view->viewport(), m_cursors, kind, m_lastCursorShape, rebuilt);
}

// Starts from the loaded picture each time, so repeated turns do not blur it further.
void EditorGradientRubberBand::rebuildResizeCursor(double angle)
{
    if (m_resizePixmap.isNull()) {
        m_cursors.insert(5, QCursor(Qt::SizeAllCursor));
        return;
    }
    QPixmap pixmap(m_resizePixmap.size());
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QPointF centre(pixmap.width() / 2.0, pixmap.height() / 2.0);
        painter.translate(centre);
        painter.rotate(angle);
        painter.translate(-centre);
        // Source and target both count as ratio 1 while painting, so pixels map one to one; the
        // real ratio is set on the result afterwards. Otherwise a "@2x" picture would be drawn at
        // half its size.
        QPixmap source = m_resizePixmap;
        source.setDevicePixelRatio(1.0);
        painter.drawPixmap(0, 0, source);
    }
    pixmap.setDevicePixelRatio(m_resizePixmap.devicePixelRatio());
    // The hot spot is given in logical pixels: a 48 pixel picture at ratio 2 has its middle at 12.
    const double ratio = m_resizePixmap.devicePixelRatio();
    m_cursors.insert(5, QCursor(pixmap, int(pixmap.width() / ratio / 2), int(pixmap.height() / ratio / 2)));
}

// The box reaches far beyond the picture because paint() clips to it and runs the guide lines from
// one side to the other, which have to cross the view even when the shape is moved or turned. It
// is empty until a rect is set.
QRectF EditorGradientRubberBand::boundingRect() const
{
    if (m_rect.isEmpty())
        return QRectF();
    const double grow = 100.0 * (handleRadius(m_handlePixmap) + 1);
    const QRectF wide(4 * m_rect.left(), 4 * m_rect.top(), 8 * m_rect.width(), 8 * m_rect.height());
    return QRectF(-13600, -13600, 27200, 27200).united(wide.adjusted(-grow, -grow, grow, grow));
}

void EditorGradientRubberBand::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_rect.isEmpty())
        return;
    const double q = 1.0 / zoom();
    const QRectF clip = boundingRect();
    painter->save();
    painter->setClipRect(clip);
    painter->setBrush(Qt::NoBrush);
    auto centreMarker = [&](const QPixmap& pixmap, const QSize& size) {
        if (pixmap.isNull())
            return;
        painter->save();
        // Scaling by q cancels the view's zoom, so the marker keeps its logical size on screen.
        painter->scale(q, q);
        painter->drawPixmap(QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height()), pixmap,
                            QRectF(pixmap.rect()));
        painter->restore();
    };
    // At rest just the small idle marker is drawn, so the guides do not cover the picture.
    if (!m_guidesShown && !m_flashTimer.isActive()) {
        centreMarker(m_idleHandlePixmap, m_idleHandleSize);
        painter->restore();
        return;
    }
    const int left = int(clip.left());
    const int right = int(clip.right());
    const int top = int(clip.top());
    const int bottom = int(clip.bottom());
    // drawGuide() deduces Shape from its second argument, and that picks the matching overload of
    // drawLine or drawEllipse. The line's height is cut to a whole item unit.
    auto horizontal = [&](double y) { drawGuide(painter, QLineF(left, int(y), right, int(y)), q, &QPainter::drawLine); };
    if (m_mode == 1) {
        horizontal(-m_linearOuter);
        horizontal(-m_linearInner);
        centreMarker(m_centreHandlePixmap, m_centreHandleSize);
    } else if (m_mode == 2) {
        horizontal(-m_reflectedOuter);
        horizontal(m_reflectedOuter);
        horizontal(-m_reflectedInner);
        horizontal(m_reflectedInner);
        centreMarker(m_centreHandlePixmap, m_centreHandleSize);
    } else if (m_mode == 0) {
        const QPointF i = m_innerSize;
        const QPointF o = m_outerSize;
        drawGuide(painter, QRectF(-i.x(), -i.y(), 2 * i.x(), 2 * i.y()), q, &QPainter::drawEllipse);
        drawGuide(painter, QRectF(-o.x(), -o.y(), 2 * o.x(), 2 * o.y()), q, &QPainter::drawEllipse);
        drawGuide(painter, QLineF(left, 0, right, 0), q, &QPainter::drawLine);
        drawGuide(painter, QLineF(0, top, 0, bottom), q, &QPainter::drawLine);
        // Handles sit where the axes cross the ellipses, the same eight places that hitTest()
        // checks.
        for (const QPointF& at : {QPointF(i.x(), 0), QPointF(-i.x(), 0), QPointF(0, i.y()), QPointF(0, -i.y()),
                                  QPointF(o.x(), 0), QPointF(-o.x(), 0), QPointF(0, o.y()), QPointF(0, -o.y())})
            drawHandlePixmap(m_handlePixmap, painter, at.x(), at.y(), q);
    }
    painter->restore();
}

// Builds the fade for a target of any size from the map alone, using no state of an item. On
// failure it returns false and leaves *out as it was.
bool EditorGradientRubberBand::shapeBrush(const QVariantMap& map, const QSizeF& target, QBrush* out)
{
    if (map.isEmpty() || !out)
        return false;
    bool ok = false;
    const int mode = map.value(QStringLiteral("mode")).toInt(&ok);
    if (!ok || mode < 0 || mode > 2)
        return false;
    const bool inverted = map.value(QStringLiteral("inverted")).toBool();
    const QRectF rect = map.value(QStringLiteral("rect")).toRectF();
    QPointF centre = map.value(QStringLiteral("center")).toPointF();
    double angle = 0;
    // The map comes from project files and the clipboard: every divisor is checked.
    if (!usableRect(rect) || !finitePoint(centre) || !isFiniteValue(target.width()) || !isFiniteValue(target.height()) ||
        target.width() <= 0 || target.height() <= 0 || !readReal(map.value(QStringLiteral("angle"), 0.0), &angle))
        return false;
    const double sx = target.width() / rect.width();
    const double sy = target.height() / rect.height();
    double r = 1;
    if (sx != 1 || sy != 1) {
        // Positions scale per axis but extents by the smaller factor, so an ellipse is not
        // distorted. From 1000 x 500 to 500 x 500 the factors are 0.5 and 1: a centre of (400,
        // 200) moves to (200, 200) while an extent of 100 becomes 50.
        r = qMin(sx, sy);
        centre = QPointF(centre.x() * sx, centre.y() * sy);
    }
    if (!isFiniteValue(r) || r <= 0 || !finitePoint(centre))
        return false;
    // Without inversion the middle of the shape is transparent and the outside opaque.
    const int outerAlpha = inverted ? 0 : 255;
    const int innerAlpha = inverted ? 255 : 0;
    QTransform transform;
    // Later calls on a QTransform act on a point first: the gradient is built around the origin,
    // then stretched in mode 0, turned, and finally moved to the centre.
    transform.translate(centre.x(), centre.y());
    transform.rotate(angle);
    QGradientStops stops;
    if (mode == 0) {
        const QPointF inner = map.value(QStringLiteral("innerPoint")).toPointF() * r;
        const QPointF outer = map.value(QStringLiteral("outerPoint")).toPointF() * r;
        if (!finitePoint(inner) || !finitePoint(outer) || outer.x() < kSmallest || outer.y() < kSmallest ||
            inner.y() < 0)
            return false;
        // With a vertical inner extent of 25 and an outer one of 100 the ramp runs from 0.25 to 1.
        // The gradient pads, so everything nearer the centre keeps the inner alpha and everything
        // past the outer ellipse the outer alpha.
        addRamp(stops, qMin(inner.y() / outer.y(), 1.0), innerAlpha, 1.0, outerAlpha);
        QRadialGradient gradient(QPointF(0, 0), outer.y());
        gradient.setStops(stops);
        // The gradient itself is a circle of the vertical outer radius; this stretch across makes
        // it the ellipse.
        transform.scale(outer.x() / outer.y(), 1);
        QBrush brush(gradient);
        brush.setTransform(transform);
        *out = brush;
        return true;
    }
    double i = 0;
    double o = 0;
    if (!readReal(map.value(QStringLiteral("innerPoint")), &i) || !readReal(map.value(QStringLiteral("outerPoint")), &o))
        return false;
    i *= r;
    o *= r;
    if (!isFiniteValue(i) || !isFiniteValue(o) || o < kSmallest || i < 0)
        return false;
    // An inner extent beyond the outer is pulled back to it, as the ramp positions below would
    // otherwise fall outside their range.
    i = qMin(i, o);
    if (mode == 1) {
        // Position 0 is the outer line and 1 the centre. Extents of 20 and 100 end the ramp at
        // (100 - 20) / 100 = 0.8, and the inner alpha holds from there through the centre and
        // beyond.
        addRamp(stops, 0.0, outerAlpha, (o - i) / o, innerAlpha);
        QLinearGradient gradient(QPointF(0, -o), QPointF(0, 0));
        gradient.setStops(stops);
        QBrush brush(gradient);
        brush.setTransform(transform);
        *out = brush;
        return true;
    }
    // The gradient now spans both sides, twice the outer extent. Extents of 20 and 100 put the
    // inner lines at 80 / 200 = 0.4 and 120 / 200 = 0.6, with the inner alpha held between them;
    // at an inner extent of 0 the two ramps meet at 0.5.
    addRamp(stops, 0.0, outerAlpha, (o - i) / (2 * o), innerAlpha);
    addRamp(stops, (o + i) / (2 * o), innerAlpha, 1.0, outerAlpha);
    QLinearGradient gradient(QPointF(0, -o), QPointF(0, o));
    gradient.setStops(stops);
    QBrush brush(gradient);
    brush.setTransform(transform);
    *out = brush;
    return true;
}
