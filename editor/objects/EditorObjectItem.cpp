#include "editor/objects/EditorObjectItem.h"

EditorObjectItem::EditorObjectItem(QGraphicsItem* parent)
    : GraphicsObject(parent)
{
}

void EditorObjectItem::setRect(const QRectF& rect)
{
    storeRect(rect);
    onRectChanged();
}

void EditorObjectItem::storeRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
    update();
}

QRectF EditorObjectItem::boundingRect() const
{
    return m_rect.normalized();
}

QVariantMap EditorObjectItem::saveBaseProperties(int mode) const
{
    QVariantMap map;
    if (mode != 1) {
        map.insert(QStringLiteral("rect"), m_rect);
        map.insert(QStringLiteral("pos"), pos());
        map.insert(QStringLiteral("rotation"), rotation());
    }
    map.insert(QStringLiteral("opacity"), opacity());
    map.insert(QStringLiteral("visible"), isVisible());
    saveProperties(map, mode);
    return map;
}

void EditorObjectItem::loadBaseProperties(const QVariantMap& map, int mode)
{
    prepareGeometryChange();
    m_rect = map.value(QStringLiteral("rect")).toRectF();
    setPos(map.value(QStringLiteral("pos"), QPointF()).toPointF());
    setRotation(map.value(QStringLiteral("rotation"), 0.0).toDouble());
    setOpacity(map.value(QStringLiteral("opacity"), 1.0).toDouble());
    setVisible(map.value(QStringLiteral("visible"), true).toBool());
    loadProperties(map, mode);
    afterLoad();
    onRectChanged();
    update();
}
