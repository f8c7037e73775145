#pragma once

#include <QGraphicsItem>
#include <QPoint>
#include <QString>

class EditorCursorIndicator;
class GraphicsView;

// The outline that follows the pointer while a brush tool is active: the brush circle with an
// inner ring for the hardness, a shaped tip's outline, or for the clone stamp the pointer and
// source circles joined by a line. Outlines stay one screen pixel wide at every zoom.
class EditorBrushCursorItem : public QGraphicsItem {
public:
    // 0 single circle, 1 source pending, 2 source set, 3 source following, 4 stroking with offset.
    enum Mode { Normal = 0, SourcePending = 1, SourceSet = 2, SourceFollowing = 3, Stroking = 4 };

    explicit EditorBrushCursorItem(GraphicsView* view, QGraphicsItem* parent = nullptr);

    void setRadius(int radius);
    int radius() const { return m_radius; }
    void setHardness(int hardness);
    int hardness() const { return m_hardness; }
    void setShape(const QString& shape);
    QString brushShape() const { return m_shape; }
    void setAngle(int angle);
    int angle() const { return m_angle; }
    void setEmphasis(bool emphasis);
    bool emphasis() const { return m_emphasis; }
    // 0 none, 1 add, 2 subtract (minus mark), 3 hide the outline.
    void setIndicator(int indicator);
    int indicator() const { return m_indicator; }
    // Returns whether the mode changed.
    bool setMode(int mode, const QPoint& point);
    int mode() const { return m_mode; }
    QPoint sourcePoint() const { return m_sourcePoint; }
    QPoint currentPoint() const { return m_currentPoint; }
    QPoint sourceOffset() const { return m_sourcePoint - m_currentPoint; }
    EditorCursorIndicator* minusIndicator() const { return m_minusIndicator; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    double zoom() const;
    void updateIndicators();
    void drawRing(QPainter* painter, const QPoint& centre, int radius, double zoom) const;
    void drawRingLine(QPainter* painter, const QPoint& from, const QPoint& to, double zoom) const;

    GraphicsView* m_view = nullptr;
    int m_mode = 0;
    QPoint m_sourcePoint;
    QPoint m_currentPoint;
    int m_radius = 1;
    int m_hardness = 100;
    QString m_shape = QStringLiteral("000");
    int m_angle = 0;
    bool m_emphasis = false;
    int m_indicator = 0;
    EditorCursorIndicator* m_minusIndicator = nullptr;
};
