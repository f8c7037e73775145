#include "editor/objects/EditorObjectControlItem.h"

#include "editor/objects/EditorObjectTextItem.h"

EditorObjectControlItem::EditorObjectControlItem(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
}

void EditorObjectControlItem::addObject(EditorObjectItem* item)
{
    if (!item)
        return;
    item->setParentItem(this);
    if (item->type() == EditorObjectTextItem::Type)
        static_cast<EditorObjectTextItem*>(item)->setTagValues(m_tagValues);
}

void EditorObjectControlItem::setTagValues(const NameTemplateTagMap& values)
{
    if (m_tagValues.isSharedWith(values))
        return;
    m_tagValues = values;
    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* child : children) {
        if (child->type() == EditorObjectTextItem::Type)
            static_cast<EditorObjectTextItem*>(child)->setTagValues(m_tagValues);
    }
}
