#pragma once

#include <QGraphicsItem>
#include <QString>

class EditorCursorIndicator;

// The brush outline that follows the pointer over a mask in brush mode: the tip outline or the
// disc ring with cross hairs, an inner ring for the hardness, and the minus mark while erasing.
class EditorMaskCursorItem : public QGraphicsItem {
public:
    explicit EditorMaskCursorItem(QGraphicsItem* parent = nullptr);

    void setRadius(int radius);
    int radius() const { return m_radius; }
    void setHardness(int hardness);
    int hardness() const { return m_hardness; }
    void setShape(const QString& shape);
    void setAngle(int angle);
    void setEmphasis(bool emphasis);
    // < 0 erase (the minus mark shows), > 0 paint.
    void setSign(int sign);
    EditorCursorIndicator* minusIndicator() const { return m_minusIndicator; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void updateIndicators();
    void drawRing(QPainter* painter, int radius, bool crossHairs) const;

    int m_radius = 1;
    int m_hardness = 100;
    QString m_shape;
    int m_angle = 0;
    bool m_emphasis = false;
    // -1 erase, +1 paint, 0 none.
    int m_sign = 0;
    EditorCursorIndicator* m_plusIndicator = nullptr;
    EditorCursorIndicator* m_minusIndicator = nullptr;
};
