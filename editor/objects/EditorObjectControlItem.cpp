/*
 * Keeps a stack of editable objects over an image and carries input, arrangement and history steps
 * to it. Objects in the layer are children of m_group, whose child order is the stacking order
 * from bottom to top; m_allItems also keeps detached objects, because saved states still point at
 * them. New objects pass through attachObject() or duplicateObject() into enterLayer(), which
 * registers them and connects their signals. The selection lives in m_band, which also takes the
 * input in touch mode 1. saveState() turns the group into a numbered record and restoreState()
 * rebuilds it from one.
 */
#include "editor/objects/EditorObjectControlItem.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/objects/EditorObjectSmartItem.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/objects/band/EditorObjectAlignGuideItem.h"
#include "editor/objects/band/EditorObjectRubberBand.h"
#include "editor/objects/band/EditorObjectSizeGuideItem.h"
#include "editor/project/ProjectLimits.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/RefusalNotice.h"

#include <QCoreApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLocale>

#include <algorithm>

namespace {
// Holds the value m_stateIndex had when the object entered the layer. saveState() compares it to
// find objects that no remaining record can bring back.
const char* const StateIndexProperty = "_objectStateIndex";

// The type() test is what makes the static_cast valid; null and other kinds of object give null.
EditorObjectTextItem* asText(EditorObjectItem* item)
{
    return item && item->type() == EditorObjectTextItem::Type ? static_cast<EditorObjectTextItem*>(item) : nullptr;
}
} // namespace

// The view may be null: zoom() then reports 1.0, the scene rect comes from the item's own scene,
// and the fast mode signals are not connected.
EditorObjectControlItem::EditorObjectControlItem(GraphicsView* view, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_view(view)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
    m_group = new QGraphicsItemGroup(this);
    m_group->setPos(0, 0);
    // The group only stacks the objects; each object takes its own events.
    m_group->setHandlesChildEvents(false);
    // Created after the group, so at equal z values the band stacks above the objects.
    m_band = new EditorObjectRubberBand(this);
    connect(m_band, &EditorObjectRubberBand::stateChanged, this, &EditorObjectControlItem::stateChanged);
    connect(m_band, &EditorObjectRubberBand::anchorChanged, this, &EditorObjectControlItem::anchorChanged);
    connect(m_band, &EditorObjectRubberBand::angleChanged, this, &EditorObjectControlItem::angleChanged);
    connect(m_band, &EditorObjectRubberBand::selectionChanged, this, &EditorObjectControlItem::selectionChanged);
    connect(m_band, &EditorObjectRubberBand::contextMenuRequested, this,
            &EditorObjectControlItem::contextMenuRequested);
    connect(m_band, &EditorObjectRubberBand::objectContextMenuRequested, this,
            &EditorObjectControlItem::objectContextMenuRequested);
    if (view) {
        connect(m_band, &EditorObjectRubberBand::requestEnterFastMode, view, &GraphicsView::enterFastMode);
        connect(m_band, &EditorObjectRubberBand::requestLeaveFastMode, view, &GraphicsView::leaveFastMode);
    }
}

EditorObjectControlItem::~EditorObjectControlItem()
{
    // Objects may signal while they go; none of it must reach this half-destroyed layer.
    for (EditorObjectItem* item : qAsConst(m_allItems))
        disconnect(item, nullptr, this, nullptr);
    // Attached objects are children of m_group and go with it below. Detached ones have no parent,
    // so they have to be deleted one by one.
    for (EditorObjectItem* item : qAsConst(m_allItems)) {
        if (item->parentItem() != m_group)
            delete item;
    }
    m_allItems.clear();
    delete m_group;
    m_group = nullptr;
    // An object still being drawn is a child of the group but not yet in m_allItems, so it has
    // just gone with the group and the pointer is simply cleared.
    m_drawItem = nullptr;
    qDeleteAll(m_states);
    m_states.clear();
}

// ---- setup and queries ----

void EditorObjectControlItem::setImageRect(const QRectF& rect)
{
    m_imageRect = rect;
    // Detached objects get the new rect too, so that one brought back by restoreState() is
    // anchored to the present image.
    for (EditorObjectItem* item : qAsConst(m_allItems))
        item->setAnchorRefRect(rect);
    m_band->revalidateSelection();
}

void EditorObjectControlItem::setTagValues(const NameTemplateTagMap& values)
{
    // Passing the same shared map again costs nothing, as the text objects already have it.
    if (m_tagValues.isSharedWith(values))
        return;
    m_tagValues = values;
    // Hidden objects are included. Text objects that arrive later get the stored map in
    // attachObject() or duplicateObject().
    const QList<EditorObjectItem*> items = objectItems(false);
    for (EditorObjectItem* item : items) {
        if (EditorObjectTextItem* text = asText(item))
            text->setTagValues(m_tagValues);
    }
}

// The template stays outside the layer: a mouse press clones it, and this class does not delete
// it. It has to stay alive for as long as it is set here.
void EditorObjectControlItem::setInsertTemplate(const QString& type, EditorObjectItem* templateItem)
{
    m_insertType = type;
    m_insertTemplate = templateItem;
}

void EditorObjectControlItem::setEventHandler(EditorObjectEventHandler* handler)
{
    m_band->setEventHandler(handler);
}

