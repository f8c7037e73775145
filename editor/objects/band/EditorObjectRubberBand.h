#pragma once

#include "common/graphics/HandlePixmap.h"

#include <QCursor>
#include <QGraphicsObject>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>

class EditorObjectAlignGuideItem;
class EditorObjectControlItem;
class EditorObjectEventHandler;
class EditorObjectItem;
class EditorObjectRubberBandAnchorGuideItem;
class EditorObjectRubberBandAngleItem;
class EditorObjectRubberBandHandleItem;
class EditorObjectRubberBandItemHandleItem;
class EditorObjectRubberBandSelectItem;
class EditorObjectSizeGuideItem;
class GraphicsView;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QTimer;

// The selection frame of an object layer: the selected objects, a frame with resize, rotate and
// delete handles around them, and the pointer and key gestures that move, turn, resize, select
// and delete them. It takes no Qt events of its own: the layer hands it the scene's events. A
// finished change is announced by stateChanged, after comparing the objects' property maps
// with a snapshot taken when the change began.
class EditorObjectRubberBand : public QGraphicsObject {
    Q_OBJECT
public:
    // Hit codes: the four edge bits combine into corners.
    enum HitCode {
        HitNone = 0,
        HitLeft = 1,
        HitRight = 2,
        HitTop = 4,
        HitBottom = 8,
        HitEdges = 15,
        HitBody = 16,
        HitRotate = 32,
        HitDelete = 64,
        HitItemHandle0 = 128,
        HitItemHandle1 = 256,
    };

    // Where scaling the group into a frame puts one item: its rectangle, its position in its
    // parent's coordinates and, when turn is set, its whole-degree rotation.
    struct GroupPlacement {
        QRectF rect;
        QPointF pos;
        int rotation = 0;
        bool turn = false;
    };

    explicit EditorObjectRubberBand(EditorObjectControlItem* controller);
    ~EditorObjectRubberBand() override;

