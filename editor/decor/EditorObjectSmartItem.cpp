#include "editor/decor/EditorObjectSmartItem.h"

EditorObjectSmartItem::EditorObjectSmartItem(QGraphicsItem* parent)
    : EditorObjectStoredItem(nullptr, parent)
{
}

EditorObjectItem* EditorObjectSmartItem::clone() const
{
    return cloneInto(new EditorObjectSmartItem);
}