qreal EditorObjectControlItem::zoom() const
{
    return m_view ? m_view->zoom() : 1.0;
}

bool EditorObjectControlItem::hasObjects() const
{
    // Hidden objects count as well, here and in attachedCount(); detached ones do not.
    return !m_group->childItems().isEmpty();
}

// Returns the objects from bottom to top. The cast relies on the rule that nothing but
// EditorObjectItem objects is ever put into m_group.
QList<EditorObjectItem*> EditorObjectControlItem::objectItems(bool visibleOnly) const
{
    QList<EditorObjectItem*> list;
    const QList<QGraphicsItem*> children = m_group->childItems();
    for (QGraphicsItem* child : children) {
        if (visibleOnly && !child->isVisible())
            continue;
        list.append(static_cast<EditorObjectItem*>(child));
    }
    return list;
}

// Indexes count visible objects from the bottom, as selectedIndices() reports them: with A, a
// hidden B and C, index 1 means C. An empty list stands for all visible objects, and indexes out
// of range are dropped.
QList<EditorObjectItem*> EditorObjectControlItem::objectsAt(const QList<int>& indexes) const
{
    const QList<EditorObjectItem*> visible = objectItems(true);
    if (indexes.isEmpty())
        return visible;
    QList<EditorObjectItem*> list;
    for (int index : indexes) {
        if (index >= 0 && index < visible.size())
            list.append(visible.at(index));
    }
    return list;
}

QList<EditorObjectItem*> EditorObjectControlItem::itemsInRect(const QRectF& sceneRect, bool visibleOnly) const
{
    QList<EditorObjectItem*> list;
    const QList<EditorObjectItem*> items = objectItems(visibleOnly);
    for (EditorObjectItem* item : items) {
        // A flat object, such as a level line, would have an empty area and intersect nothing, so
        // a missing width or height is widened to 1.
        QRectF r = item->rect().normalized();
        if (r.width() <= 0)
            r.setWidth(1);
        if (r.height() <= 0)
            r.setHeight(1);
        QPainterPath area;
        // The search rect is mapped into the object's own coordinates, so a rotated object is
        // tested by its true outline and not by its larger upright bounds.
        area.addPolygon(item->mapFromScene(sceneRect));
        QPainterPath box;
        box.addRect(r);
        if (!area.intersected(box).isEmpty())
            list.append(item);
    }
    return list;
}

EditorObjectItem* EditorObjectControlItem::topObject(bool visibleOnly) const
{
    const QList<EditorObjectItem*> items = objectItems(visibleOnly);
    return items.isEmpty() ? nullptr : items.last();
}

EditorObjectItem* EditorObjectControlItem::bottomObject(bool visibleOnly) const
{
    const QList<EditorObjectItem*> items = objectItems(visibleOnly);
    return items.isEmpty() ? nullptr : items.first();
}

int EditorObjectControlItem::attachedCount() const
{
    return m_group->childItems().size();
}

// Without a view or a scene the result is a null rect, which attachObject() takes as a sign to
// skip its placement check.
QRectF EditorObjectControlItem::viewSceneRect() const
{
    if (m_view)
        return m_view->sceneRect();
    return scene() ? scene()->sceneRect() : QRectF();
}

void EditorObjectControlItem::emitCountAndLayer()
{
    emit countChanged(attachedCount());
    emit layerChanged();
}

// ---- modes and input ----

void EditorObjectControlItem::activate()
{
    m_band->updateZoom();
    setTouchMode(1);
    // setTouchMode() returns early when the mode is already 1, so the band is enabled here as
    // well.
    m_band->setEnabled(true);
}

void EditorObjectControlItem::deactivate()
{
    // Pending changes are committed while the objects they belong to are still selected.
    m_band->commitIfChanged();
    m_band->setSelection({});
    setTouchMode(1);
    // Has to come last, because setTouchMode(1) enables the band when it leaves another mode.
    m_band->setEnabled(false);
}

// Mode 1 hands events to the band for selecting and moving; in other modes mouseEvent() draws a
// new object.
void EditorObjectControlItem::setTouchMode(int mode)
{
    if (mode == m_touchMode)
        return;
    m_touchMode = mode;
    m_band->setEnabled(mode == 1);
    emit touchModeChanged(mode);
}

void EditorObjectControlItem::setSelectionEnabled(bool enabled)
{
    m_band->setEnabled(enabled);
}

// The argument is ignored; the band is just told that the zoom has changed.
void EditorObjectControlItem::setZoom(qreal)
{
    m_band->updateZoom();
}

void EditorObjectControlItem::setFastMode(bool isFastMode)
{
    // Detached objects are switched along, so that one brought back later is not stuck in the old
    // mode. Leaving fast mode also asks for a repaint.
    for (EditorObjectItem* item : qAsConst(m_allItems)) {
        item->setFastMode(isFastMode);
        if (!isFastMode)
            item->update();
    }
}

bool EditorObjectControlItem::keyEvent(QKeyEvent* event)
{
    if (m_touchMode == 1)
        return m_band->handleKeyEvent(event);
    // While drawing, keys serve just to follow Alt, which turns both guides off as long as it is
    // held. Returning false leaves the event to the caller.
    const bool guides = !(event->modifiers() & Qt::AltModifier);
    m_band->sizeGuideItem()->setEnabled(guides);
    m_band->alignGuideItem()->setEnabled(guides);
    return false;
}

