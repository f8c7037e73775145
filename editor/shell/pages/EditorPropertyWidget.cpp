/*
 * Reaches the area's view through a guarded pointer, so each call starts from the area and falls
 * back to null, no effect or a default cursor once the area is gone.
 */
#include "editor/shell/pages/EditorPropertyWidget.h"

#include "common/graphics/GraphicsView.h"
#include "editor/area/EditorArea.h"

EditorPropertyWidget::EditorPropertyWidget(EditorArea* area, QWidget* parent)
    : QWidget(parent)
    , m_area(area)
{
}

EditorPropertyWidget::~EditorPropertyWidget() = default;

GraphicsView* EditorPropertyWidget::graphicsView() const
{
    return m_area ? m_area->view() : nullptr;
}

void EditorPropertyWidget::setViewCursor(const QCursor& cursor)
{
    if (GraphicsView* view = graphicsView())
        view->viewport()->setCursor(cursor);
}

QCursor EditorPropertyWidget::viewCursor() const
{
    GraphicsView* view = graphicsView();
    return view ? view->viewport()->cursor() : QCursor();
}
