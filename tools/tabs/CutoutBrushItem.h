#pragma once

#include "tools/tabs/CutoutViewInput.h"

#include "common/graphics/GraphicsEvent.h"
#include "editor/core/ActionProperty.h"
#include "common/graphics/GraphicsObject.h"
#include "tools/tabs/CutoutMaskPair.h"

#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QRect>

class EditorBrushCursorItem;
class FilterCutoutBrushWorker;
class FilterProcessor;
class GraphicsView;
class QGraphicsSceneMouseEvent;

// The cut-out brush: strokes paint the sharp mask (mode 0 cuts away, mode 1 keeps) with the
// round brush of the brush mask rasteriser, radius in picture pixels; when a stroke ends, only the area it touched is
// blurred again into the blurred mask, on the filter controller's thread. The picture lies
// centred on the item's origin, one scene unit a pixel; the item tints what is cut and shows
// the brush cursor. While entered it takes the view's input.
class CutoutBrushItem : public GraphicsObject, public GraphicsEvent {
    Q_OBJECT
public:
    explicit CutoutBrushItem(GraphicsView* view, QGraphicsItem* parent = nullptr);
    ~CutoutBrushItem() override;

    // A new picture starts a fresh mask pair.
    void setImage(const QImage& image);
    QSize imageSize() const { return m_imageSize; }
    QRectF imageRect() const { return m_imageRect; }
    // The pair another cut-out tool hands over: Alpha8 masks of the picture's size.
    bool setMaskPair(const QImage& mask, const QImage& maskBlur);
    QImage mask() const { return m_masks.mask; }
    QImage maskBlur() const { return m_masks.maskBlur; }

    void setRadius(int radius);
    int radius() const { return m_radius; }
    void setMode(int mode);
    int mode() const { return m_mode; }

    void enter();
    void leave();
    bool isEntered() const { return m_input.isTaken(); }
    bool isBusy() const { return m_pendingRequests > 0; }
    FilterProcessor* processor() const { return m_processor; }
    EditorBrushCursorItem* cursorItem() const { return m_cursorItem; }

    // The path one press or move paints with the round brush.
    static QPainterPath segmentPath(const QPoint& from, const QPoint& to);

    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    QRectF boundingRect() const override { return m_imageRect; }
    void draw(QPainter* painter, const QRectF& exposedRect) override;

signals:
    void maskChanged();

private slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    // The view while it is whole; null once it is gone or being destroyed.
    GraphicsView* view() const;
    QPoint imagePoint(const QPointF& scenePos) const;
    void press(const QPoint& point);
    void move(const QPoint& point);
    void release(const QPoint& point);
    void paintSegment(const QPoint& from, const QPoint& to);
    void sendUpdate(const QRect& maskRect);
    void dropPendingRuns();

    // A guard, not a typed pointer: the scene may delete the item from inside the view's destructor.
    QPointer<QObject> m_viewGuard;
    FilterProcessor* m_processor = nullptr;
    FilterCutoutBrushWorker* m_worker = nullptr;
    EditorBrushCursorItem* m_cursorItem = nullptr;
    int m_pendingRequests = 0;
    QSize m_imageSize;
    QRectF m_imageRect;
    CutoutMaskPair m_masks;
    int m_radius = 20;
    int m_mode = 0;
    bool m_pressed = false;
    QPoint m_lastPoint;
    QRect m_strokeRect;
    // Strokes that ended while a run was out: sent as one when it is back.
    QRect m_heldRect;
    CutoutViewInput m_input;
};
