/*
 * Small helpers for pages with a canvas, which hold no state: the caller passes in the bar, view,
 * object layer or event. They carry the bar's zoom limits to the view, accept drags and drops as
 * copies and mark input events as accepted when the object layer used them.
 */
#include "tools/batch/ToolTabPage.h"

#include "common/graphics/GraphicsView.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "tools/batch/ToolTabBottomFrame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

namespace ToolTabPage {

void updateZoomRange(ToolTabBottomFrame* bottom, GraphicsView* view)
{
    bottom->updateZoomLimits(view);
    view->setZoomRange(bottom->minimumZoom(), bottom->maximumZoom());
}

void followViewSize(ToolTabBottomFrame* bottom, GraphicsView* view)
{
    // Must be read before the limits change. With view and fit both at 0.5 and a new fit of 0.8, a
    // later test would compare 0.5 with 0.8 and the view would no longer count as fitted.
    const bool fitted = bottom->isViewAtFitZoom(view);
    updateZoomRange(bottom, view);
    if (fitted)
        view->setZoom(bottom->fitZoom());
}

bool acceptDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::DragMove:
    case QEvent::DragLeave:
        event->accept();
        return true;
    default:
        return false;
    }
}

QDropEvent* acceptDrop(QEvent* event)
{
    if (event->type() != QEvent::Drop)
        return nullptr;
    auto* drop = static_cast<QDropEvent*>(event);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return drop;
}

void sendKeyEvent(EditorObjectControlItem* objects, QKeyEvent* event)
{
    // An event the object layer did not use keeps its accepted flag unchanged, so the caller can
    // still handle it.
    if (objects->keyEvent(event))
        event->accept();
}

void sendMouseEvent(EditorObjectControlItem* objects, QGraphicsSceneMouseEvent* event)
{
    if (objects->mouseEvent(event))
        event->accept();
}

QString failureText(const QString& text, const QString& error)
{
    return error.isEmpty() ? text : text + QLatin1Char(' ') + error;
}

} // namespace ToolTabPage
