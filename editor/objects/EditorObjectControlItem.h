#pragma once

#include "image/text/NameTemplateTags.h"

#include <QGraphicsObject>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

class EditorObjectEventHandler;
class EditorObjectItem;
class EditorObjectRubberBand;
class GraphicsView;
class QGraphicsItemGroup;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QMimeData;
namespace IMG {
class Holder;
}

// One recorded layer state: the attached objects in stacking order (hidden ones included), each
// one's full property map at the same index, and the selection. It points at the live objects.
struct ObjectLayerState {
    QList<EditorObjectItem*> items;
    QList<QVariantMap> properties;
    QList<EditorObjectItem*> selection;
};

// The object layer of one canvas: it owns the objects over the photo (attached ones are the
// children of its group, whose child order is the stacking order), the selection band and the
// recorded layer states that undo and redo step through. It never records a state itself: it
// emits stateChanged and the owner calls saveState.
class EditorObjectControlItem : public QGraphicsObject {
    Q_OBJECT
public:
    explicit EditorObjectControlItem(GraphicsView* view = nullptr, QGraphicsItem* parent = nullptr);
    ~EditorObjectControlItem() override;

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    // Setup and queries.
    void setImageHolder(IMG::Holder* holder) { m_imageHolder = holder; }
    IMG::Holder* imageHolder() const { return m_imageHolder; }
    void setImageRect(const QRectF& rect);
    QRectF imageRect() const { return m_imageRect; }
    NameTemplateTagMap tagValues() const { return m_tagValues; }
    // Every attached text object expands its text again; the very same shared map changes nothing.
    void setTagValues(const NameTemplateTagMap& values);
    void setInsertTemplate(const QString& type, EditorObjectItem* templateItem);
    QString insertType() const { return m_insertType; }
    void setEventHandler(EditorObjectEventHandler* handler);
    GraphicsView* view() const { return m_view; }
    // The view's zoom, 1 without a view.
    qreal zoom() const;
    int touchMode() const { return m_touchMode; }
    int stateIndex() const { return m_stateIndex; }
    int stateCount() const { return m_states.size(); }
    bool hasObjects() const;
    QList<EditorObjectItem*> objectItems(bool visibleOnly) const;
    QList<EditorObjectItem*> objectsAt(const QList<int>& indexes) const;
    QList<EditorObjectItem*> itemsInRect(const QRectF& sceneRect, bool visibleOnly) const;
    EditorObjectItem* topObject(bool visibleOnly) const;
    EditorObjectItem* bottomObject(bool visibleOnly) const;
    // Every object the layer owns, attached or detached, in the order they entered it.
    QList<EditorObjectItem*> allObjects() const { return m_allItems; }
    EditorObjectRubberBand* rubberBand() const { return m_band; }
    QGraphicsItemGroup* objectGroup() const { return m_group; }

    // Modes and input.
    void activate();
    void deactivate();
    void setTouchMode(int mode);
    void setSelectionEnabled(bool enabled);
    bool keyEvent(QKeyEvent* event);
    bool mouseEvent(QGraphicsSceneMouseEvent* event);

    // Objects.
    EditorObjectItem* createObject(const QVariant& value, int* typeOut = nullptr) const;
    void addObject(EditorObjectItem* item);
    void loadObjectList(const QVariant& list, qreal sx, qreal sy);
    // The objects as an "application/x-duskmeadow-object-list" payload on the clipboard (and a lone
    // image object's picture beside it), with the copy toast over the view; nothing for none.
    // Objects whose pictures a paste could not take (the project reader's caps) are not copied:
    // the clipboard keeps what it held and the toast says why. False when nothing was copied.
    bool copyObjects(const QList<EditorObjectItem*>& items) const;
    // The objects' coverage of the photo as a mask for the mask tools; nothing for none.
    void copyObjectsAsMask(const QList<EditorObjectItem*>& items) const;
    // Objects of an "application/x-duskmeadow-object-list" payload, attached and selected; failedCount
    // counts the known kinds this layer cannot make or that load with nothing to show. Empty for any
    // other payload. refusal gets the words for a payload refused for the reader's caps, or for
    // pictures a project could not hold with the layer's own (objectPicturesRefusal).
    QList<EditorObjectItem*> pasteObjects(const QMimeData* mime, bool topmostOnly, int* failedCount,
                                          QString* refusal = nullptr);
    // The words refusing pictures about to become image objects here when a project could not
    // hold them with the image objects the layer has (ProjectLimits, counted at the bytes the save
    // stores: ProjectLimits::storedPictureBytes); empty when they fit. Every road that adds an
    // object picture asks this first.
    QString objectPicturesRefusal(const QList<QImage>& added) const;
    // The bitmap pictures of the image objects among items (vector drawings hold none).
    static QList<QImage> objectPictures(const QList<EditorObjectItem*>& items);
    QVariant saveObjectList() const;
    static QVariant objectToVariant(EditorObjectItem* item);
    static QString objectTypeName(int itemType);
    // Copies ten screen pixels right and down, selected; none when their pictures do not fit
    // (objectPicturesRefusal), and the toast over the view says why. False when none was made.
    bool duplicateAndSelect(EditorObjectItem* item);
    bool duplicateObjects(const QList<EditorObjectItem*>& items);
    void removeObject(EditorObjectItem* item);
    void removeItems(const QList<EditorObjectItem*>& items);
    void removeSelectedObjects(bool notify);
    void detachAllObjects(bool notify);
    void removeAllObjects();
    void setObjectVisible(EditorObjectItem* item, bool visible);

