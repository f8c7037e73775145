#include "editor/objects/band/EditorObjectRubberBand.h"

#include "common/graphics/GraphicsView.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectEventHandler.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/band/EditorObjectAlignGuideItem.h"
#include "editor/objects/band/EditorObjectSizeGuideItem.h"

#include <QTimer>
#include <QtMath>

namespace {
constexpr int StateTimerInterval = 5000;
}

EditorObjectRubberBand::EditorObjectRubberBand(EditorObjectControlItem* owner)
    : QGraphicsObject(owner)
    , m_owner(owner)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
    m_sizeGuide = new EditorObjectSizeGuideItem(this);
    m_alignGuide = new EditorObjectAlignGuideItem(this);
    m_stateTimer = new QTimer(this);
    m_stateTimer->setSingleShot(true);
    m_stateTimer->setInterval(StateTimerInterval);
    connect(m_stateTimer, &QTimer::timeout, this, &EditorObjectRubberBand::notifyStateChange);
}

EditorObjectRubberBand::~EditorObjectRubberBand() = default;

void EditorObjectRubberBand::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled && !m_selection.isEmpty())
        setSelection({});
    updateRect();
}

void EditorObjectRubberBand::updateZoom()
{
    const qreal zoom = m_owner && m_owner->view() ? m_owner->zoom() : 1.0;
    m_sizeGuide->setScale(zoom);
    m_alignGuide->setScale(zoom);
}

void EditorObjectRubberBand::setSelection(const QList<EditorObjectItem*>& items)
{
    QList<EditorObjectItem*> kept;
    if (m_enabled && m_owner) {
        const QList<EditorObjectItem*> visible = m_owner->objectItems(true);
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
    if (!m_owner)
        return false;
    const QList<EditorObjectItem*> visible = m_owner->objectItems(true);
    for (int i = visible.size() - 1; i >= 0; --i) {
        EditorObjectItem* item = visible.at(i);
        if (item->contains(item->mapFromScene(scenePos), QSizeF())) {
            selectItem(item, exclusive);
            return true;
        }
    }
    return false;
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

void EditorObjectRubberBand::updateRect()
{
    setVisible(m_enabled && !m_selection.isEmpty());
}

void EditorObjectRubberBand::processAnchorChanged(EditorObjectItem* item)
{
    if (m_selection.contains(item))
        emit anchorChanged();
}

void EditorObjectRubberBand::flipSelected(bool horizontal)
{
    if (m_selection.isEmpty())
        return;
    for (EditorObjectItem* item : qAsConst(m_selection))
        item->flip(horizontal);
    takeSnapshot();
    stopStateTimer();
    emit stateChanged();
}

void EditorObjectRubberBand::rotateSelectedBy(qreal degrees)
{
    if (m_selection.isEmpty())
        return;
    for (EditorObjectItem* item : qAsConst(m_selection))
        item->setRotationDegrees(int(item->rotationDegrees() + degrees));
    updateRect();
    takeSnapshot();
    stopStateTimer();
    emit stateChanged();
    emit angleChanged(m_selection.first()->rotationDegrees());
}

void EditorObjectRubberBand::setSelectedAngle(qreal angle)
{
    for (EditorObjectItem* item : qAsConst(m_selection))
        item->setRotationDegrees(int(angle));
    updateRect();
}

void EditorObjectRubberBand::resetSelectedTransform()
{
    for (EditorObjectItem* item : qAsConst(m_selection)) {
        item->setRotationDegrees(0);
        item->resetFlip();
    }
    commitIfChanged();
    setSelection(m_selection);
}

// The band takes no input of its own yet: every event goes on to the owner's page handler.
bool EditorObjectRubberBand::handleKeyEvent(QKeyEvent* event)
{
    return m_handler && event && m_handler->keyEvent(event, false);
}

bool EditorObjectRubberBand::handleMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_handler || !event)
        return false;
    m_handler->clearCursorRequest();
    const bool taken = m_handler->mouseEvent(event, false);
    GraphicsView* view = m_owner ? m_owner->view() : nullptr;
    if (m_handler->cursorRequested && view)
        view->viewport()->setCursor(Qt::CursorShape(m_handler->cursorShape));
    return taken;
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
