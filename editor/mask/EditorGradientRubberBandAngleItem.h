#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QRectF>

// The label beside a gradient band's centre that shows its angle while the user turns it; it
// keeps its screen size at every zoom.
class EditorGradientRubberBandAngleItem : public QGraphicsItem {
public:
    explicit EditorGradientRubberBandAngleItem(QGraphicsItem* parent = nullptr);

    // Shown from -90 to 269 degrees.
    void setAngle(int angle);
    int angle() const { return m_angle; }
    QRectF textRect() const { return m_textRect; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void placeText();

    double m_width = 0;
    double m_height = 0;
    double m_margin = 24;
    double m_textWidth = 0;
    double m_textHeight = 0;
    int m_angle = 0;
    QRectF m_textRect;
    QFont m_font;
};
