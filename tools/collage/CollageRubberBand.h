/*
 * Declares the overlay that handles editing gestures on the collage canvas and the round handle it
 * uses for swapping photos. The band keeps the state of one gesture at a time: what is hovered,
 * whether a button is down, and which regions a swap joins. The signals tell the outside when a
 * gesture starts, changes a border or ends, while the template and the canvas item do the actual
 * changes. setZoom has to follow the view's zoom, as handle sizes, hit tolerance and snapping
 * derive from it.
 */
#pragma once

#include "editor/objects/EditorObjectEventHandler.h"

#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QImage>
#include <QPoint>
#include <QPointF>

#include "common/graphics/HandlePixmap.h"

class CollageGraphicsItem;
class CollageTemplate;
class GraphicsView;

// The round handle on the hovered region's photo; during a swap it carries a faint copy of it.
class CollageRubberBand_SwapHandleItem : public QGraphicsItem {
public:
    explicit CollageRubberBand_SwapHandleItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Hides QGraphicsItem::setScale, which is not virtual: this one stores the zoom to counteract
    // in painting, while a call through a QGraphicsItem pointer would scale the item itself.
    void setScale(double scale);
    double handleScale() const { return m_scale; }
    // hotSpot is the image point that sits at the handle; offset is merely kept for the band,
    // which adds it to the pointer position. A null image ends the drag look.
    void setDragImage(const QImage& image, const QPointF& hotSpot, const QPointF& offset);
    QImage dragImage() const { return m_dragImage; }
    QPointF offset() const { return m_offset; }
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    // Of the normal pixmap: half its larger side.
    int radius() const;
    int bigSide() const;

private:
    HandlePixmap m_normal;
    HandlePixmap m_hover;
    double m_scale = 1.0;
    QImage m_dragImage;
    QRectF m_dragRect;
    QPointF m_offset;
    bool m_hovered = false;
};

// The collage's editing overlay, a child of the canvas item and the object layer's extra event
// handler: border drags, photo pans and swaps, region clicks and Escape.
class CollageRubberBand : public QGraphicsObject, public EditorObjectEventHandler {
    Q_OBJECT
public:
    CollageRubberBand(CollageGraphicsItem* item, GraphicsView* view);
    ~CollageRubberBand() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool handleKeyEvent(QKeyEvent* event, bool consumed) override;
    bool handleMouseEvent(QGraphicsSceneMouseEvent* event, bool consumed) override;

    void setZoom(double zoom);
    // Places or hides the swap handle but does not repaint the band; callers do that.
    void setHoveredRegion(int region);
    void setMouseInside(bool inside);

    int hoveredNode() const { return m_hoveredNode; }
    int hoveredLine() const { return m_hoveredLine; }
    int hoveredRegion() const { return m_hoveredRegion; }
    int swapSource() const { return m_swapSource; }
    int swapTarget() const { return m_swapTarget; }
    int blockedNode() const { return m_blockedNode; }
    bool isPressed() const { return m_pressed; }
    bool isDragged() const { return m_dragged; }
    bool mouseInside() const { return m_mouseInside; }
    int margin() const { return m_margin; }
    CollageRubberBand_SwapHandleItem* swapHandle() const { return m_swapHandle; }

signals:
    void frameMovementStarted();
    void frameMovementFinished();
    void frameMoved();
    // Sent for an Escape press that no other handler consumed.
    void controlHideRequested();
    void controlStarted();
    // The clicked region's index, or -1 after a drag or a click outside the regions.
    void controlFinished(int index);

public slots:
    void resetSize();
    void resetIndexes();

private:
    CollageTemplate* currentTemplate() const;
    double currentZoom() const;
    // The movable node under the point, else the movable line, else the region; -1 for the rest.
    void hoverAt(const QPointF& pos, int* node, int* line, int* region) const;
    double handleTolerance() const;
    void setBlockedNode(int node);
    // Expects band coordinates, already mapped from the scene by handleMouseEvent.
    bool pressOnHandle(const QPointF& scenePos) const;
    void handlePress(const QPoint& pos);
    void handleMove(const QPoint& pos);
    void handleRelease(const QPoint& pos);
    void handleHover(const QPointF& scenePos);

    GraphicsView* m_view = nullptr;
    CollageGraphicsItem* m_item = nullptr;
    int m_margin = 0;
    // Indexes into the template's lists, with -1 for none; hoverAt fills one of the three at most.
    int m_hoveredNode = -1;
    int m_hoveredLine = -1;
    int m_hoveredRegion = -1;
    int m_swapSource = -1;
    int m_swapTarget = -1;
    int m_blockedNode = -1;
    bool m_pressed = false;
    bool m_dragged = false;
    QPoint m_pressPoint;
    // Where the last pan step ended; m_pressPoint stays fixed for the whole gesture.
    QPoint m_lastPoint;
    bool m_mouseInside = false;
    double m_zoom = 1.0;
    CollageRubberBand_SwapHandleItem* m_swapHandle = nullptr;
    HandlePixmap m_grayHandle;
    HandlePixmap m_hoverHandle;
    HandlePixmap m_redHandle;
};
