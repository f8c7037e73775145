#include "tools/tabs/CutoutBrushItem.h"

#include "common/graphics/GraphicsView.h"
#include "editor/brush/EditorBrushCursorItem.h"
#include "editor/brushengine/FilterCutoutBrushWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "imageworker/BrushMask.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace {

const QString kBrush = QStringLiteral("brush");
// The widest margin the worker rewrites around a stroke (its blur radius is at most 4).
constexpr int kBlurMargin = 4;

} // namespace

CutoutBrushItem::CutoutBrushItem(GraphicsView* view, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_viewGuard(view)
    , m_processor(new FilterProcessor(this))
    , m_worker(new FilterCutoutBrushWorker)
    , m_cursorItem(new EditorBrushCursorItem(view, this))
{
    m_cursorItem->setRadius(m_radius);
    m_cursorItem->setHardness(100);
    m_cursorItem->setIndicator(2);
    m_cursorItem->setZValue(10);
    m_cursorItem->hide();
    connect(m_processor, &FilterProcessor::processFinished, this, &CutoutBrushItem::onProcessFinished);
}

CutoutBrushItem::~CutoutBrushItem()
{
    // A stroke still held is dropped, not sent.
    m_pressed = false;
    leave();
    // A run still out writes into the blurred mask: it ends first.
    m_processor->cancelAndDrain(this, m_pendingRequests);
    delete m_worker;
}

void CutoutBrushItem::dropPendingRuns()
{
    if (m_pendingRequests > 0) {
        m_processor->cancelAndDrain(this, m_pendingRequests);
        connect(m_processor, &FilterProcessor::processFinished, this, &CutoutBrushItem::onProcessFinished,
                Qt::UniqueConnection);
        m_pendingRequests = 0;
    }
    m_heldRect = QRect();
    m_pressed = false;
}

void CutoutBrushItem::setImage(const QImage& image)
{
    // A run of the previous picture must not write into this one's masks.
    dropPendingRuns();
    prepareGeometryChange();
    m_imageSize = image.isNull() ? QSize() : image.size();
    const int w = m_imageSize.width(), h = m_imageSize.height();
    m_imageRect = m_imageSize.isEmpty() ? QRectF() : QRectF(-(w / 2), -(h / 2), w, h);
    m_masks.reset(m_imageSize);
    update();
    emit maskChanged();
}

bool CutoutBrushItem::setMaskPair(const QImage& mask, const QImage& maskBlur)
{
    if (m_pendingRequests > 0 || m_pressed || !m_masks.set(mask, maskBlur, m_imageSize))
        return false;
    update();
    emit maskChanged();
    return true;
}

void CutoutBrushItem::setRadius(int radius)
{
    m_radius = qBound(0, radius, 1000);
    m_cursorItem->setRadius(m_radius);
}

void CutoutBrushItem::setMode(int mode)
{
    m_mode = mode == 1 ? 1 : 0;
    m_cursorItem->setIndicator(m_mode == 0 ? 2 : 1);
}

GraphicsView* CutoutBrushItem::view() const
{
    return dynamic_cast<GraphicsView*>(m_viewGuard.data());
}

void CutoutBrushItem::enter()
{
    if (m_input.take(view(), this, Qt::BlankCursor))
        m_cursorItem->show();
}

void CutoutBrushItem::leave()
{
    if (!m_input.isTaken())
        return;
    if (m_pressed)
        release(m_lastPoint);
    m_input.release(view(), this);
    m_cursorItem->hide();
}

QPoint CutoutBrushItem::imagePoint(const QPointF& scenePos) const
{
    const QPointF p = mapFromScene(scenePos) - m_imageRect.topLeft();
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

void CutoutBrushItem::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    const QEvent::Type type = event->type();
    if (type != QEvent::GraphicsSceneMousePress && type != QEvent::GraphicsSceneMouseMove &&
        type != QEvent::GraphicsSceneMouseRelease)
        return;
    event->accept();
    m_cursorItem->setPos(mapFromScene(event->scenePos()));
    m_cursorItem->setVisible(m_input.isTaken());
    const QPoint p = imagePoint(event->scenePos());
    if (type == QEvent::GraphicsSceneMousePress) {
        if (event->button() == Qt::LeftButton)
            press(p);
    } else if (type == QEvent::GraphicsSceneMouseMove) {
        move(p);
    } else if (event->button() == Qt::LeftButton) {
        release(p);
    }
}

void CutoutBrushItem::onViewLeaveEvent(QEvent*)
{
    if (!m_pressed)
        m_cursorItem->hide();
}

void CutoutBrushItem::press(const QPoint& point)
{
    if (m_masks.mask.isNull())
        return;
    m_pressed = true;
    m_lastPoint = point;
    m_strokeRect = QRect();
    paintSegment(point, point);
}

void CutoutBrushItem::move(const QPoint& point)
{
    if (!m_pressed || point == m_lastPoint)
        return;
    paintSegment(m_lastPoint, point);
    m_lastPoint = point;
}

void CutoutBrushItem::release(const QPoint& point)
{
    if (!m_pressed)
        return;
    if (point != m_lastPoint)
        paintSegment(m_lastPoint, point);
    m_pressed = false;
    const QRect rect = std::exchange(m_strokeRect, QRect());
    // The worker writes the blurred mask until it is back: a stroke meanwhile waits for it.
    if (m_pendingRequests > 0) {
        m_heldRect |= rect;
        return;
    }
    sendUpdate(rect);
}

QPainterPath CutoutBrushItem::segmentPath(const QPoint& from, const QPoint& to)
{
    QPainterPath path(from);
    // A path drops a line back to its own point, and a lone point strokes nothing: a press is
    // a line too short to see, which the round pen's caps make the dot of the brush.
    path.lineTo(from == to ? QPointF(to) + QPointF(1.0 / 64.0, 0.0) : QPointF(to));
    return path;
}

void CutoutBrushItem::paintSegment(const QPoint& from, const QPoint& to)
{
    const int r = m_radius;
    // A brush of no size paints nothing and touches no area.
    if (r <= 0)
        return;
    const QRect ends = QRect(from.x() - r, from.y() - r, 2 * r, 2 * r) | QRect(to.x() - r, to.y() - r, 2 * r, 2 * r);
    m_strokeRect |= ends;
    // On an Alpha8 mask only the alpha counts: erasing cuts away, adding keeps.
    drawBrushMask(m_masks.mask, segmentPath(from, to), float(r), QString(), 0, m_mode == 1);
    // The stroke shows sharp until its blurred copy is back.
    const QRect shown = ends & m_masks.mask.rect();
    m_masks.updateOverlay(m_masks.mask, shown);
    update(QRectF(shown).translated(m_imageRect.topLeft()));
}

void CutoutBrushItem::sendUpdate(const QRect& maskRect)
{
    // The worker paints into the blurred mask on its thread: it must own its pixels alone.
    if (!m_masks.maskBlur.isNull())
        m_masks.maskBlur.bits();
    const QVariantMap parameters{
            {QStringLiteral("maskRect"), maskRect},
            {QStringLiteral("blurImage"), QVariant::fromValue(static_cast<void*>(&m_masks.maskBlur))},
    };
    ++m_pendingRequests;
    m_processor->process(m_worker, m_masks.mask, ActionProperty(kBrush, parameters), 0, 0, 100);
}

void CutoutBrushItem::onProcessFinished(QImage, ActionProperty actionProperty, int)
{
    if (actionProperty.name() != kBrush)
        return;
    m_pendingRequests = qMax(0, m_pendingRequests - 1);
    const QRect maskRect = actionProperty.value(QStringLiteral("maskRect")).toRect();
    const QRect written =
            maskRect.isEmpty() ? QRect() : maskRect.adjusted(-kBlurMargin, -kBlurMargin, kBlurMargin, kBlurMargin);
    m_masks.updateOverlay(m_masks.preview(), written);
    const QRect held = std::exchange(m_heldRect, QRect());
    if (!held.isEmpty()) {
        // What was painted meanwhile shows sharp until its own run is back.
        m_masks.updateOverlay(m_masks.mask, held);
        sendUpdate(held);
    }
    update(QRectF(written & QRect(QPoint(0, 0), m_imageSize)).translated(m_imageRect.topLeft()));
    emit maskChanged();
}

void CutoutBrushItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    if (m_masks.overlay.isNull())
        return;
    const QRectF target = exposedRect & m_imageRect;
    if (target.isEmpty())
        return;
    painter->drawImage(target, m_masks.overlay, target.translated(-m_imageRect.topLeft()));
}