// Outside mode 1 a press starts an empty rect, moves stretch it, and the release adds or discards
// the object and goes back to mode 1. The result tells whether the event was used.
bool EditorObjectControlItem::mouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_touchMode == 1)
        return m_band->handleMouseEvent(event);
    EditorObjectSizeGuideItem* sizeGuide = m_band->sizeGuideItem();
    EditorObjectAlignGuideItem* alignGuide = m_band->alignGuideItem();
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        const QPointF press = event->scenePos();
        m_drawRect = QRectF(press, QSizeF(0, 0));
        m_drawItem = nullptr;
        m_drawShift = false;
        // Just the insert type "shape" creates an object here; for others the drag merely tracks
        // m_drawRect.
        if (m_insertTemplate && m_insertType == QLatin1String("shape")) {
            m_drawItem = m_insertTemplate->clone();
            m_drawItem->setRefSize(m_imageRect.size());
            m_drawItem->setParentItem(m_group);
            // The press point becomes the object's local origin, which is why the move branch
            // builds its rect from (0, 0).
            m_drawItem->setPos(press);
            m_drawItem->setRect(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop);
            m_drawItem->setFastMode(true);
        }
        if (m_drawItem) {
            const bool enabled = !(event->modifiers() & Qt::AltModifier);
            sizeGuide->setItem(m_drawItem, enabled);
            alignGuide->setItem(m_drawItem, enabled);
        }
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() == Qt::NoButton)
            return false;
        m_drawShift = event->modifiers() & Qt::ShiftModifier;
        QPointF p = event->scenePos();
        const QPointF corner = m_drawRect.bottomRight();
        // qFuzzyCompare() is unreliable near zero, hence the added 1.0. A move that leaves the
        // corner in place is not handled further.
        if (qFuzzyCompare(p.x() + 1.0, corner.x() + 1.0) && qFuzzyCompare(p.y() + 1.0, corner.y() + 1.0))
            return false;
        // Shift is applied before the corner is stored, so both the centred rect and the guides
        // start from the constrained point.
        if (m_drawShift)
            p = EditorObjectRubberBand::constrainPoint(p, m_drawRect.left(), m_drawRect.top(),
                                                       m_drawItem && m_drawItem->isLine(), 1.0);
        m_drawRect.setBottomRight(p);
        const bool centred = event->modifiers() & Qt::ControlModifier;
        // Ctrl makes the press point the centre. Pressed at (100, 100) with the pointer at (130,
        // 120), the corner becomes (40, 60), so the size is -60 x -40. Centred on the local
        // origin, the rect then runs from (30, 20) to (-30, -20).
        if (centred)
            m_drawRect.setBottomRight(m_drawRect.topLeft() - 2.0 * (p - m_drawRect.topLeft()));
        if (m_drawItem) {
            QRectF r(0, 0, m_drawRect.width(), m_drawRect.height());
            if (centred)
                r.moveCenter(QPointF(0, 0));
            // The right and bottom edges are named as the moving ones. Alignment snapping is tried
            // when the square snap did not apply, so the two do not pull at the same rect.
            const int moving = Qt::AlignRight | Qt::AlignBottom;
            if (!sizeGuide->snapSquare(r, moving))
                alignGuide->snapResize(r, moving, pos());
            m_drawItem->setRect(r, Qt::AlignLeft | Qt::AlignTop);
            sizeGuide->followItem();
            alignGuide->updateGuides(1, QPointF(0, 0));
        }
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        if (EditorObjectItem* item = m_drawItem) {
            // From here the object is either handed to addObject() or deleted, so the member lets
            // go of it first.
            m_drawItem = nullptr;
            item->setFastMode(false);
            sizeGuide->clear();
            alignGuide->reset();
            if (item->isValidSize()) {
                addObject(item);
            } else {
                // A plain click or a tiny drag leaves no valid size. The object never entered
                // m_allItems, so it is taken out of group and scene and deleted without any signal
                // from the layer.
                item->setParentItem(nullptr);
                if (item->scene())
                    item->scene()->removeItem(item);
                delete item;
            }
        }
        m_drawRect = QRectF();
        m_drawShift = false;
        // Drawing lasts for one object: each release ends the mode, whether or not anything was
        // added.
        setTouchMode(1);
        return true;
    }
    default:
        return false;
    }
}

// ---- objects ----

EditorObjectItem* EditorObjectControlItem::createObject(const QVariant& value, int* typeOut) const
{
    // Builds an object from a saved map without attaching it. Smart, filter and glass objects need
    // m_imageHolder and come out null without it, yet typeOut still gets their type; an unknown
    // name gives null and type 0.
    const QVariantMap map = value.toMap();
    const QString name = map.value(QStringLiteral("objectType")).toString();
    EditorObjectItem* item = nullptr;
    int type = 0;
    if (name == QLatin1String("text")) {
        item = new EditorObjectTextItem;
        type = EditorObjectTextItem::Type;
    } else if (name == QLatin1String("image")) {
        item = new EditorObjectImageItem;
        type = EditorObjectImageItem::Type;
    } else if (name == QLatin1String("shape")) {
        item = new EditorObjectShapeItem(map.value(QStringLiteral("shapeType")).toString());
        type = EditorObjectShapeItem::Type;
    } else if (name == QLatin1String("smart")) {
        type = EditorObjectSmartItem::Type;
        if (m_imageHolder)
            item = new EditorObjectSmartItem;
    } else if (name == QLatin1String("filter")) {
        type = EditorObjectFilterItem::Type;
        if (m_imageHolder)
            item = new EditorObjectFilterItem(m_imageHolder);
    } else if (name == QLatin1String("glass")) {
        type = EditorObjectGlassItem::Type;
        if (m_imageHolder)
            item = new EditorObjectGlassItem(m_imageHolder);
    }
    // The mode argument 2 is the one objectToVariant() saves with, while history records use 0 on
    // both sides.
    if (item)
        item->loadBaseProperties(map, 2);
    if (typeOut)
        *typeOut = type;
    return item;
}