    QRectF boundingRect() const override { return m_boundingRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    bool isBandEnabled() const { return m_enabled; }
    // Disabling empties the selection.
    void setEnabled(bool enabled);
    void updateZoom();
    void setEventHandler(EditorObjectEventHandler* handler) { m_handler = handler; }
    EditorObjectEventHandler* eventHandler() const { return m_handler; }

    QList<EditorObjectItem*> selectedItems() const { return m_selection; }
    void setSelection(const QList<EditorObjectItem*>& items);
    void selectItem(EditorObjectItem* item, bool exclusive);
    bool selectItemAt(const QPointF& scenePos, bool exclusive);
    void deselectItem(EditorObjectItem* item);
    // Drops selected objects that left the layer or were hidden.
    void revalidateSelection();

    void takeSnapshot();
    QList<QVariantMap> snapshot() const { return m_snapshot; }
    // Emits stateChanged when a selected object's map differs from its snapshot entry.
    void commitIfChanged();
    void startStateTimer();
    void stopStateTimer();
    bool isStateTimerActive() const;
    int stateTimerInterval() const;

    void flipSelected(bool horizontal);
    void rotateSelectedBy(qreal degrees);
    void setSelectedAngle(qreal angle);
    void resetSelectedTransform();

    bool handleKeyEvent(QKeyEvent* event);
    bool handleMouseEvent(QGraphicsSceneMouseEvent* event);

    EditorObjectSizeGuideItem* sizeGuideItem() const { return m_sizeGuide; }
    EditorObjectAlignGuideItem* alignGuideItem() const { return m_alignGuide; }
    EditorObjectRubberBandHandleItem* rotateHandle() const { return m_rotateHandle; }
    EditorObjectRubberBandHandleItem* deleteHandle() const { return m_deleteHandle; }
    EditorObjectRubberBandSelectItem* selectionPathItem() const { return m_selectPath; }
    EditorObjectRubberBandAngleItem* angleItem() const { return m_angleItem; }
    EditorObjectRubberBandItemHandleItem* itemHandle(int index) const;
    EditorObjectRubberBandAnchorGuideItem* anchorGuide() const { return m_anchorGuide; }

    // Gesture and frame state, band coordinates unless named otherwise.
    QRectF frameRect() const { return m_frameRect; }
    QRectF startRect() const { return m_startRect; }
    int hitCode() const { return m_hitCode; }
    bool isPressed() const { return m_pressed; }
    int handleRadiusPixels() const { return m_handleRadius; }
    int cursorRotation() const { return m_cursorRotation; }
    QCursor customCursor(int shape) const { return m_cursors.value(shape); }
    bool hasCustomCursor(int shape) const { return m_cursors.contains(shape); }
    // The shape for a hit code of the current frame (a mirrored frame swaps the diagonals).
    int cursorShapeFor(int hitCode, bool pressed) const;
    int handleItemAt(EditorObjectItem* item, const QPointF& scenePos) const;
    int frameHandleAt(EditorObjectItem* item, const QPointF& pos) const;

    // Drag steps; false for a hit code they do not handle or the wrong selection size.
    bool transformSingle(int hitCode, const QPointF& scenePos, const QRectF& startRect,
                         Qt::KeyboardModifiers modifiers);
    bool transformMultiple(int hitCode, const QPointF& scenePos, const QRectF& startRect,
                           Qt::KeyboardModifiers modifiers);
    void applyGroupRect(const QRectF& frame, Qt::Alignment fixedSides);
    GroupPlacement groupPlacement(EditorObjectItem* item, const QRectF& frame, const QPointF& bandPos) const;

    static QPointF constrainToRatio(const QPointF& point, qreal fixedX, qreal fixedY, qreal ratio);
    static QPointF constrainPoint(const QPointF& point, qreal fixedX, qreal fixedY, bool line, qreal ratio);

signals:
    void stateChanged();
    void anchorChanged();
    void angleChanged(qreal angle);
    void selectionChanged(QList<EditorObjectItem*> itemList);
    void contextMenuRequested(QPoint globalPos);
    void objectContextMenuRequested(QPoint globalPos);
    void requestEnterFastMode();
    void requestLeaveFastMode();

public slots:
    void updateRect();
    void notifyStateChange();
    void processAnchorChanged(EditorObjectItem* item);

private:
    qreal zoom() const;
    qreal tolerance() const { return m_handleRadius / zoom(); }
    QSizeF gripSize() const;
    GraphicsView* view() const;
    EditorObjectItem* topmostItemAt(const QPointF& scenePos) const;
    bool bodyContains(EditorObjectItem* item, const QPointF& scenePos) const;
    bool anySelectedBodyContains(const QPointF& scenePos) const;
    bool insideHandle(QGraphicsItem* handle, const QPointF& scenePos) const;
    QPoint viewPixel(const QPointF& scenePos) const;

    bool mousePress(QGraphicsSceneMouseEvent* event);
    bool contextMenuPress(QGraphicsSceneMouseEvent* event);
    bool mouseMove(QGraphicsSceneMouseEvent* event);
    bool hover(QGraphicsSceneMouseEvent* event);
    bool mouseRelease(QGraphicsSceneMouseEvent* event);
    void clickThrough(EditorObjectItem* item, const QPointF& scenePos);
    bool offerMouse(QGraphicsSceneMouseEvent* event);
    void tellMouse(QGraphicsSceneMouseEvent* event);
    bool offerKey(QKeyEvent* event);
    void tellKey(QKeyEvent* event);

    void resizeSingle(EditorObjectItem* item, int hitCode, const QPointF& scenePos, const QRectF& start,
                      Qt::KeyboardModifiers modifiers);
    void resizeMultiple(int hitCode, const QPointF& scenePos, const QRectF& start, Qt::KeyboardModifiers modifiers);
    QPointF mapBandToItemParent(EditorObjectItem* item, const QPointF& bandPoint, const QPointF& bandPos) const;

    void updateBoundingRect();
    void layoutHandles();
    void updateRotatedCursors();
    void updateCursor(int hitCode, bool pressed);
    void setCursorShape(int shape);
    void setStandardCursor(int shape);

    EditorObjectControlItem* m_controller = nullptr;
    EditorObjectRubberBandHandleItem* m_rotateHandle = nullptr;
    EditorObjectRubberBandHandleItem* m_deleteHandle = nullptr;
    EditorObjectRubberBandSelectItem* m_selectPath = nullptr;
    EditorObjectRubberBandAngleItem* m_angleItem = nullptr;
    EditorObjectRubberBandItemHandleItem* m_itemHandle0 = nullptr;
    EditorObjectRubberBandItemHandleItem* m_itemHandle1 = nullptr;
    EditorObjectRubberBandAnchorGuideItem* m_anchorGuide = nullptr;
    EditorObjectSizeGuideItem* m_sizeGuide = nullptr;
    EditorObjectAlignGuideItem* m_alignGuide = nullptr;
    HandlePixmap m_handleImage;
    int m_handleRadius = 0;
    QTimer* m_stateTimer = nullptr;
    QList<EditorObjectItem*> m_selection;
    QList<QVariantMap> m_snapshot;
    QRectF m_frameRect;
    QRectF m_boundingRect;
    bool m_enabled = false;
    EditorObjectEventHandler* m_handler = nullptr;
    bool m_handlerActive = false;
    int m_defaultCursor = Qt::ArrowCursor;
    int m_lastCustomCursor = -1;
    QMap<int, QCursor> m_cursors;
    QPixmap m_resizeCursorImage;
    int m_hitCode = 0;
    int m_cursorRotation = -1;
    bool m_pressed = false;
    QPointF m_pressScenePos;
    QPoint m_pressViewPos;
    QPointF m_pressPos;
    QRectF m_startRect;
    bool m_shiftAtPress = false;
    bool m_ctrlAtPress = false;
    bool m_pendingClick = false;
    bool m_moved = false;
    QRectF m_rubberRect;
    QList<EditorObjectItem*> m_rubberItems;
    QVariantMap m_pressState;
};
