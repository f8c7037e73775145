#pragma once

#include "common/graphics/HandlePixmap.h"
#include "editor/kernels/FilterPerspectiveEngine.h"
#include "editor/kernels/WarpMeshEngine.h"

#include <QCursor>
#include <QGraphicsObject>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include "common/graphics/GraphicsView.h"
class QGraphicsSceneMouseEvent;

// The frame the transform and warp panels lay over their preview: four corners (distort,
// perspective, skew) and twelve warp control points, dragged with the mouse and described as
// the "transformParameters" map the transform worker reads. Band coordinates put the image
// centre at the origin.
class EditorTransformRubberBand : public QGraphicsObject {
    Q_OBJECT
public:
    enum Type { Distort = 0, Perspective = 1, Skew = 2, Warp = 3 };
    enum Handle {
        NoHandle = -1,
        TopLeftHandle = 0,
        TopRightHandle = 1,
        BottomRightHandle = 2,
        BottomLeftHandle = 3,
        TopEdge = 4,
        RightEdge = 5,
        BottomEdge = 6,
        LeftEdge = 7,
        MoveHandle = 8,
        InsideHandle = 9,
        // Warp edge points: handle - 6 is their index among the twelve warp offsets.
        WarpLeft1 = 10,
        WarpBottom2 = 17
    };

    explicit EditorTransformRubberBand(QGraphicsItem* parent = nullptr);
    ~EditorTransformRubberBand() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setView(GraphicsView* view);
    GraphicsView* view() const { return m_view; }
    void setRect(const QRectF& rect);
    QRectF rect() const { return m_rect; }
    void setType(int type);
    int type() const { return m_type; }
    void setKeepOriginal(bool keep);
    bool keepOriginal() const { return m_keepOriginal; }
    void setHover(bool hover);
    bool hover() const { return m_hover; }
    void flashHandles();
    bool handlesShown() const { return m_hover || m_handleTimer.isActive(); }
    void reset();
    void resetIfUnset();
    QVariantMap parameters() const;
    void setParameters(const QVariantMap& parameters);
    bool canTransform() const { return m_canTransform; }
    QSizeF contentSize();
    bool sceneMouseEvent(QGraphicsSceneMouseEvent* event);

    QPointF corner(int index) const { return m_corners[index]; }
    QPointF warpOffset(int index) const { return m_warpOffsets[index]; }
    QRectF warpedBounds() const { return m_warpedBounds; }

    static const char* const warpKeys[12];

signals:
    void changed();
    void commit();

public slots:
    void onTimeout();

private:
    double zoom() const;
    int hitTest(const QPointF& p) const;
    bool insideQuad(const QPointF& p) const;
    QPointF handlePosition(int handle) const;
    // A warp base point displaced by the mesh at its pixel and mapped onto the quadrilateral.
    QPointF warpedCorner(int index) const;
    QPointF warpedEdgePoint(int index) const;
    QPointF displacedPixel(const QPointF& base) const;
    void computeWarpBase();
    void updateCanTransform();
    void refreshEngines();
    void computeWarpedBounds();
    void setCursorShape(int shape);
    bool drag(const QPointF& p, const QPointF& scenePos);

    HandlePixmap m_handleImage;
    QPointer<GraphicsView> m_view;
    QRectF m_rect;
    QRectF m_growBox;
    int m_type = Distort;
    QPointF m_corners[4];
    QPointF m_saved[12];
    QPointF m_warpOffsets[12];
    QPointF m_warpBase[12];
    bool m_canTransform = true;
    int m_activeHandle = NoHandle;
    QPointF m_pressPos;
    QPointF m_grabOffset;
    QPointF m_moveOffset;
    int m_lastCursorShape = -1;
    QMap<int, QCursor> m_cursors;
    QPixmap m_resizeCursorImage;
    bool m_hover = false;
    QTimer m_handleTimer;
    bool m_keepOriginal = true;
    QRectF m_warpedBounds;
    WarpMeshEngine m_warpMesh;
    FilterPerspectiveEngine m_perspective;
    // A corner dragged onto the centre must not read as "never set": this flag marks that.
    bool m_cornersSet = false;
};
