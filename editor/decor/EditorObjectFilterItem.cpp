/*
 * Creates filter objects and clones them by handing a fresh item to cloneInto.
 */
#include "editor/decor/EditorObjectFilterItem.h"

EditorObjectFilterItem::EditorObjectFilterItem(IMG::Holder* imageSource, QGraphicsItem* parent)
    : EditorObjectStoredItem(imageSource, parent)
{
}

EditorObjectItem* EditorObjectFilterItem::clone() const
{
    return cloneInto(new EditorObjectFilterItem(imageSource()));
}