void EditorObjectControlItem::connectObject(EditorObjectItem* item)
{
    connect(item, &EditorObjectItem::rectChanged, m_band, &EditorObjectRubberBand::updateRect);
    connect(item, &EditorObjectItem::stateChanged, this, &EditorObjectControlItem::onStateChanged);
    connect(item, &EditorObjectItem::anchorChanged, this, &EditorObjectControlItem::onAnchorChanged);
    connect(item, &EditorObjectItem::distortionChanged, this, &EditorObjectControlItem::onDistortionChanged);
    connect(item, &EditorObjectItem::titleTextChanged, this, &EditorObjectControlItem::onTitleTextChanged);
    connect(item, &EditorObjectItem::titleImageChanged, this, &EditorObjectControlItem::onTitleImageChanged);
    connect(item, &EditorObjectItem::readingChanged, this, &EditorObjectControlItem::onObjectReadingChanged,
            Qt::UniqueConnection);
    // By the time destroyed() arrives, the derived parts of the object are gone, which is why
    // m_reading stores plain QObject pointers.
    connect(item, &QObject::destroyed, this, &EditorObjectControlItem::onReadingObjectDestroyed,
            Qt::UniqueConnection);
    // An object may have started reading before it was connected, and that signal is not repeated.
    if (item->isReading())
        setObjectReading(item, true);
    if (m_view) {
        connect(item, &EditorObjectItem::requestEnterFastMode, m_view, &GraphicsView::enterFastMode);
        connect(item, &EditorObjectItem::requestLeaveFastMode, m_view, &GraphicsView::leaveFastMode);
    }
}

void EditorObjectControlItem::enterLayer(EditorObjectItem* item)
{
    // An object that is added again stays listed once, which matters because m_allItems is used
    // for deleting.
    if (!m_allItems.contains(item))
        m_allItems.append(item);
    // Written before the next saveState(), so an object that enters at index 3 first appears in
    // the fourth record.
    item->setProperty(StateIndexProperty, m_stateIndex);
    connectObject(item);
}

void EditorObjectControlItem::attachObject(EditorObjectItem* item)
{
    if (EditorObjectTextItem* text = asText(item))
        text->setTagValues(m_tagValues);
    // Appending makes it the top of the stack; an item already in the group is moved up.
    if (item->parentItem() == m_group)
        item->setParentItem(nullptr);
    item->setParentItem(m_group);
    item->centerOrigin();
    item->setAnchorRefRect(m_imageRect);
    const QRectF sceneRect = viewSceneRect();
    // An object lying wholly outside the scene could not be reached, so applyAnchor() is called to
    // place it. This needs the parent, origin and reference rect set above, and is skipped while
    // either rect is empty.
    if (!m_imageRect.isEmpty() && !sceneRect.isEmpty()) {
        const QRectF bounds = item->mapToScene(item->rect()).boundingRect();
        if (!bounds.intersects(sceneRect))
            item->applyAnchor(QPointF(0, 0));
    }
    // The flag separates added objects (false) from copies made by duplicateObject() (true).
    emit itemAdded(item, false);
    enterLayer(item);
}

void EditorObjectControlItem::addObject(EditorObjectItem* item)
{
    if (!item)
        return;
    // Closes any pending edit first, so that it does not merge with the step that adds the object.
    m_band->commitIfChanged();
    attachObject(item);
    m_band->selectItem(item, true);
    emit stateChanged();
    emitCountAndLayer();
}

void EditorObjectControlItem::loadObjectList(const QVariant& list, qreal sx, qreal sy)
{
    // The smaller factor is used for both directions, which keeps proportions: sx = 2 and sy = 0.5
    // scale by 0.5.
    const qreal f = qMin(sx, sy);
    const QVariantList values = list.toList();
    for (const QVariant& value : values) {
        EditorObjectItem* item = createObject(value);
        // Entries that cannot be built are skipped and the rest still load, in list order from
        // bottom to top. As each goes through addObject(), the last one ends up selected.
        if (!item)
            continue;
        if (f != 1.0)
            item->scaleBy(f);
        addObject(item);
    }
}

QVariant EditorObjectControlItem::saveObjectList() const
{
    QVariantList list;
    // Hidden objects are saved too, from bottom to top, which is the order loadObjectList() stacks
    // them in again.
    const QList<EditorObjectItem*> items = objectItems(false);
    for (EditorObjectItem* item : items)
        list.append(objectToVariant(item));
    return list;
}

