#pragma once

#include "common/graphics/HandlePixmap.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsObject>
#include <QMap>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <QVariantMap>

class EditorGradientRubberBandAngleItem;
class GraphicsView;
class QGraphicsSceneMouseEvent;

// The on-photo editor of a gradient shape: a circular (elliptic), linear or reflected transition
// between an inner and an outer boundary, moved, turned and resized with handles. Its position
// is the shape's centre, its rotation the shape's angle; the geometry travels as the
// shape-parameters map ("mode", "inverted", "rect", "innerPoint", "outerPoint", "center", "angle").
class EditorGradientRubberBand : public QGraphicsObject {
    Q_OBJECT
public:
    enum HitFlag {
        InnerHit = 0x1,
        OuterHit = 0x2,
        RotateHit = 0x4,
        MoveHit = 0x8,
        LeftHit = 0x10,
        RightHit = 0x20,
        TopHit = 0x40,
        BottomHit = 0x80,
        OutlineHit = 0x100,
    };

    explicit EditorGradientRubberBand(QGraphicsItem* parent = nullptr);

    void setView(GraphicsView* view);
    GraphicsView* view() const { return m_view; }
    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }
    void setMode(int mode);
    int mode() const { return m_mode; }
    void setInverted(bool inverted);
    bool isInverted() const { return m_inverted; }
    QPointF innerSize() const { return m_innerSize; }
    QPointF outerSize() const { return m_outerSize; }
    double linearInner() const { return m_linearInner; }
    double linearOuter() const { return m_linearOuter; }
    double reflectedInner() const { return m_reflectedInner; }
    double reflectedOuter() const { return m_reflectedOuter; }
    EditorGradientRubberBandAngleItem* angleItem() const { return m_angleItem; }
    bool guidesShown() const { return m_guidesShown; }
    bool isFlashing() const { return m_flashTimer.isActive(); }
    int lastCursorShape() const { return m_lastCursorShape; }

    QVariantMap parameters() const;
    void setParameters(const QVariantMap& map);
    void resetDistances();
    void refresh();
    void pointerEntered();
    void pointerLeft();
    bool handleSceneMouseEvent(QGraphicsSceneMouseEvent* event);
    // Band coordinates.
    int hitTest(const QPointF& point) const;

    // The gradient brush of a shape map for a picture of size target; false (and out untouched)
    // for a map that describes no usable shape.
    static bool shapeBrush(const QVariantMap& map, const QSizeF& target, QBrush* out);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void changed();

public slots:
    void onTimeout();

private:
    double zoom() const;
    bool dragTo(const QPointF& p, const QPointF& scenePos);
    void setCursorShape(int kind);
    void rebuildResizeCursor(double angle);
    static bool ellipseOutlineContains(const QPointF& size, const QPointF& point, double width);

    GraphicsView* m_view = nullptr;
    EditorGradientRubberBandAngleItem* m_angleItem = nullptr;
    HandlePixmap m_handlePixmap;
    QRectF m_rect;
    int m_mode = 0;
    bool m_inverted = false;
    QPointF m_innerSize;
    QPointF m_outerSize;
    double m_linearInner = 0;
    double m_linearOuter = 0;
    double m_reflectedInner = 0;
    double m_reflectedOuter = 0;
    int m_hitFlags = 0;
    bool m_pressed = false;
    QPointF m_pressPoint;
    double m_grabOffset = 0;
    QPointF m_moveOffset;
    QPointF m_pressSize;
    QPointF m_pressScenePoint;
    double m_pressRotation = 0;
    double m_hoverAngle = 0;
    double m_resizeCursorAngle = 0;
    int m_lastCursorShape = 0;
    QMap<int, QCursor> m_cursors;
    QPixmap m_resizePixmap;
    QSize m_idleHandleSize;
    QPixmap m_idleHandlePixmap;
    QSize m_centreHandleSize;
    QPixmap m_centreHandlePixmap;
    bool m_guidesShown = false;
    QTimer m_flashTimer;
};
