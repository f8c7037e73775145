#pragma once

#include "common/graphics/HandlePixmap.h"

#include <QGraphicsObject>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>

class GraphicsView;
class QGraphicsSceneMouseEvent;
class QTimer;

// The spotlight's geometry dragged over the photo: the pool's centre, the far end of the beam
// (header) and the pool's left and right edges at the centre, all in the image item's
// coordinates. Exchanged as fractions of the image rectangle ("centerpos", "headerpos",
// "leftpos", "rightpos", and "radius" as a fraction of the width). The owner feeds it the
// scene's mouse events.
class EditorLightSelectItem : public QGraphicsObject {
    Q_OBJECT
public:
    enum DragMode { NoDrag = 0, DragHeader = 1, DragCentre = 2, DragAll = 3, DragLeft = 4, DragRight = 5 };

    explicit EditorLightSelectItem(GraphicsView* view, QGraphicsItem* parent = nullptr);
    ~EditorLightSelectItem() override;

    QRectF boundingRect() const override { return m_imageRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Lays out the default geometry for the rectangle, then the pending point parameters.
    void setImageRect(const QRectF& rect);
    QRectF imageRect() const { return m_imageRect; }
    // Kept until the next setImageRect.
    void setPointParameters(const QVariantMap& parameters);
    QVariantMap pointParameters() const;
    void setEmitWhileDragging(bool on) { m_emitWhileDragging = on; }
    void showBriefly();
    void reset();
    void setHover();
    void clearHover();
    bool handleMouseEvent(QGraphicsSceneMouseEvent* event);

    QPointF centre() const { return m_centre; }
    QPointF header() const { return m_header; }
    QPointF left() const { return m_left; }
    QPointF right() const { return m_right; }
    int dragMode() const { return m_dragMode; }
    // Whether the geometry is drawn now.
    bool handlesVisible() const;
    QTimer* showTimer() const { return m_showTimer; }

signals:
    void changed();

public slots:
    void onTimeout();

private:
    double viewZoom() const;
    int hitTest(const QPointF& p) const;
    void updateSides(double halfWidth);
    void setViewCursor(Qt::CursorShape shape);

    GraphicsView* m_view = nullptr;
    QRectF m_imageRect{0, 0, 1, 1};
    QPointF m_centre;
    QPointF m_header;
    QPointF m_left;
    QPointF m_right;
    QPointF m_pressPos;
    QPointF m_pressHeader;
    QPointF m_pressCentre;
    int m_dragMode = NoDrag;
    bool m_dragging = false;
    bool m_hover = false;
    bool m_emitWhileDragging = false;
    bool m_shown = true;
    QTimer* m_showTimer = nullptr;
    QVariantMap m_pendingPoints;
    HandlePixmap m_bigHandle;
    HandlePixmap m_smallHandle;
    HandlePixmap m_moveHandle;
};