// These names have to match the ones createObject() compares with, or a saved object could not be
// built again.
QString EditorObjectControlItem::objectTypeName(int itemType)
{
    switch (itemType) {
    case EditorObjectShapeItem::Type:
        return QStringLiteral("shape");
    case EditorObjectTextItem::Type:
        return QStringLiteral("text");
    case EditorObjectImageItem::Type:
        return QStringLiteral("image");
    case EditorObjectGlassItem::Type:
        return QStringLiteral("glass");
    case EditorObjectFilterItem::Type:
        return QStringLiteral("filter");
    case EditorObjectSmartItem::Type:
        return QStringLiteral("smart");
    default:
        return QString();
    }
}

QVariant EditorObjectControlItem::objectToVariant(EditorObjectItem* item)
{
    // An object of unknown type is saved without "objectType", and createObject() skips such a
    // map.
    if (!item)
        return QVariant();
    QVariantMap map = item->saveBaseProperties(2);
    const QString name = objectTypeName(item->type());
    if (!name.isEmpty())
        map.insert(QStringLiteral("objectType"), name);
    return map;
}

// Leaves the selection and the change signals to the callers, so that copying several objects is
// reported once. Gives null when the object cannot be cloned.
EditorObjectItem* EditorObjectControlItem::duplicateObject(EditorObjectItem* item)
{
    EditorObjectItem* copy = item->clone();
    if (!copy)
        return nullptr;
    if (EditorObjectTextItem* text = asText(copy))
        text->setTagValues(m_tagValues);
    copy->setParentItem(m_group);
    copy->setAnchorRefRect(m_imageRect);
    // Ten screen pixels right and down at any zoom.
    const qreal z = zoom() > 0 ? zoom() : 1.0;
    // At zoom 2 this is 5 scene units, which again makes 10 pixels on screen. The anchor offset is
    // refreshed afterwards because the copy no longer sits where its source does.
    copy->setPos(item->pos() + QPointF(10.0 / z, 10.0 / z));
    copy->updateAnchorOffset();
    emit itemAdded(copy, true);
    enterLayer(copy);
    return copy;
}

bool EditorObjectControlItem::duplicateAndSelect(EditorObjectItem* item)
{
    // Size limits are tested before anything is copied, so a refusal leaves the layer unchanged.
    if (!item || !picturesFitOrSay(objectPictures({item})))
        return false;
    EditorObjectItem* copy = duplicateObject(item);
    m_band->selectItem(copy, true);
    emit stateChanged();
    emitCountAndLayer();
    return copy != nullptr;
}

bool EditorObjectControlItem::duplicateObjects(const QList<EditorObjectItem*>& items)
{
    // The pictures of all the sources are weighed together: either the whole set fits or nothing
    // is copied.
    if (items.isEmpty() || !picturesFitOrSay(objectPictures(items)))
        return false;
    QList<EditorObjectItem*> copies;
    for (EditorObjectItem* item : items) {
        // Null entries and objects that cannot be cloned are left out; the others are still copied
        // and selected.
        if (EditorObjectItem* copy = item ? duplicateObject(item) : nullptr)
            copies.append(copy);
    }
    m_band->setSelection(copies);
    emit stateChanged();
    emitCountAndLayer();
    return !copies.isEmpty();
}

// Collects one picture per image object, so the same picture used by two objects counts twice.
QList<QImage> EditorObjectControlItem::objectPictures(const QList<EditorObjectItem*>& items)
{
    QList<QImage> pictures;
    for (EditorObjectItem* item : items) {
        if (item && item->type() == int(EditorObjectImageItem::Type)) {
            const QImage picture = static_cast<EditorObjectImageItem*>(item)->image();
            if (!picture.isNull())
                pictures.append(picture);
        }
    }
    return pictures;
}

// Returns an empty string when the pictures fit, else the message to show. Each new picture is
// first held against the limit for one picture, then the sum of new and present ones against the
// limit for the project.
QString EditorObjectControlItem::objectPicturesRefusal(const QList<QImage>& added) const
{
    // The pictures of image objects are saved at their own sizes and depths: past what a project
    // holds of them, the project would not open again.
    const auto megabytes = [](qint64 bytes) { return QLocale().toString(double(bytes) / 1e6, 'f', 1); };
    qint64 adding = 0;
    for (const QImage& picture : added) {
        const qint64 bytes = ProjectLimits::storedPictureBytes(picture);
        if (bytes > ProjectLimits::MaxPictureBytes)
            return QCoreApplication::translate("EditorObjectControlItem", "object/picturefull")
                .arg(megabytes(bytes), megabytes(ProjectLimits::MaxPictureBytes));
        adding += bytes;
    }
    qint64 held = 0;
    // Hidden objects count because saveObjectList() writes them; detached ones are not saved and
    // are left out.
    for (const QImage& picture : objectPictures(objectItems(false)))
        held += ProjectLimits::storedPictureBytes(picture);
    // A total exactly at the limit still passes.
    if (held + adding <= ProjectLimits::MaxObjectBytes)
        return QString();
    return QCoreApplication::translate("EditorObjectControlItem", "object/pixelsfull")
        .arg(megabytes(adding), megabytes(held), megabytes(ProjectLimits::MaxObjectBytes));
}

bool EditorObjectControlItem::picturesFitOrSay(const QList<QImage>& added) const
{
    const QString refusal = objectPicturesRefusal(added);
    if (refusal.isEmpty())
        return true;
    RefusalNotice::show(m_view, refusal);
    return false;
}

