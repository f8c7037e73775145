#include "editor/objects/band/EditorObjectRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/Themes.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectEventHandler.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/RotatedPixmap.h"
#include "editor/objects/band/EditorObjectAlignGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBandAnchorGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBandAngleItem.h"
#include "editor/objects/band/EditorObjectRubberBandHandleItem.h"
#include "editor/objects/band/EditorObjectRubberBandItemHandleItem.h"
#include "editor/objects/band/EditorObjectRubberBandSelectItem.h"
#include "editor/objects/band/EditorObjectSizeGuideItem.h"
#include "editor/objects/band/TwoTonePainting.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

#include <cmath>

namespace {

constexpr int StateTimerInterval = 5000;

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
    const bool horizontal = hitCode & (EditorObjectRubberBand::HitLeft | EditorObjectRubberBand::HitRight);
    const bool vertical = hitCode & (EditorObjectRubberBand::HitTop | EditorObjectRubberBand::HitBottom);
    if (centred) {
        if (horizontal && vertical)
            return Qt::AlignCenter;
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
    return qRound((qAtan2(p.y() - centre.y(), p.x() - centre.x()) + M_PI / 2) * 180.0 / M_PI);
}

// The side an edge drag derives from the moved one: its length by the aspect ratio, its
// direction kept, so dragging an edge across its opposite mirrors only that axis.
qreal otherSide(qreal moved, qreal factor, qreal current)
{
    const qreal length = qAbs(moved) * factor;
    return current < 0 ? -length : length;
}

QCursor centredCursor(const QPixmap& pixmap)
{
    const qreal ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    return QCursor(pixmap, int(pixmap.width() / (2 * ratio)), int(pixmap.height() / (2 * ratio)));
}

QPixmap themeCursorImage(const QString& name)
{
    const QString path = themeImagePath(name);
    QPixmap pixmap(path);
    if (!pixmap.isNull() && path.contains(QLatin1String("@2x")))
        pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QPainterPath rectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath polygonPath(const QPolygonF& polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

} // namespace

EditorObjectRubberBand::EditorObjectRubberBand(EditorObjectControlItem* controller)
    : QGraphicsObject(controller)
    , m_controller(controller)
{
    m_rotateHandle = new EditorObjectRubberBandHandleItem(QStringLiteral("handle_rotate.png"), this);
    m_deleteHandle = new EditorObjectRubberBandHandleItem(QStringLiteral("handle_x.png"), this);
    m_selectPath = new EditorObjectRubberBandSelectItem(controller);
    m_angleItem = new EditorObjectRubberBandAngleItem(this);
    m_angleItem->hide();
    m_itemHandle0 = new EditorObjectRubberBandItemHandleItem(0, controller);
    m_itemHandle1 = new EditorObjectRubberBandItemHandleItem(1, controller);
    m_anchorGuide = new EditorObjectRubberBandAnchorGuideItem(controller);
    m_sizeGuide = new EditorObjectSizeGuideItem(controller);
    m_alignGuide = new EditorObjectAlignGuideItem(controller, controller);

    m_handleImage = graphicsHandlePixmap(0);
    m_handleRadius = handleRadius(m_handleImage);
    m_stateTimer = new QTimer(this);
    m_stateTimer->setSingleShot(true);
    m_stateTimer->setInterval(StateTimerInterval);
    connect(m_stateTimer, &QTimer::timeout, this, &EditorObjectRubberBand::notifyStateChange);

    const QPixmap rotate = themeCursorImage(QStringLiteral("cursor_rotate.png"));
    if (!rotate.isNull())
        m_cursors.insert(Qt::CrossCursor, centredCursor(rotate));
    m_resizeCursorImage = themeCursorImage(QStringLiteral("cursor_resize.png"));
    hide();
}

EditorObjectRubberBand::~EditorObjectRubberBand() = default;

// ---- helpers ----

GraphicsView* EditorObjectRubberBand::view() const
{
    return m_controller ? m_controller->view() : nullptr;
}

qreal EditorObjectRubberBand::zoom() const
{
    const qreal z = m_controller ? m_controller->zoom() : 1.0;
    return z > 0 && std::isfinite(z) ? z : 1.0;
}

QSizeF EditorObjectRubberBand::gripSize() const
{
    const qreal side = 2 * tolerance();
    return QSizeF(side, side);
}

EditorObjectRubberBandItemHandleItem* EditorObjectRubberBand::itemHandle(int index) const
{
    return index == 0 ? m_itemHandle0 : index == 1 ? m_itemHandle1 : nullptr;
}

bool EditorObjectRubberBand::bodyContains(EditorObjectItem* item, const QPointF& scenePos) const
{
    return item && item->contains(item->mapFromScene(scenePos), gripSize());
}

EditorObjectItem* EditorObjectRubberBand::topmostItemAt(const QPointF& scenePos) const
{
    if (!m_controller)
        return nullptr;
    const QList<EditorObjectItem*> visible = m_controller->objectItems(true);
    for (int i = visible.size() - 1; i >= 0; --i) {
        if (bodyContains(visible.at(i), scenePos))
            return visible.at(i);
    }
    return nullptr;
}

bool EditorObjectRubberBand::anySelectedBodyContains(const QPointF& scenePos) const
{
    for (EditorObjectItem* item : m_selection) {
        if (bodyContains(item, scenePos))
            return true;
    }
    return false;
}

bool EditorObjectRubberBand::insideHandle(QGraphicsItem* handle, const QPointF& scenePos) const
{
    return handle && handle->isVisible() && handle->boundingRect().contains(handle->mapFromScene(scenePos));
}

QPoint EditorObjectRubberBand::viewPixel(const QPointF& scenePos) const
{
    GraphicsView* v = view();
    return v ? v->mapFromScene(scenePos) : scenePos.toPoint();
}

// ---- enabling, zoom, selection ----

void EditorObjectRubberBand::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled && !m_selection.isEmpty())
        setSelection({});
    updateRect();
}

