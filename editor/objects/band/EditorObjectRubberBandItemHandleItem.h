#pragma once

#include <QGraphicsItem>
#include <QPointF>

class EditorObjectItem;

// One extra handle of the one selected object (a line's bend point, a magnifier's spot): the
// object's own handle image at its handle position, with a guide line from the object's guide
// origin. A child of the layer, not of the band; it keeps its screen size at any zoom.
class EditorObjectRubberBandItemHandleItem : public QGraphicsItem {
public:
    EditorObjectRubberBandItemHandleItem(int index, QGraphicsItem* parent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    int handleIndex() const { return m_index; }
    EditorObjectItem* item() const { return m_item; }
    // Attaches, refreshes (the same item again) or detaches (null, or no such handle).
    void setItem(EditorObjectItem* item);
    bool hitTest(const QPointF& scenePos) const;
    void dragBy(qreal dx, qreal dy);
    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }
    void storePressPosition() { m_pressPos = pos(); }
    QPointF pressPosition() const { return m_pressPos; }

private:
    bool hasImage() const;
    int radius() const;
    void refresh();

    int m_index = 0;
    EditorObjectItem* m_item = nullptr;
    double m_zoom = 1.0;
    QPointF m_pressPos;
};
