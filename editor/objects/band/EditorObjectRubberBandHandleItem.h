#pragma once

#include <QGraphicsItem>
#include <QPixmap>

// The rotate or delete handle of the selection band: a theme image centred on the origin. It is
// a child of the band, so it turns with it; the band scales it by 1/zoom.
class EditorObjectRubberBandHandleItem : public QGraphicsItem {
public:
    EditorObjectRubberBandHandleItem(const QString& imageName, QGraphicsItem* parent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    const QPixmap& image() const { return m_image; }

private:
    int m_width = 20;
    int m_height = 20;
    QPixmap m_image;
};
