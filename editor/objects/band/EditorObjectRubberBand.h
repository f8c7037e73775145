#pragma once

#include <QGraphicsObject>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QVariantMap>

class EditorObjectAlignGuideItem;
class EditorObjectControlItem;
class EditorObjectEventHandler;
class EditorObjectItem;
class EditorObjectSizeGuideItem;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QTimer;

// The selection of an object layer: which objects are selected, the snapshot of their property
// maps that tells a finished change from none, and the delayed commit of key nudges. Pointer
// and key gestures are not handled yet: every event is left to the caller.
class EditorObjectRubberBand : public QGraphicsObject {
    Q_OBJECT
public:
    explicit EditorObjectRubberBand(EditorObjectControlItem* owner);
    ~EditorObjectRubberBand() override;

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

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
    EditorObjectControlItem* m_owner = nullptr;
    EditorObjectEventHandler* m_handler = nullptr;
    EditorObjectSizeGuideItem* m_sizeGuide = nullptr;
    EditorObjectAlignGuideItem* m_alignGuide = nullptr;
    QTimer* m_stateTimer = nullptr;
    QList<EditorObjectItem*> m_selection;
    QList<QVariantMap> m_snapshot;
    bool m_enabled = true;
};
