#pragma once

#include <QCursor>
#include <QGraphicsObject>
#include <QMap>
#include <QPointer>
#include <QVariantMap>

#include "common/graphics/GraphicsView.h"
class QGraphicsSceneMouseEvent;

// The four guides of the stretch preview: two horizontal and two vertical lines marking the
// middle row and column of the stretch, dragged one by one or moved together by a press
// between them. The cut panel uses one pair only (modes 2 and 3). A guide's stored value is
// the negated offset of its line from the band's origin (a horizontal guide lies at y = -value).
class EditorStretchRubberBand : public QGraphicsObject {
    Q_OBJECT
public:
    enum Mode { BothPairs = 1, HorizontalPair = 2, VerticalPair = 3 };
    enum HitFlag {
        UpperGuide = 0x80,
        LowerGuide = 0x40,
        LeftGuide = 0x20,
        RightGuide = 0x10,
        BetweenHorizontal = 0x200,
        BetweenVertical = 0x400
    };

    explicit EditorStretchRubberBand(QGraphicsItem* parent = nullptr);
    ~EditorStretchRubberBand() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setView(GraphicsView* view);
    GraphicsView* view() const { return m_view; }
    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }
    void setMode(int mode);
    int mode() const { return m_mode; }
    void resetGuides();
    QVariantMap parameters() const;
    void setStripParameters(const QVariantMap& strips);
    int hitTest(const QPointF& p) const;
    bool sceneMouseEvent(QGraphicsSceneMouseEvent* event);
    bool drag(const QPointF& p, const QPointF& scenePos);
    void setCursorShape(int shape);

    double upperGuide() const { return m_upperGuide; }
    double lowerGuide() const { return m_lowerGuide; }
    double leftGuide() const { return m_leftGuide; }
    double rightGuide() const { return m_rightGuide; }
    int pressFlags() const { return m_pressFlags; }

signals:
    void changed();
    void commit();

public slots:
    void onTimeout();

private:
    double zoom() const;

    QPointer<GraphicsView> m_view;
    QRectF m_rect;
    int m_mode = BothPairs;
    double m_upperGuide = 0;
    double m_lowerGuide = 0;
    double m_leftGuide = 0;
    double m_rightGuide = 0;
    int m_pressFlags = 0;
    double m_pressValue = 0;
    int m_dragFlags = 0;
    bool m_pressed = false;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    double m_grabOffset = 0;
    QPointF m_moveOffset;
    QMap<int, QCursor> m_cursors;
    int m_lastCursorShape = -1;
};