    // Selection and arrangement.
    void selectItem(EditorObjectItem* item, bool exclusive);
    bool selectAt(const QPointF& scenePos, bool exclusive);
    QList<EditorObjectItem*> selectedItems() const;
    QList<int> selectedIndices() const;
    void deselectObject(EditorObjectItem* item);
    void refreshSelection();
    void commitChange();
    void moveSelectionLayer(int step);
    void moveObjectToLayer(EditorObjectItem* item, int index);
    void moveObjectBy(EditorObjectItem* item, int delta);
    void alignSelection(int flag);
    void flipSelection(bool horizontal);
    void rotateSelection(qreal degrees);
    void setSelectionAngle(qreal angle);
    void resetSelectionTransform();
    void scaleObjects(qreal factor, bool notify);
    void translateObjects(const QPointF& offset);

    // History.
    int saveState();
    void restoreState(int index);

    // Rendering into images (EditorObjectControlItemRender.cpp).
    QGraphicsScene* buildRenderScene(int stateIndex, QGraphicsItem* baseItem, qreal sx, qreal sy,
                                     const QList<int>& indexes) const;
    QImage renderObjects(QImage* out, int stateIndex, QGraphicsItem* baseItem, bool expand, qreal sx, qreal sy,
                         const QList<int>& indexes) const;
    bool objectsFitInside(const QRectF& rect) const;
    void paintObjectsScaled(QPainter* painter, qreal scale, const QRectF& target) const;

signals:
    void touchModeChanged(int touchMode);
    void stateChanged();
    void anchorChanged();
    void angleChanged(qreal angle);
    void selectionChanged(QList<EditorObjectItem*> itemList);
    void contextMenuRequested(QPoint globalPos);
    void objectContextMenuRequested(QPoint globalPos);
    void countChanged(int count);
    void layerChanged();
    void itemAdded(EditorObjectItem* item, bool clone);
    void itemDeleted(EditorObjectItem* item);
    void itemTitleTextChanged(EditorObjectItem* item);
    void itemTitleImageChanged(EditorObjectItem* item);
    // True while an object of the layer reads its picture on a pool thread: the page's busy ring.
    void readingChanged(bool reading);

public slots:
    void setZoom(qreal zoom);
    void setFastMode(bool isFastMode);
    void clearSelection();

private slots:
    void onStateChanged();
    void onAnchorChanged();
    void onDistortionChanged();
    void onTitleTextChanged();
    void onTitleImageChanged();
    void onObjectReadingChanged(bool reading);
    void onReadingObjectDestroyed(QObject* object);

private:
    void setObjectReading(QObject* object, bool reading);
    void attachObject(EditorObjectItem* item);
    EditorObjectItem* duplicateObject(EditorObjectItem* item);
    void connectObject(EditorObjectItem* item);
    void enterLayer(EditorObjectItem* item);
    void detachObject(EditorObjectItem* item);
    // Detaches items and clears the selection; items is a copy, as detaching changes the lists.
    void detachObjects(QList<EditorObjectItem*> items, bool notify);
    void restack(const QList<EditorObjectItem*>& order);
    int attachedCount() const;
    QRectF viewSceneRect() const;
    void emitCountAndLayer();
    // objectPicturesRefusal, its words in a toast over the view when not empty; true when they fit.
    bool picturesFitOrSay(const QList<QImage>& added) const;

    GraphicsView* m_view = nullptr;
    QGraphicsItemGroup* m_group = nullptr;
    EditorObjectRubberBand* m_band = nullptr;
    IMG::Holder* m_imageHolder = nullptr;
    QRectF m_imageRect;
    QList<EditorObjectItem*> m_allItems;
    int m_touchMode = 1;
    QString m_insertType;
    EditorObjectItem* m_insertTemplate = nullptr;
    QRectF m_drawRect;
    EditorObjectItem* m_drawItem = nullptr;
    bool m_drawShift = false;
    NameTemplateTagMap m_tagValues;
    QList<ObjectLayerState*> m_states;
    int m_stateIndex = 0;
    bool m_restoring = false;
    QSet<QObject*> m_reading;
};