void EditorObjectRubberBand::updateZoom()
{
    prepareGeometryChange();
    updateBoundingRect();
    layoutHandles();
}

void EditorObjectRubberBand::setSelection(const QList<EditorObjectItem*>& items)
{
    QList<EditorObjectItem*> kept;
    if (m_controller) {
        const QList<EditorObjectItem*> visible = m_controller->objectItems(true);
        for (EditorObjectItem* item : visible) {
            if (items.contains(item))
                kept.append(item);
        }
    }
    if (kept != m_selection)
        m_selection = kept;
    updateRect();
    emit selectionChanged(m_selection);
    takeSnapshot();
}

void EditorObjectRubberBand::selectItem(EditorObjectItem* item, bool exclusive)
{
    QList<EditorObjectItem*> list;
    if (!exclusive)
        list = m_selection;
    if (item && !list.contains(item))
        list.append(item);
    setSelection(list);
}

bool EditorObjectRubberBand::selectItemAt(const QPointF& scenePos, bool exclusive)
{
    EditorObjectItem* item = topmostItemAt(scenePos);
    if (!item)
        return false;
    selectItem(item, exclusive);
    return true;
}

void EditorObjectRubberBand::deselectItem(EditorObjectItem* item)
{
    if (m_selection.removeAll(item) > 0) {
        updateRect();
        emit selectionChanged(m_selection);
    }
    takeSnapshot();
}

void EditorObjectRubberBand::revalidateSelection()
{
    setSelection(m_selection);
}

// ---- state commits ----

void EditorObjectRubberBand::takeSnapshot()
{
    m_snapshot.clear();
    for (EditorObjectItem* item : qAsConst(m_selection))
        m_snapshot.append(item->saveBaseProperties(0));
}

void EditorObjectRubberBand::commitIfChanged()
{
    if (m_selection.isEmpty()) {
        m_snapshot.clear();
        return;
    }
    if (m_snapshot.size() != m_selection.size())
        return;
    bool changed = false;
    for (int i = 0; i < m_selection.size(); ++i) {
        const QVariantMap map = m_selection.at(i)->saveBaseProperties(0);
        if (map != m_snapshot.at(i)) {
            m_snapshot[i] = map;
            changed = true;
        }
    }
    if (changed) {
        stopStateTimer();
        emit stateChanged();
    }
}

void EditorObjectRubberBand::startStateTimer()
{
    m_stateTimer->start();
}

void EditorObjectRubberBand::stopStateTimer()
{
    m_stateTimer->stop();
}

bool EditorObjectRubberBand::isStateTimerActive() const
{
    return m_stateTimer->isActive();
}

int EditorObjectRubberBand::stateTimerInterval() const
{
    return m_stateTimer->interval();
}