void EditorObjectControlItem::detachObject(EditorObjectItem* item)
{
    // Clearing the parent leaves the item in its scene as a top-level item, so it has to be
    // removed from there as well. It is not deleted: m_allItems keeps it for restoreState().
    item->setParentItem(nullptr);
    if (item->scene())
        item->scene()->removeItem(item);
    item->hide();
}

void EditorObjectControlItem::removeObject(EditorObjectItem* item)
{
    // Objects of another parent and those already detached are ignored, so a second call emits
    // nothing.
    if (!item || item->parentItem() != m_group)
        return;
    detachObject(item);
    emit itemDeleted(item);
    // Called after the object has left the group, so that the band checks its selection against
    // the new contents.
    m_band->revalidateSelection();
    emit stateChanged();
    emitCountAndLayer();
}

void EditorObjectControlItem::removeItems(const QList<EditorObjectItem*>& items)
{
    bool any = false;
    for (EditorObjectItem* item : items) {
        if (!item || item->parentItem() != m_group)
            continue;
        detachObject(item);
        emit itemDeleted(item);
        any = true;
    }
    // itemDeleted is sent per object, but the state, count and layer signals once for the whole
    // batch, and not at all if nothing was removed.
    if (!any)
        return;
    m_band->revalidateSelection();
    emit stateChanged();
    emitCountAndLayer();
}

void EditorObjectControlItem::removeSelectedObjects(bool notify)
{
    detachObjects(m_band->selectedItems(), notify);
}

void EditorObjectControlItem::detachAllObjects(bool notify)
{
    detachObjects(objectItems(false), notify);
}

// The list is taken by value and so stays intact while group and selection change. Without notify,
// just layerChanged is sent.
void EditorObjectControlItem::detachObjects(const QList<EditorObjectItem*> items, bool notify)
{
    for (EditorObjectItem* item : items) {
        detachObject(item);
        if (notify)
            emit itemDeleted(item);
    }
    m_band->setSelection({});
    if (notify) {
        emit stateChanged();
        emit countChanged(attachedCount());
    }
    emit layerChanged();
}

// Unlike detachAllObjects(), this deletes the objects and clears the history, so nothing can be
// restored afterwards.
void EditorObjectControlItem::removeAllObjects()
{
    m_band->setSelection({});
    // The member is emptied before the deletions, so code that runs during them does not meet
    // dying objects in it.
    const QList<EditorObjectItem*> items = m_allItems;
    m_allItems.clear();
    for (EditorObjectItem* item : items) {
        disconnect(item, nullptr, this, nullptr);
        // After the disconnect, destroyed() no longer reaches this layer, so the reading set has
        // to be cleared by hand.
        setObjectReading(item, false);
        delete item;
    }
    qDeleteAll(m_states);
    m_states.clear();
    m_stateIndex = 0;
    if (auto* graphicsScene = m_view ? qobject_cast<GraphicsScene*>(m_view->scene()) : nullptr)
        graphicsScene->releaseOffScreenBuffer();
    emit layerChanged();
}

void EditorObjectControlItem::setObjectVisible(EditorObjectItem* item, bool visible)
{
    // Asking for the present visibility changes nothing and so makes no history step.
    if (!item || item->isVisible() == visible)
        return;
    item->setVisible(visible);
    m_band->revalidateSelection();
    emit stateChanged();
    emit layerChanged();
}

// ---- selection and arrangement ----

void EditorObjectControlItem::selectItem(EditorObjectItem* item, bool exclusive)
{
    m_band->selectItem(item, exclusive);
}

bool EditorObjectControlItem::selectAt(const QPointF& scenePos, bool exclusive)
{
    return m_band->selectItemAt(scenePos, exclusive);
}

QList<EditorObjectItem*> EditorObjectControlItem::selectedItems() const
{
    return m_band->selectedItems();
}

// Reports positions among the visible objects, in stacking order and not in the order of
// selection.
QList<int> EditorObjectControlItem::selectedIndices() const
{
    QList<int> indices;
    const QList<EditorObjectItem*> visible = objectItems(true);
    const QList<EditorObjectItem*> selection = m_band->selectedItems();
    for (int i = 0; i < visible.size(); ++i) {
        if (selection.contains(visible.at(i)))
            indices.append(i);
    }
    return indices;
}

void EditorObjectControlItem::deselectObject(EditorObjectItem* item)
{
    m_band->deselectItem(item);
}

void EditorObjectControlItem::clearSelection()
{
    m_band->setSelection({});
    // Clearing the selection also ends a drawing mode and gives the input back to the band.
    if (m_touchMode != 1) {
        m_touchMode = 1;
        m_band->setEnabled(true);
        emit touchModeChanged(1);
    }
}

void EditorObjectControlItem::refreshSelection()
{
    m_band->revalidateSelection();
}

void EditorObjectControlItem::commitChange()
{
    m_band->commitIfChanged();
}

// New children go to the end, so all objects are taken out before any is put back. The list has to
// hold every child of the group: one left out would stay in place and end up at the bottom.
void EditorObjectControlItem::restack(const QList<EditorObjectItem*>& order)
{
    for (EditorObjectItem* item : order)
        item->setParentItem(nullptr);
    for (EditorObjectItem* item : order)
        item->setParentItem(m_group);
}

