#pragma once

#include <QGraphicsItem>
#include <QRectF>

class EditorObjectItem;

// The size guide of a resize: a resized object sticks to a square when its width and height
// come within 3 screen pixels, and while it is exactly square two dimension lines show its side
// in image pixels. It follows the object's position and rotation and paints in its coordinates.
class EditorObjectSizeGuideItem : public QGraphicsItem {
public:
    explicit EditorObjectSizeGuideItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    // False when the item is null or keeps its aspect: no square snap then.
    bool setItem(EditorObjectItem* item, bool enabled);
    EditorObjectItem* item() const { return m_item; }
    bool snapSquare(QRectF& rect, int movingSides);
    void followItem();
    void clear();
    void setEnabled(bool enabled);
    bool isGuideEnabled() const { return m_enabled; }
    void setScale(qreal zoom);
    qreal scale() const { return m_zoom; }

private:
    qreal m_zoom = 1.0;
    EditorObjectItem* m_item = nullptr;
    bool m_enabled = true;
};
