#pragma once

class QGraphicsSceneMouseEvent;
class QKeyEvent;

// A page's own handling of the scene events the object layer leaves: with consumed false the
// handler may take the event and answers true when it did; with consumed true it is only told
// that the selection band used it. While it handles a mouse event it may ask for a view cursor.
class EditorObjectEventHandler {
public:
    EditorObjectEventHandler() = default;
    virtual ~EditorObjectEventHandler() = default;

    virtual bool handleKeyEvent(QKeyEvent* event, bool consumed) = 0;
    virtual bool handleMouseEvent(QGraphicsSceneMouseEvent* event, bool consumed) = 0;

    // A Qt::CursorShape number for the view.
    void requestCursor(int shape)
    {
        m_cursorShape = shape;
        m_cursorRequested = true;
    }
    bool isCursorRequested() const { return m_cursorRequested; }
    void clearCursorRequest() { m_cursorRequested = false; }
    int requestedCursorShape() const { return m_cursorShape; }

private:
    int m_cursorShape = 0;
    bool m_cursorRequested = false;
};