// A step of -1 or 1 moves past the next visible object, a larger one to the last visible object
// that way. With A, a hidden B, C and D, moving C by -1 finds A and gives C, A, B, D.
void EditorObjectControlItem::moveSelectionLayer(int step)
{
    QList<EditorObjectItem*> list = objectItems(false);
    const QList<EditorObjectItem*> selection = m_band->selectedItems();
    const int n = list.size();
    const int m = selection.size();
    if (n == 0 || m == 0 || step == 0)
        return;
    int r = -1;
    int t = -1;
    if (step < 0) {
        r = list.indexOf(selection.first());
        for (int i = r - 1; i >= 0; --i) {
            if (list.at(i)->isVisible()) {
                t = i;
                if (step == -1)
                    break;
            }
        }
    } else {
        r = list.indexOf(selection.last());
        for (int i = r + 1; i < n; ++i) {
            if (list.at(i)->isVisible()) {
                t = i;
                if (step == 1)
                    break;
            }
        }
    }
    // With no visible object in that direction there is nothing to pass, so no signal is sent.
    if (r < 0 || t < 0)
        return;
    if (m == 1) {
        list.move(r, t);
    } else {
        // All selected objects shift by the same distance, and on the way up the last goes first.
        // With A and B selected in A, B, C, D, d is 1: B moves to give A, C, B, D, then A to give
        // C, A, B, D. In forward order A and B would just swap twice.
        const int d = t - r;
        QList<EditorObjectItem*> order = selection;
        if (step > 0)
            std::reverse(order.begin(), order.end());
        for (EditorObjectItem* item : qAsConst(order)) {
            const int i = list.indexOf(item);
            // An object whose shift would leave the list stays where it is.
            if (i >= 0 && i + d >= 0 && i + d < n)
                list.move(i, i + d);
        }
    }
    restack(list);
    emit stateChanged();
    emit layerChanged();
}

void EditorObjectControlItem::moveObjectToLayer(EditorObjectItem* item, int index)
{
    QList<EditorObjectItem*> list = objectItems(false);
    const int i = list.indexOf(item);
    if (i < 0)
        return;
    // Indexes count hidden objects here and are clamped: with three objects, 9 means 2. A target
    // equal to the present place sends no signal.
    const int target = qBound(0, index, list.size() - 1);
    if (target == i)
        return;
    list.move(i, target);
    restack(list);
    emit stateChanged();
    emit layerChanged();
}

void EditorObjectControlItem::moveObjectBy(EditorObjectItem* item, int delta)
{
    const int i = objectItems(false).indexOf(item);
    if (i < 0)
        return;
    moveObjectToLayer(item, i + delta);
}

void EditorObjectControlItem::alignSelection(int flag)
{
    const QList<EditorObjectItem*> selection = m_band->selectedItems();
    // A single object has nothing to align with, and the switch accepts one flag at a time, so
    // combined flags do nothing.
    if (selection.size() < 2)
        return;
    switch (flag) {
    case Qt::AlignLeft:
    case Qt::AlignRight:
    case Qt::AlignHCenter:
    case Qt::AlignTop:
    case Qt::AlignBottom:
    case Qt::AlignVCenter:
        break;
    default:
        return;
    }
    // All bounds are measured before anything moves, so each offset refers to the same union.
    QList<QRectF> bounds;
    QRectF u;
    for (EditorObjectItem* item : selection) {
        const QRectF b = item->sceneBoundsOf(item->rect());
        bounds.append(b);
        u = u.isNull() ? b : u.united(b);
    }
    for (int i = 0; i < selection.size(); ++i) {
        const QRectF& b = bounds.at(i);
        QPointF d;
        switch (flag) {
        case Qt::AlignLeft:
            // With left edges at 10 and 40 the union starts at 10: the first object stays and the
            // second moves by -30.
            d = QPointF(u.left() - b.left(), 0);
            break;
        case Qt::AlignRight:
            d = QPointF(u.right() - b.right(), 0);
            break;
        case Qt::AlignHCenter:
            d = QPointF(u.center().x() - b.center().x(), 0);
            break;
        case Qt::AlignTop:
            d = QPointF(0, u.top() - b.top());
            break;
        case Qt::AlignBottom:
            d = QPointF(0, u.bottom() - b.bottom());
            break;
        default:
            d = QPointF(0, u.center().y() - b.center().y());
            break;
        }
        selection.at(i)->moveBy(d.x(), d.y());
    }
    m_band->revalidateSelection();
    m_band->notifyStateChange();
}

// This and the next three methods are carried out by the band, because it holds the selection.
void EditorObjectControlItem::flipSelection(bool horizontal)
{
    m_band->flipSelected(horizontal);
}

void EditorObjectControlItem::rotateSelection(qreal degrees)
{
    m_band->rotateSelectedBy(degrees);
}

void EditorObjectControlItem::setSelectionAngle(qreal angle)
{
    m_band->setSelectedAngle(angle);
}

void EditorObjectControlItem::resetSelectionTransform()
{
    m_band->resetSelectedTransform();
}

void EditorObjectControlItem::scaleObjects(qreal factor, bool notify)
{
    // Scales visible objects just by the factor; the band is then refreshed because their outlines
    // have changed.
    const QList<EditorObjectItem*> items = objectItems(true);
    for (EditorObjectItem* item : items)
        item->scaleBy(factor);
    m_band->revalidateSelection();
    if (notify)
        emit stateChanged();
}

