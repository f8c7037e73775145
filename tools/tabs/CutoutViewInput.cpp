/*
 * Lends a view's input to one handler at a time and restores the saved state afterwards; a release
 * without a take does nothing.
 */
#include "tools/tabs/CutoutViewInput.h"

#include "common/graphics/GraphicsView.h"

bool CutoutViewInput::take(GraphicsView* view, GraphicsEvent* handler, const QCursor& cursor)
{
    if (m_taken || !view)
        return false;
    m_taken = true;
    // The cursor is taken before pan mode goes off, which resets it.
    m_savedCursor = view->viewport()->cursor();
    m_savedGraphicsEvent = view->graphicsEvent();
    view->setGraphicsEvent(handler);
    m_savedPanMode = view->isPanMode();
    view->setPanMode(false);
    view->viewport()->setCursor(cursor);
    return true;
}

void CutoutViewInput::release(GraphicsView* view, GraphicsEvent* handler)
{
    if (!m_taken)
        return;
    m_taken = false;
    if (!view)
        return;
    // A handler installed by someone else in the meantime stays.
    if (view->graphicsEvent() == handler)
        view->setGraphicsEvent(m_savedGraphicsEvent);
    view->setPanMode(m_savedPanMode);
    // Comes after setPanMode, which could otherwise replace the restored cursor.
    view->viewport()->setCursor(m_savedCursor);
    m_savedGraphicsEvent = nullptr;
}
