#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPointF>
#include <QRectF>

class EditorObjectItem;

// The alignment guides of a move or resize. They keep the objects they are given but never
// snap or draw yet: positions and rectangles pass through unchanged.
class EditorObjectAlignGuideItem : public QGraphicsItem {
public:
    explicit EditorObjectAlignGuideItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    void setItem(EditorObjectItem* item, bool enabled);
    void setItems(const QList<EditorObjectItem*>& items, bool enabled);
    QList<EditorObjectItem*> items() const { return m_items; }
    bool snapMove(QPointF& position, const QPointF& current);
    bool snapResize(QRectF& rect, int movingSides, const QPointF& position);
    void updateGuides(int mode, const QPointF& position) { Q_UNUSED(mode) Q_UNUSED(position) }
    void reset() { m_items.clear(); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isGuideEnabled() const { return m_enabled; }
    void setScale(qreal zoom) { m_zoom = zoom; }

private:
    QList<EditorObjectItem*> m_items;
    bool m_enabled = true;
    qreal m_zoom = 1.0;
};