void EditorObjectRubberBand::notifyStateChange()
{
    takeSnapshot();
    stopStateTimer();
    emit stateChanged();
}

void EditorObjectRubberBand::processAnchorChanged(EditorObjectItem* item)
{
    if (!item)
        return;
    updateRect();
    emit anchorChanged();
}

// ---- frame ----

void EditorObjectRubberBand::updateRect()
{
    if (!m_enabled || m_selection.isEmpty()) {
        m_itemHandle0->setItem(nullptr);
        m_itemHandle1->setItem(nullptr);
        m_anchorGuide->setItem(nullptr, QRectF());
        m_anchorGuide->hide();
        hide();
        return;
    }
    prepareGeometryChange();
    if (m_selection.size() == 1) {
        EditorObjectItem* item = m_selection.first();
        m_frameRect = item->rect();
        setPos(item->pos());
        setRotation(item->rotation());
        updateRotatedCursors();
        updateBoundingRect();
        layoutHandles();
        m_rotateHandle->setVisible(!item->isLine());
        m_itemHandle0->setItem(item);
        m_itemHandle1->setItem(item);
        m_anchorGuide->setItem(item, m_controller->imageRect());
    } else {
        QRectF united;
        for (EditorObjectItem* item : qAsConst(m_selection))
            united = united.united(item->boundsIn(item->sceneTransform(), 4));
        united.adjust(-2, -2, 2, 2);
        const QPointF centre = united.center();
        setPos(parentItem() ? parentItem()->mapFromScene(centre) : centre);
        setRotation(0);
        m_frameRect = united.translated(-centre);
        updateRotatedCursors();
        updateBoundingRect();
        layoutHandles();
        m_rotateHandle->setVisible(true);
        m_itemHandle0->setItem(nullptr);
        m_itemHandle1->setItem(nullptr);
        m_anchorGuide->setItem(nullptr, QRectF());
        m_anchorGuide->hide();
    }
    show();
}

void EditorObjectRubberBand::updateBoundingRect()
{
    const qreal grow = m_handleRadius / zoom() + 1;
    m_boundingRect = m_frameRect.normalized().adjusted(-grow, -grow, grow, grow);
}

void EditorObjectRubberBand::layoutHandles()
{
    const qreal z = zoom();
    const QRectF n = m_frameRect.normalized();
    const qreal d = (m_handleRadius + 14) / z;
    m_rotateHandle->setScale(1.0 / z);
    m_rotateHandle->setPos(n.center().x(), n.top() - d);
    QPointF corner = n.topRight();
    if (m_selection.size() == 1 && m_selection.first()->isLine()) {
        const QRectF& r = m_frameRect;
        corner = r.left() > r.right() ? r.topLeft() : r.bottomRight();
    }
    m_deleteHandle->setScale(1.0 / z);
    m_deleteHandle->setPos(corner.x() + d, corner.y());
    m_itemHandle0->setZoom(z);
    m_itemHandle1->setZoom(z);
    m_anchorGuide->setZoom(z);
    m_anchorGuide->refresh();
    m_sizeGuide->setScale(z);
    m_alignGuide->setScale(z);
}

void EditorObjectRubberBand::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_enabled || m_selection.isEmpty())
        return;
    const qreal s = 1.0 / zoom();
    const QRectF n = m_frameRect.normalized();
    const auto eightHandles = [&] {
        const qreal cx = int(n.center().x());
        const qreal cy = int(n.center().y());
        const QPointF points[8] = {n.topLeft(),           QPointF(cx, n.top()),   n.topRight(),
                                   QPointF(n.right(), cy), n.bottomRight(),        QPointF(cx, n.bottom()),
                                   n.bottomLeft(),         QPointF(n.left(), cy)};
        for (const QPointF& p : points)
            drawHandlePixmap(m_handleImage, painter, p, s);
    };
    if (m_selection.size() == 1) {
        EditorObjectItem* item = m_selection.first();
        if (item->isLine()) {
            drawHandlePixmap(m_handleImage, painter, m_frameRect.topLeft(), s);
            drawHandlePixmap(m_handleImage, painter, m_frameRect.bottomRight(), s);
            return;
        }
        paintTwoTone(painter, rectPath(n));
        if (item->isDistorted()) {
            painter->save();
            QPen pen(Qt::blue, 0);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPolygon(item->distortionTransform(item->rect()).map(QPolygonF(n)));
            painter->restore();
        }
        eightHandles();
        return;
    }
    paintTwoTone(painter, rectPath(n));
    for (EditorObjectItem* item : qAsConst(m_selection)) {
        const QRectF box = item->boundsIn(item->itemTransform(this), 4);
        paintTwoTone(painter, polygonPath(QPolygonF(box)));
    }
    eightHandles();
}

