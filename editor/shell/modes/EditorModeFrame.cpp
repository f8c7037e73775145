/*
 * Gives every mode its shared ground: access to the work area, takeover of the view's input, and
 * the route to document and history. activate() saves the view's cursor and pan mode and makes the
 * mode the view's event receiver; deactivate() undoes both, so the calls must come in pairs.
 * Images go through setImage() and results are recorded with addHistory(), while a replayed step
 * is closed with finishReplay(). The area may be null: the services then do nothing and the
 * getters return null, false or empty values.
 */
#include "editor/shell/modes/EditorModeFrame.h"

#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"

#include <QGraphicsSceneMouseEvent>
#include <QMetaObject>

EditorModeFrame::EditorModeFrame(EditorArea* area, QWidget* parent)
    : QFrame(parent)
    , m_area(area)
{
    // Registering the type by name lets queued connections copy an ActionProperty argument.
    // Registering it again for each further mode does no harm.
    qRegisterMetaType<ActionProperty>("ActionProperty");
}

EditorModeFrame::~EditorModeFrame() = default;

GraphicsView* EditorModeFrame::view() const
{
    return m_area ? m_area->view() : nullptr;
}

EditorImageItem* EditorModeFrame::imageItem() const
{
    return m_area ? m_area->imageItem() : nullptr;
}

QSize EditorModeFrame::imageSize() const
{
    return m_area ? m_area->imageSize() : QSize();
}

bool EditorModeFrame::isPageWaiting() const
{
    return m_area && m_area->isWaiting();
}

void EditorModeFrame::activate()
{
    // metaObject() is virtual, so this gives the derived class, for example EditorBrushMode. In
    // the constructor it would still name the base, which is why it is set here.
    m_historyName = QString::fromLatin1(metaObject()->className());
    if (GraphicsView* v = view()) {
        // Saved before a derived mode changes them, so an override has to call this function ahead
        // of its own setPanMode().
        m_savedCursor = v->viewport()->cursor();
        m_savedPanMode = v->isPanMode();
        v->setGraphicsEvent(this);
        v->setFocus(Qt::OtherFocusReason);
    }
    m_active = true;
}

void EditorModeFrame::deactivate()
{
    if (GraphicsView* v = view()) {
        v->setPanMode(m_savedPanMode);
        v->viewport()->setCursor(m_savedCursor);
        // A mode that is no longer current gets no more input.
        if (v->graphicsEvent() == this)
            v->setGraphicsEvent(nullptr);
    }
    m_active = false;
    // An empty variant means there is no position, which clears the last one reported by this
    // mode.
    emit infoUpdated(QStringLiteral("pos"), QVariant());
}

void EditorModeFrame::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    // Only moves are handled, and the event is never accepted here, so a derived mode can call
    // this first and still process the event.
    if (!event || event->type() != QEvent::GraphicsSceneMouseMove || !m_area)
        return;
    EditorImageItem* item = m_area->imageItem();
    const QPoint p = event->scenePos().toPoint();
    if (item && item->sceneBoundingRect().contains(p)) {
        // Relative to the photo: over a border decoration this is below 0 or past its size.
        const QPoint origin = item->mapRectToScene(item->imageRect()).toRect().topLeft();
        // With the photo's corner at (100, 50) and the pointer at (95, 60), this reports (-5, 10).
        emit infoUpdated(QStringLiteral("pos"), p - origin);
    } else {
        emit infoUpdated(QStringLiteral("pos"), QVariant());
    }
}

// ---- HistoryAction ----

QImage EditorModeFrame::currentImage()
{
    return m_area ? m_area->currentImage() : QImage();
}

void EditorModeFrame::showHistoryState(const QImage& image, const ActionProperty&, const QVariantMap&, int direction)
{
    forceShadowUpdate();
    setImage(image, direction);
}

void EditorModeFrame::finishReplay(const QImage& result)
{
    // Every replay has to end here, also when nothing was changed, since this is what tells the
    // history manager that the step has its result.
    if (m_area)
        m_area->historyManager()->replayStepFinished(result);
}

// ---- services ----

void EditorModeFrame::showWaiting(bool useProgress, int delay)
{
    if (m_area)
        m_area->showWaiting(useProgress, delay);
}

void EditorModeFrame::hideWaiting()
{
    if (m_area)
        m_area->hideWaiting();
}

void EditorModeFrame::setWaitingProgress(int value)
{
    if (m_area)
        m_area->setWaitingProgress(value);
}

void EditorModeFrame::setPanMode(bool on)
{
    if (GraphicsView* v = view())
        v->setPanMode(on);
}

void EditorModeFrame::setImage(const QImage& image, int direction)
{
    if (!m_area)
        return;
    // The document keeps the photo that saves and the history read; the area only shows it.
    if (EditorDocument* document = m_area->document())
        document->replaceImage(image, direction);
    else
        m_area->setImage(image, direction);
}

void EditorModeFrame::forceShadowUpdate()
{
    if (m_area)
        m_area->forceShadowUpdate();
}

void EditorModeFrame::setImageItemVisible(bool visible)
{
    if (EditorImageItem* item = imageItem())
        item->setVisible(visible);
}

bool EditorModeFrame::setObjectLayerVisible(bool visible)
{
    // False can mean either that there is no area or that the area itself returned false.
    return m_area && m_area->setObjectLayerVisible(visible);
}

void EditorModeFrame::hidePropertyWidget()
{
    if (m_area)
        m_area->propertyBox()->hidePropertyWidget();
}

void EditorModeFrame::showPropertyWidget(const QString& id, ActionProperty defined)
{
    if (m_area)
        m_area->propertyBox()->showPropertyWidget(id, defined);
}

void EditorModeFrame::togglePropertyWidget(const QString& id, ActionProperty defined)
{
    if (m_area)
        m_area->propertyBox()->togglePropertyWidget(id, defined);
}

QWidget* EditorModeFrame::panelHost(bool overPage) const
{
    // A panel over the page is hosted by the page's main frame, and the result is null when there
    // is no page. Other panels are hosted by the area itself.
    if (overPage)
        return m_area && m_area->page() ? m_area->page()->mainFrame() : nullptr;
    return m_area;
}

QMargins EditorModeFrame::panelMargins(bool overPage) const
{
    if (overPage || !m_area)
        return QMargins(0, 0, 0, 0);
    // Keeps the panel below the area's top row: a row 48 high gives a top margin of 48. Panels
    // over the page get no margins.
    return QMargins(0, m_area->topRow()->height(), 0, 0);
}

void EditorModeFrame::addHistory(const QImage& image, const ActionProperty& action, int processingTime,
                                 bool notifyOwner)
{
    if (!m_area)
        return;
    // Passing this makes the mode the owner of the entry. The area's state map is read at this
    // moment, so anything it should reflect, such as a new image, has to be set before the call.
    m_area->historyManager()->add(this, action, image, processingTime, notifyOwner, m_area->stateMap(), 0);
}
