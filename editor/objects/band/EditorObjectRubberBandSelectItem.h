#pragma once

#include <QGraphicsPathItem>
#include <QList>

class EditorObjectItem;

// The rubber-band rectangle of a drag on empty canvas, with the outline boxes of the objects it
// catches, drawn two-tone.
class EditorObjectRubberBandSelectItem : public QGraphicsPathItem {
public:
    explicit EditorObjectRubberBandSelectItem(QGraphicsItem* parent);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    void setSelectionPath(const QRectF& rect, const QList<EditorObjectItem*>& items);
};
