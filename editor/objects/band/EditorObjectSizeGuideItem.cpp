#include "editor/objects/band/EditorObjectSizeGuideItem.h"

EditorObjectSizeGuideItem::EditorObjectSizeGuideItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
}

void EditorObjectSizeGuideItem::setItem(EditorObjectItem* item, bool enabled)
{
    m_item = item;
    m_enabled = enabled;
}

bool EditorObjectSizeGuideItem::snapSquare(QRectF& rect, int movingSides)
{
    Q_UNUSED(rect)
    Q_UNUSED(movingSides)
    return false;
}
