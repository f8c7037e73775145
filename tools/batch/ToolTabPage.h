#pragma once

#include <QObject>
#include <QString>

class EditorObjectControlItem;
class GraphicsView;
class QDropEvent;
class QEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class ToolTabBottomFrame;

// The canvas plumbing the tool-tab pages share: keeping the view's zoom range and fit in step
// with the bottom bar, taking drops as copies, and handing scene input to the object layer.
namespace ToolTabPage {

// The view's zoom range follows the bar's limits for the view's present size and content.
void updateZoomRange(ToolTabBottomFrame* bottom, GraphicsView* view);
// After the view resized: a fitted view stays fitted.
void followViewSize(ToolTabBottomFrame* bottom, GraphicsView* view);
// Drag enter, move and leave over the canvas are taken as copies; true when event was one.
bool acceptDrag(QEvent* event);
// A drop, accepted as a copy; null for any other event.
QDropEvent* acceptDrop(QEvent* event);
// The object layer's keys and clicks come first.
void sendKeyEvent(EditorObjectControlItem* objects, QKeyEvent* event);
void sendMouseEvent(EditorObjectControlItem* objects, QGraphicsSceneMouseEvent* event);
// A failure message with the reader's or writer's own error after it, if any.
QString failureText(const QString& text, const QString& error);

// The reader or writer whose finished notice this is, deleted once the notice is handled; null
// when the sender is something else.
template <class Job>
Job* takeFinishedJob(QObject* sender)
{
    auto* job = qobject_cast<Job*>(sender);
    if (job)
        job->deleteLater();
    return job;
}

} // namespace ToolTabPage
