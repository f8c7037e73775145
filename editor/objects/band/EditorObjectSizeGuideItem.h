#pragma once

#include <QGraphicsItem>
#include <QRectF>

class EditorObjectItem;

// The size guide of a resize. It follows the object it is given but never snaps or draws yet:
// rectangles pass through unchanged.
class EditorObjectSizeGuideItem : public QGraphicsItem {
public:
    explicit EditorObjectSizeGuideItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    void setItem(EditorObjectItem* item, bool enabled);
    EditorObjectItem* item() const { return m_item; }
    // True when it changed the rectangle; it never does.
    bool snapSquare(QRectF& rect, int movingSides);
    void followItem() {}
    void clear() { m_item = nullptr; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isGuideEnabled() const { return m_enabled; }
    void setScale(qreal zoom) { m_zoom = zoom; }

private:
    EditorObjectItem* m_item = nullptr;
    bool m_enabled = true;
    qreal m_zoom = 1.0;
};