// ---- cursors ----

void EditorObjectRubberBand::updateRotatedCursors()
{
    if (rotation() == m_cursorRotation)
        return;
    m_cursorRotation = int(rotation());
    if (m_resizeCursorImage.isNull())
        return;
    const struct {
        int shape;
        qreal turn;
    } turns[] = {{Qt::SizeVerCursor, 0}, {Qt::SizeBDiagCursor, 45}, {Qt::SizeHorCursor, 90}, {Qt::SizeFDiagCursor, 135}};
    for (const auto& t : turns)
        m_cursors.insert(t.shape, centredCursor(rotatedPixmap(m_resizeCursorImage, rotation() + t.turn)));
    // The view still shows a cursor of the old turn: the next request must replace it.
    m_lastCustomCursor = -1;
}

int EditorObjectRubberBand::cursorShapeFor(int hitCode, bool pressed) const
{
    int shape = m_defaultCursor;
    switch (hitCode) {
    case HitTop | HitLeft:
    case HitBottom | HitRight:
        shape = Qt::SizeFDiagCursor;
        break;
    case HitTop | HitRight:
    case HitBottom | HitLeft:
        shape = Qt::SizeBDiagCursor;
        break;
    case HitTop:
    case HitBottom:
        shape = Qt::SizeVerCursor;
        break;
    case HitLeft:
    case HitRight:
        shape = Qt::SizeHorCursor;
        break;
    case HitBody:
        shape = pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
        break;
    case HitRotate:
        shape = Qt::CrossCursor;
        break;
    case HitDelete:
        shape = Qt::PointingHandCursor;
        break;
    case HitItemHandle0:
    case HitItemHandle1:
        shape = Qt::SizeAllCursor;
        break;
    default:
        break;
    }
    const auto swapDiagonals = [&shape] {
        if (shape == Qt::SizeBDiagCursor)
            shape = Qt::SizeFDiagCursor;
        else if (shape == Qt::SizeFDiagCursor)
            shape = Qt::SizeBDiagCursor;
    };
    if (m_frameRect.left() > m_frameRect.right())
        swapDiagonals();
    if (m_frameRect.top() > m_frameRect.bottom())
        swapDiagonals();
    return shape;
}

void EditorObjectRubberBand::updateCursor(int hitCode, bool pressed)
{
    setCursorShape(cursorShapeFor(hitCode, pressed));
}

void EditorObjectRubberBand::setCursorShape(int shape)
{
    GraphicsView* v = view();
    if (!v)
        return;
    const auto custom = m_cursors.constFind(shape);
    if (custom == m_cursors.constEnd()) {
        setStandardCursor(shape);
        return;
    }
    if (!(v->viewport()->cursor().shape() == Qt::BitmapCursor && shape == m_lastCustomCursor))
        v->viewport()->setCursor(*custom);
    m_lastCustomCursor = shape;
}

void EditorObjectRubberBand::setStandardCursor(int shape)
{
    GraphicsView* v = view();
    if (v && v->viewport()->cursor().shape() != Qt::CursorShape(shape))
        v->viewport()->setCursor(Qt::CursorShape(shape));
}

// ---- hit tests ----

int EditorObjectRubberBand::handleItemAt(EditorObjectItem* item, const QPointF& scenePos) const
{
    if (item) {
        if (m_itemHandle0->item() == item && m_itemHandle0->hitTest(scenePos))
            return HitItemHandle0;
        if (m_itemHandle1->item() == item && m_itemHandle1->hitTest(scenePos))
            return HitItemHandle1;
    }
    if (m_rotateHandle->boundingRect().contains(m_rotateHandle->mapFromScene(scenePos)))
        return item && item->isLine() ? HitNone : HitRotate;
    if (m_deleteHandle->boundingRect().contains(m_deleteHandle->mapFromScene(scenePos)))
        return HitDelete;
    return HitNone;
}

