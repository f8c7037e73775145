#include "editor/objects/band/EditorObjectAlignGuideItem.h"

EditorObjectAlignGuideItem::EditorObjectAlignGuideItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
}

void EditorObjectAlignGuideItem::setItem(EditorObjectItem* item, bool enabled)
{
    m_items.clear();
    if (item)
        m_items.append(item);
    m_enabled = enabled;
}

void EditorObjectAlignGuideItem::setItems(const QList<EditorObjectItem*>& items, bool enabled)
{
    m_items = items;
    m_enabled = enabled;
}

bool EditorObjectAlignGuideItem::snapMove(QPointF& position, const QPointF& current)
{
    Q_UNUSED(position)
    Q_UNUSED(current)
    return false;
}

bool EditorObjectAlignGuideItem::snapResize(QRectF& rect, int movingSides, const QPointF& position)
{
    Q_UNUSED(rect)
    Q_UNUSED(movingSides)
    Q_UNUSED(position)
    return false;
}
