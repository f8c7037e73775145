/*
 * Draws an image, loaded once in the constructor, scaled into a fixed box around the origin; with
 * a null image nothing is painted, but the bounding rectangle that the band's hit tests use
 * remains.
 */
#include "editor/objects/band/EditorObjectRubberBandHandleItem.h"

#include "common/shell/Themes.h"

#include <QPainter>

EditorObjectRubberBandHandleItem::EditorObjectRubberBandHandleItem(const QString& imageName, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_image(themeImagePath(imageName))
{
}

QRectF EditorObjectRubberBandHandleItem::boundingRect() const
{
    return QRectF(-(m_width / 2), -(m_height / 2), m_width, m_height);
}

void EditorObjectRubberBandHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(boundingRect(), m_image, QRectF(m_image.rect()));
}
