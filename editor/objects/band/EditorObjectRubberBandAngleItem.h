#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QRectF>

// The angle read-out beside the pointer while the rotate handle is dragged. It ignores the
// view's transformations, so it keeps its size and stays upright on a zoomed, turned band.
class EditorObjectRubberBandAngleItem : public QGraphicsItem {
public:
    explicit EditorObjectRubberBandAngleItem(QGraphicsItem* parent);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    // Shown from -90 to 269; the box sits beyond the pointer, away from the rotation centre.
    void setAngle(int angle);
    int angle() const { return m_angle; }
    QRectF textBox() const { return m_textBox; }
    QString text() const;

private:
    double m_fullWidth = 0;
    double m_fullHeight = 0;
    double m_margin = 18;
    double m_boxWidth = 0;
    double m_boxHeight = 0;
    int m_angle = 0;
    QRectF m_textBox;
    QFont m_font;
};
