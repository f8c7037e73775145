/*
 * Stores a mask description map with its source and bitmap images and starts hidden; the map alone
 * decides whether a mask exists, so setting a bitmap without loading a map leaves hasMask false.
 */
#include "editor/brush/EditorMaskItem.h"

#include "common/graphics/GraphicsView.h"

EditorMaskItem::EditorMaskItem(GraphicsView* view, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_view(view)
{
    hide();
}

EditorMaskItem::~EditorMaskItem() = default;

GraphicsView* EditorMaskItem::view() const
{
    return m_view;
}

bool EditorMaskItem::hasMask() const
{
    return !m_map.isEmpty();
}

void EditorMaskItem::loadMap(const QVariantMap& map)
{
    m_map = map;
}

void EditorMaskItem::clear()
{
    m_map.clear();
    m_sourceImage = QImage();
    m_bitmap = QImage();
}

void EditorMaskItem::finishEditing()
{
}

QRectF EditorMaskItem::boundingRect() const
{
    return QRectF();
}

void EditorMaskItem::draw(QPainter*, const QRectF&)
{
}
