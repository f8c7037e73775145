/*
 * Sets up a four-column tile list whose delegate recolours the shapes, and fills it separately
 * through buildShapeList, so a new widget starts empty.
 */
#include "editor/pageparts/EditorShapeListWidget.h"

#include "common/shell/AppLog.h"
#include "editor/pageparts/DecorationResourceList.h"
#include "editor/pageparts/EditorShapeListItemDelegate.h"

EditorShapeListWidget::EditorShapeListWidget(QWidget* parent)
    : CoImageListWidget(parent)
{
    setItemSize(QSize(60, 60));
    setImageSize(QSize(4, 4));
    setColumnCount(4);
    // Tiles show the silhouette alone; their text appears only in testing mode.
    setTextVisible(isTestingMode());
    setCategoryHeaders(true, true);
    m_delegate = new EditorShapeListItemDelegate;
    setItemDelegate(m_delegate);
}

void buildShapeList(EditorShapeListWidget* list)
{
    if (!list)
        return;
    // Shapes have no testing category.
    list->setItems(loadDecorationResourceList(QStringLiteral(":/res/shapes"), QStringLiteral("*.svg"), false));
}
