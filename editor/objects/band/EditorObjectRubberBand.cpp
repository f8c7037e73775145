#include "editor/objects/band/EditorObjectRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "editor/objects/EditorObjectControlItem.h"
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

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace {

constexpr int StateTimerInterval = 5000;

QCursor centredCursor(const QPixmap& pixmap)
{
    const qreal ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    return QCursor(pixmap, int(pixmap.width() / (2 * ratio)), int(pixmap.height() / (2 * ratio)));
}

QPixmap themeCursorImage(const QString& name)
{
    const QString path = themeImagePath(name);
    QPixmap pixmap = ResourcePicture::pixmap(path);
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