int EditorObjectRubberBand::frameHandleAt(EditorObjectItem* item, const QPointF& p) const
{
    const QRectF r = item ? item->rect() : m_frameRect;
    const QRectF n = r.normalized();
    const qreal t = tolerance();
    const auto near = [t](qreal a, qreal b) { return qAbs(a - b) < t; };
    if (item && item->isLine()) {
        if (near(p.x(), r.left()) && near(p.y(), r.top()))
            return HitTop | HitLeft;
        if (near(p.x(), r.right()) && near(p.y(), r.bottom()))
            return HitBottom | HitRight;
        return item->contains(p, gripSize()) ? HitBody : HitNone;
    }
    int code = HitNone;
    int vertical = 0;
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
    if (r.top() > r.bottom() && (code & (HitTop | HitBottom)))
        code ^= HitTop | HitBottom;
    return code;
}

// ---- event handler ----

bool EditorObjectRubberBand::offerMouse(QGraphicsSceneMouseEvent* event)
{
    if (!m_handler)
        return false;
    m_handler->clearCursorRequest();
    const bool taken = m_handler->mouseEvent(event, false);
    if (taken && m_handler->cursorRequested)
        setStandardCursor(m_handler->cursorShape);
    return taken;
}

void EditorObjectRubberBand::tellMouse(QGraphicsSceneMouseEvent* event)
{
    if (m_handler)
        m_handler->mouseEvent(event, true);
}

bool EditorObjectRubberBand::offerKey(QKeyEvent* event)
{
    return m_handler && m_handler->keyEvent(event, false);
}

void EditorObjectRubberBand::tellKey(QKeyEvent* event)
{
    if (m_handler)
        m_handler->keyEvent(event, true);
}

// ---- mouse ----

