#pragma once

class QGraphicsSceneMouseEvent;
class QKeyEvent;

// A page's own handling of the scene events the object layer leaves: with consumed false the
// handler may take the event and answers true when it did; with consumed true it is only told
// that the selection band used it. The handler asks for a view cursor through the two fields.
class EditorObjectEventHandler {
public:
    EditorObjectEventHandler() = default;
    virtual ~EditorObjectEventHandler() = default;

    virtual bool keyEvent(QKeyEvent* event, bool consumed) = 0;
    virtual bool mouseEvent(QGraphicsSceneMouseEvent* event, bool consumed) = 0;

    void clearCursorRequest() { cursorRequested = 0; }

    // A Qt::CursorShape number.
    int cursorShape = 0;
    unsigned char cursorRequested = 0;
};
