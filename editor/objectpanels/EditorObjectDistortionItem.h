#pragma once

#include "common/graphics/HandlePixmap.h"

#include <QGraphicsObject>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

class GraphicsView;
class QGraphicsSceneMouseEvent;

// The handles of the distortion dialog over its copy of the object: the object's rectangle
// centred on the origin, four corner handles spanning the perspective quad (normalised to the
// rectangle, kept strictly convex) and four edge handles that resize the rectangle about its
// centre. The owner feeds it the scene's mouse events and the view's zoom changes.
class EditorObjectDistortionItem : public QGraphicsObject {
    Q_OBJECT
public:
    explicit EditorObjectDistortionItem(QGraphicsItem* parent = nullptr);
    ~EditorObjectDistortionItem() override;

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setView(GraphicsView* view) { m_view = view; }
    // A rectangle whose left is past its right (or top past bottom) is shown mirrored; its
    // normalised form is also the largest size.
    void setRect(const QRectF& rect);
    // Limited to the largest size and to at least 1 x 1; emits itemRectChanged.
    void setSize(const QSizeF& size);
    QSizeF size() const { return m_size; }
    void setMaxRect(const QRectF& rect) { m_maxRect = rect; }
    QRectF maxRect() const { return m_maxRect; }
    // Fewer than four points change nothing.
    void setCorners(const QPolygonF& corners);
    QPolygonF corners() const;

    // True when the item took the event.
    bool handleMouseEvent(QGraphicsSceneMouseEvent* event);
    void zoomChanged();

    // -1 none, 0-3 corners (TL, TR, BR, BL), 4-7 edges (left, top, right, bottom).
    int handleAt(const QPointF& point) const;
    QPointF handlePosition(int index) const;

signals:
    // A drag of the handles ended.
    void changed();
    // The rectangle's new size centred on the origin, mirrored as the rectangle given.
    void itemRectChanged(QRectF size);

private:
    double scaleFactor() const;
    void updateBounds();
    bool dragTo(const QPointF& point);
    void setViewCursor(Qt::CursorShape shape);

    HandlePixmap m_cornerHandle;
    HandlePixmap m_edgeHandle;
    QPointer<GraphicsView> m_view;
    QSizeF m_size = QSizeF(1, 1);
    bool m_flipX = false;
    bool m_flipY = false;
    QRectF m_maxRect;
    QRectF m_bounds;
    QPointF m_corners[4];
    int m_activeHandle = -1;
    bool m_pressed = false;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    QPointF m_grabOffset;
    QSizeF m_pressSize;
};