bool EditorObjectRubberBand::handleMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return false;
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
    commitIfChanged();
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
    m_startRect = m_selection.size() == 1 ? m_selection.first()->rect() : m_frameRect;

    // On a frame handle Shift and Ctrl shape the resize instead of changing the selection.
    if (m_shiftAtPress || m_ctrlAtPress) {
        int code = HitNone;
        if (m_selection.size() == 1)
            code = frameHandleAt(m_selection.first(), m_selection.first()->mapFromScene(p));
        else if (m_selection.size() > 1)
            code = frameHandleAt(nullptr, mapFromScene(p));
        if (code & HitEdges)
            m_shiftAtPress = m_ctrlAtPress = false;
    }

    if (m_shiftAtPress || m_ctrlAtPress) {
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
        item->saveStartGeometry();
        m_hitCode = handleItemAt(item, p);
        if (m_hitCode == HitNone)
            m_hitCode = frameHandleAt(item, item->mapFromScene(p));
        if (m_hitCode == HitBody) {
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
        for (EditorObjectItem* item : qAsConst(m_selection))
            item->saveStartGeometry();
        if (m_hitCode == HitNone && anySelectedBodyContains(p))
            m_hitCode = HitBody;
    }

    if (m_hitCode == HitNone && !m_shiftAtPress && !m_ctrlAtPress) {
        m_rubberRect = QRectF(p, QSizeF(0, 0));
        m_rubberItems.clear();
        if (EditorObjectItem* item = topmostItemAt(p)) {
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
            m_handlerActive = true;
            return offerMouse(event);
        }
        m_selectPath->setSelectionPath(m_rubberRect.normalized(), {});
        m_selectPath->show();
    }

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
    m_pressPos = pos();
    if (m_hitCode != HitNone && !m_selection.isEmpty())
        m_pressState = m_selection.first()->saveBaseProperties(0);

    updateCursor(m_hitCode, true);
    tellMouse(event);

    if (m_hitCode == HitRotate) {
        m_angleItem->setPos(mapFromScene(p));
        m_angleItem->setAngle(m_selection.size() == 1 ? int(m_selection.first()->rotation()) : 0);
        m_angleItem->show();
    } else if (m_hitCode == HitItemHandle0) {
        m_itemHandle0->storePressPosition();
    } else if (m_hitCode == HitItemHandle1) {
        m_itemHandle1->storePressPosition();
    }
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
    if (!direct && code == HitNone) {
        EditorObjectItem* item = topmostItemAt(p);
        setSelection(item ? QList<EditorObjectItem*>{item} : QList<EditorObjectItem*>());
    }
    GraphicsView* v = view();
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
    if (code == HitNone && topmostItemAt(p))
        code = HitBody;
    if (code == HitNone) {
        if (m_handler) {
            m_handler->clearCursorRequest();
            if (m_handler->mouseEvent(event, false)) {
                if (m_handler->cursorRequested)
                    setStandardCursor(m_handler->cursorShape);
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
        if (m_pendingClick && !m_moved) {
            if (viewPixel(p) == m_pressViewPos)
                return true;
            m_moved = true;
        }
        if (m_hitCode == HitItemHandle0 || m_hitCode == HitItemHandle1) {
            const QPointF delta = p - m_pressScenePos;
            itemHandle(m_hitCode == HitItemHandle0 ? 0 : 1)->dragBy(delta.x(), delta.y());
            tellMouse(event);
            return true;
        }
        if (m_selection.size() == 1)
            transformSingle(m_hitCode, p, m_startRect, event->modifiers());
        else
            transformMultiple(m_hitCode, p, m_startRect, event->modifiers());
        if (m_hitCode == HitRotate)
            m_angleItem->setPos(mapFromScene(p));
        m_anchorGuide->refresh();
        return false;
    }
    const QPointF corner = m_rubberRect.bottomRight();
    if (qFuzzyCompare(p.x() + 1.0, corner.x() + 1.0) && qFuzzyCompare(p.y() + 1.0, corner.y() + 1.0))
        return false;
    m_rubberRect.setBottomRight(p);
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
    if (!m_pressed)
        return false;
    m_pressed = false;
    if (m_handlerActive) {
        m_handlerActive = false;
        return offerMouse(event);
    }
    const QPointF p = event->scenePos();
    if (m_hitCode == HitDelete) {
        m_controller->removeItems(m_selection);
    } else if (!m_shiftAtPress && !m_ctrlAtPress) {
        bool changed = false;
        if (m_selection.isEmpty()) {
            setSelection(m_rubberItems);
        } else if (m_selection.size() == 1 && m_pendingClick && !m_moved) {
            clickThrough(m_selection.first(), p);
        } else if (m_selection.size() == 1) {
            EditorObjectItem* item = m_selection.first();
            item->centerOrigin();
            item->updateAnchorOffset();
            updateRect();
            changed = m_pressState != item->saveBaseProperties(0);
        } else {
            // A turned line keeps its end points where they were shown, at rotation 0.
            for (EditorObjectItem* item : qAsConst(m_selection)) {
                if (!item->isLine() || item->rotation() == 0)
                    continue;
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
    takeSnapshot();
    tellMouse(event);
    emit requestLeaveFastMode();
    return true;
}

// ---- drag geometry ----

bool EditorObjectRubberBand::transformSingle(int hitCode, const QPointF& p, const QRectF& start,
                                             Qt::KeyboardModifiers modifiers)
{
    if (m_selection.size() != 1)
        return false;
    EditorObjectItem* item = m_selection.first();
    if (hitCode & HitEdges) {
        resizeSingle(item, hitCode, p, start, modifiers);
        return true;
    }
    if (hitCode == HitBody) {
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
    const qreal ratio = s.width() != 0 ? s.height() / s.width() : -1;
    const bool line = item->isLine();
    QRectF r = item->rect();
    QPointF q = item->mapFromScene(p);
    const bool keep = modifiers & Qt::ShiftModifier;
    const bool centred = modifiers & Qt::ControlModifier;
    const QPointF c = s.center();
    const auto mirror = [&c](const QPointF& point) { return 2 * c - point; };

    switch (hitCode) {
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
            const qreal h = otherSide(r.width(), ratio > 0 ? ratio : 1.0, r.height());
            const qreal cy = r.center().y();
            r.setTop(cy - h / 2);
            r.setBottom(cy + h / 2);
        }
        break;
    default:
        return;
    }

    const int moving = movingSidesFor(hitCode);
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
    QTransform t;
    t.translate(bandPos.x(), bandPos.y());
    t.rotate(rotation());
    QPointF scenePoint = t.map(bandPoint);
    if (parentItem())
        scenePoint = parentItem()->mapToScene(scenePoint);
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
        setRotation(a);
        for (EditorObjectItem* item : qAsConst(m_selection)) {
            item->setPos(mapBandToItemParent(item, item->startPos() - c, c));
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
    const qreal ratio = s.width() != 0 ? s.height() / s.width() : -1;
    QRectF r = m_frameRect;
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
    const QRectF& s = m_startRect;
    qreal ws = qAbs(qAbs(s.width()) - 4);
    qreal wn = qAbs(qAbs(frame.width()) - 4);
    // The 2-unit margin of the frame is no part of the factor; an empty inner width must not
    // divide by zero.
    if (ws == 0) {
        ws += 0.000001;
        wn += 0.000001;
    }
    const qreal k = qAbs(wn / ws);
    const bool mirrorX = (frame.right() - frame.left()) * (s.right() - s.left()) < 0;
    const bool mirrorY = (frame.bottom() - frame.top()) * (s.bottom() - s.top()) < 0;

    GroupPlacement placed;
    const QRectF r = item->startRect();
    const QPointF rc = r.center();
    const qreal sx = mirrorX ? -k : k;
    const qreal sy = mirrorY ? -k : k;
    const auto scaled = [&](const QPointF& point) {
        return QPointF(rc.x() + (point.x() - rc.x()) * sx, rc.y() + (point.y() - rc.y()) * sy);
    };
    placed.rect = QRectF(scaled(r.topLeft()), scaled(r.bottomRight()));

    const QPointF nc = frame.center();
    QPointF d = (nc - s.center()) + (item->startPos() - bandPos) * k;
    if (mirrorX)
        d.setX(2 * nc.x() - d.x());
    if (mirrorY)
        d.setY(2 * nc.y() - d.y());
    placed.pos = mapBandToItemParent(item, d, bandPos);

    if (item->startRotation() != 0) {
        const qreal sign = mirrorX != mirrorY ? -1.0 : 1.0;
        placed.rotation = qRound(sign * item->startRotation()) % 360;
        placed.turn = true;
    }
    return placed;
}

void EditorObjectRubberBand::applyGroupRect(const QRectF& frame, Qt::Alignment fixedSides)
{
    const QPointF bandPos = pos();
    for (EditorObjectItem* item : qAsConst(m_selection)) {
        const GroupPlacement placed = groupPlacement(item, frame, bandPos);
        const bool blocked = item->blockSignals(true);
        item->setRect(placed.rect, fixedSides);
        item->setPos(placed.pos);
        if (placed.turn)
            item->setRotationDegrees(placed.rotation);
        item->blockSignals(blocked);
    }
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
    const auto sign = [](qreal v) { return v >= 0 ? 1.0 : -1.0; };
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
    if (dx == 0 || dy == 0)
        return point;
    const qreal theta = qDegreesToRadians(qRound(qRadiansToDegrees(qAtan2(dy, dx)) / 15.0) * 15.0);
    const qreal length = qSqrt(dx * dx + dy * dy);
    return QPointF(fixedX + length * qCos(theta), fixedY + length * qSin(theta));
}

// ---- keys ----

bool EditorObjectRubberBand::handleKeyEvent(QKeyEvent* event)
{
    if (!event)
        return false;
    if (m_pressed) {
        const bool guides = !(event->modifiers() & Qt::AltModifier);
        m_sizeGuide->setEnabled(guides);
        m_alignGuide->setEnabled(guides);
    }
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
        m_stateTimer->start();
        tellKey(event);
        return true;
    }
    default:
        return offerKey(event);
    }
}

// ---- commands of the object property dialog ----

void EditorObjectRubberBand::flipSelected(bool horizontal)
{
    if (m_selection.size() != 1)
        return;
    m_selection.first()->flip(horizontal);
    takeSnapshot();
    stopStateTimer();
    emit stateChanged();
}

void EditorObjectRubberBand::rotateSelectedBy(qreal degrees)
{
    if (m_selection.size() != 1)
        return;
    EditorObjectItem* item = m_selection.first();
    item->setRotationDegrees(int(item->rotation() + degrees));
    updateRect();
    takeSnapshot();
    stopStateTimer();
    emit stateChanged();
    emit angleChanged(item->rotationDegrees());
}

void EditorObjectRubberBand::setSelectedAngle(qreal angle)
{
    if (m_selection.size() != 1)
        return;
    m_selection.first()->setRotationDegrees(int(angle));
    updateRect();
    emit angleChanged(angle);
}

void EditorObjectRubberBand::resetSelectedTransform()
{
    if (m_selection.size() != 1)
        return;
    EditorObjectItem* item = m_selection.first();
    item->setRotationDegrees(0);
    item->resetFlip();
    commitIfChanged();
    setSelection(m_selection);
}
