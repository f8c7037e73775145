#pragma once

#include "common/graphics/HandlePixmap.h"
#include "common/pickers/CoBrush.h"
#include "common/graphics/GraphicsObject.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class EditorPropertyCrop;
class QGraphicsSceneMouseEvent;

// The crop page's frame over the photo: a rectangle, an ellipse in a rectangle or a free
// quadrilateral, kept in photo pixels (0 .. w - 1 by 0 .. h - 1) while the item itself shares
// the image item's centred origin. It veils the rest of the photo, draws a composition grid,
// handles and a size label, and follows the mouse with resize, move and ratio rules.
class EditorCropRubberBand : public GraphicsObject {
    Q_OBJECT
public:
    enum Shape { RectangleShape = 0, EllipseShape = 1, PerspectiveShape = 2 };
    enum HitFlag { HitLeft = 1, HitRight = 2, HitTop = 4, HitBottom = 8, HitMove = 16 };

    explicit EditorCropRubberBand(EditorPropertyCrop* page, QGraphicsItem* parent = nullptr);
    ~EditorCropRubberBand() override;

    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize& size);
    // The crop page calls this when the view's zoom changes: the handle margin follows it.
    void refreshGeometry();

    QRect rect() const { return m_rect.normalized(); }
    void setRect(const QRect& rect);
    void clear();
    QSize ratio() const;
    void setRatio(const QSize& ratio);
    QList<QPoint> points() const { return m_corners; }
    void setPoints(const QList<QPoint>& points);
    bool isConvex() const { return m_convex; }
    int cropShape() const { return m_shape; }
    void setCropShape(int shape);
    bool isThirdsGrid() const { return m_thirdsGrid; }
    void setThirdsGrid(bool thirds);
    CoBrush backgroundBrush() const { return m_backgroundBrush; }
    void setBackgroundBrush(const CoBrush& brush);

    bool sceneMouseEvent(QGraphicsSceneMouseEvent* event);
    // Keyboard move by view pixels.
    void nudge(int dx, int dy);

    QRectF boundingRect() const override;
    void draw(QPainter* painter, const QRectF& exposedRect) override;

signals:
    void changed();

private slots:
    // The background fill's tile, painted as its colour meanwhile, arrived from the pool.
    void onFillTileReady();

private:
    void loadSettings();
    void saveSettings() const;
    double zoom() const;
    int radius() const;
    void updateBounds();
    QPoint toPhoto(const QPointF& scenePos) const;
    int hitTest(const QPoint& p, const QRect& q) const;
    int cornerAt(const QPoint& p) const;
    void updateConvexity();
    QRect constrainedRect(const QRect& q0, int flags, QPoint delta);
    void setCursorShape(Qt::CursorShape shape);
    void autoScroll(const QPointF& scenePos);
    void stopAutoScroll();

    void drawPerspective(QPainter* painter);
    void drawRectangle(QPainter* painter, const QRectF& photo);
    void drawLabel(QPainter* painter);

    HandlePixmap m_handle;
    QPointer<EditorPropertyCrop> m_page;
    int m_shape = RectangleShape;
    bool m_thirdsGrid = true;
    CoBrush m_backgroundBrush;
    CoBrush m_effectiveBrush;
    QRect m_rect;
    QList<QPoint> m_corners;
    QRectF m_bounds;
    QSize m_imageSize;
    double m_ratioWidth = -1;
    double m_ratioHeight = -1;
    Qt::CursorShape m_defaultCursor = Qt::CrossCursor;
    int m_hit = 0;
    int m_dragCorner = -1;
    bool m_pressed = false;
    QPoint m_pressPos;
    QRect m_rectAtPress;
    QPoint m_cornerAtPress;
    QPoint m_mousePos;
    bool m_convex = true;
};
