#pragma once

class QEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QMouseEvent;
class QRectF;

// The hooks through which a canvas owner (an editor mode, a filter page, a tool tab) receives the
// input of its GraphicsView and GraphicsScene. The view hooks are notifications after the view's
// own handling; a scene hook consumes its event by accepting it.
class GraphicsEvent {
public:
    virtual void onViewKeyEvent(QKeyEvent*) {}
    virtual void onViewMouseEvent(QMouseEvent*, bool /*panning*/) {}
    virtual void onViewEnterEvent(QEvent*) {}
    virtual void onViewLeaveEvent(QEvent*) {}
    virtual void onViewZoomChanged(double /*zoom*/) {}
    virtual void onViewVisualRectChanged(const QRectF& /*rect*/) {}
    virtual void onSceneKeyEvent(QKeyEvent*) {}
    virtual void onSceneMouseEvent(QGraphicsSceneMouseEvent*) {}
};
