#pragma once

#include <QGraphicsItem>
#include <QRectF>

class EditorObjectItem;

// How the one selected object is anchored to the canvas: a line from the object's centre to
// its anchor point on the canvas rectangle, with a small square on that point.
class EditorObjectRubberBandAnchorGuideItem : public QGraphicsItem {
public:
    explicit EditorObjectRubberBandAnchorGuideItem(QGraphicsItem* parent);

    QRectF boundingRect() const override { return m_boundingRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    void setItem(EditorObjectItem* item, const QRectF& canvasRect);
    EditorObjectItem* item() const { return m_item; }
    void refresh();
    void setZoom(qreal zoom);
    // The point on the canvas rectangle for anchor values 1 to 9; false for any other.
    static bool anchorPoint(const QRectF& canvas, int anchor, QPointF* point);

private:
    EditorObjectItem* m_item = nullptr;
    double m_zoom = 1.0;
    QRectF m_canvasRect;
    QRectF m_boundingRect;
};