void EditorObjectControlItem::translateObjects(const QPointF& offset)
{
    // Hidden objects move along. No signal is sent and the band is not refreshed here;
    // refreshSelection() does that.
    const QList<EditorObjectItem*> items = objectItems(false);
    for (EditorObjectItem* item : items)
        item->setPos(item->pos() + offset);
}

// ---- history ----

int EditorObjectControlItem::saveState()
{
    auto* state = new ObjectLayerState;
    // Objects and property maps are stored in parallel lists from bottom to top, so the order of
    // the list also records the stacking.
    state->items = objectItems(false);
    for (EditorObjectItem* item : qAsConst(state->items))
        state->properties.append(item->saveBaseProperties(0));
    state->selection = m_band->selectedItems();
    // A new record replaces whatever could have been redone: with 5 records and index 3, records 4
    // and 5 go and the new one becomes the fourth.
    while (m_stateIndex < m_states.size())
        delete m_states.takeLast();
    // Detached objects that entered after the current state are only in the dropped records.
    for (int i = m_allItems.size() - 1; i >= 0; --i) {
        EditorObjectItem* item = m_allItems.at(i);
        // After going back to index 3, a detached object stamped 3 was known to the dropped
        // records alone and is deleted. One stamped 2 may be listed in record 3 and is kept. The
        // loop runs backwards so that removeAt() does not shift entries still to come.
        if (item->parentItem() == nullptr && item->property(StateIndexProperty).toInt() >= m_stateIndex) {
            m_allItems.removeAt(i);
            disconnect(item, nullptr, this, nullptr);
            setObjectReading(item, false);
            delete item;
        }
    }
    m_states.append(state);
    // The index equals the number of records up to the present one, and 0 stands for the layer
    // before the first record. The value returned is what restoreState() takes.
    m_stateIndex = m_states.size();
    m_band->stopStateTimer();
    return m_stateIndex;
}

void EditorObjectControlItem::restoreState(int index)
{
    // Asking for the present index does not load the record again, so the objects keep their
    // current properties.
    if (index == m_stateIndex) {
        m_band->revalidateSelection();
        return;
    }
    // Clamped to the existing records: a negative index gives the empty layer and one that is too
    // large gives the newest record.
    m_stateIndex = qBound(0, index, int(m_states.size()));
    static const ObjectLayerState empty;
    const ObjectLayerState& state = m_stateIndex > 0 ? *m_states.at(m_stateIndex - 1) : empty;
    // Every object is detached first, then the recorded ones are put back in order, which also
    // restores the stacking. Index 0 puts none back.
    for (EditorObjectItem* item : qAsConst(m_allItems))
        detachObject(item);
    // Objects refitting themselves to the restored maps make no history step of their own.
    m_restoring = true;
    for (int k = 0; k < state.items.size(); ++k) {
        EditorObjectItem* item = state.items.at(k);
        item->setParentItem(m_group);
        item->loadBaseProperties(state.properties.value(k), 0);
    }
    m_restoring = false;
    // Selected after the maps are loaded, so the band works with the restored geometry.
    m_band->setSelection(state.selection);
    m_band->stopStateTimer();
    // stateChanged is left out, because going to a saved state is not a new edit.
    emitCountAndLayer();
}

// ---- private slots ----

void EditorObjectControlItem::onStateChanged()
{
    if (m_restoring)
        return;
    // The band's selection is refreshed before the change is announced, so listeners find it up to
    // date.
    m_band->revalidateSelection();
    m_band->notifyStateChange();
}

void EditorObjectControlItem::onObjectReadingChanged(bool reading)
{
    // sender() is the object that reported, so this slot has to be reached by a signal.
    setObjectReading(sender(), reading);
}

void EditorObjectControlItem::onReadingObjectDestroyed(QObject* object)
{
    // The pointer serves just as a key to remove from the set and is not cast or read.
    setObjectReading(object, false);
}

// readingChanged fires when the set goes from empty to filled or back: if two objects start, the
// first sends true, and false follows when the last one ends. Removing an object that is not in
// the set has no effect.
void EditorObjectControlItem::setObjectReading(QObject* object, bool reading)
{
    if (!object)
        return;
    const bool was = !m_reading.isEmpty();
    if (reading)
        m_reading.insert(object);
    else
        m_reading.remove(object);
    if (was != !m_reading.isEmpty())
        emit readingChanged(!was);
}

void EditorObjectControlItem::onAnchorChanged()
{
    if (auto* item = qobject_cast<EditorObjectItem*>(sender()))
        m_band->processAnchorChanged(item);
}

void EditorObjectControlItem::onDistortionChanged()
{
    // Just redraws the band; no history step is announced from here.
    m_band->update();
}

void EditorObjectControlItem::onTitleTextChanged()
{
    // Passes the signal on with the object attached, so that listeners can follow the whole layer
    // without connecting to every object.
    if (auto* item = qobject_cast<EditorObjectItem*>(sender()))
        emit itemTitleTextChanged(item);
}

void EditorObjectControlItem::onTitleImageChanged()
{
    if (auto* item = qobject_cast<EditorObjectItem*>(sender()))
        emit itemTitleImageChanged(item);
}
