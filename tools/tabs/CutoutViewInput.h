#pragma once

#include <QCursor>

class GraphicsEvent;
class GraphicsView;

// A cut-out tool's hold on its view between enter and leave: the view's input goes to the tool
// with pan mode off, and the view's own handler, pan mode and cursor come back when it lets go.
class CutoutViewInput {
public:
    // False when already taken or without a view.
    bool take(GraphicsView* view, GraphicsEvent* handler, const QCursor& cursor);
    void release(GraphicsView* view, GraphicsEvent* handler);
    bool isTaken() const { return m_taken; }

private:
    bool m_taken = false;
    GraphicsEvent* m_savedGraphicsEvent = nullptr;
    bool m_savedPanMode = false;
    QCursor m_savedCursor;
};
