// Rendering of the object layer into images: clones of the objects in a scene of their own, so
// output never touches the canvas, the selection or the history.
#include "editor/objects/EditorObjectControlItem.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/objects/EditorObjectItem.h"
#include "image/DecodeLimits.h"

#include <QGraphicsItemGroup>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {
// Equals 2048 x 2048; objectsFitInside shrinks larger areas to this many pixels.
constexpr double FitTestPixels = 4194304.0;
// Alpha out of 255 still taken as nothing painted: 8 passes, 9 lies outside.
constexpr int FitAlphaLimit = 8;

QPainter::RenderHints renderHints()
{
    return QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
}

// A NaN size fails too, since comparisons with NaN are false. The limit on each side stops long,
// thin sizes that the area alone would let through: 4e9 x 0.001 has an area of only 4e6.
bool fitsDecodeLimit(const QSizeF& size)
{
    return size.width() * size.height() <= double(IMG::MaxDecodePixels) && size.width() < 1e9 &&
           size.height() < 1e9;
}

// Callers use the result unchecked, which holds because buildRenderScene adds the tagged group
// ahead of its returns. The tag matters as well as the type: a base item may itself be a group, as
// in objectsFitInside.
QGraphicsItemGroup* renderGroupOf(QGraphicsScene* scene)
{
    // The render group is the last top-level item added.
    const QList<QGraphicsItem*> items = scene->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        if (item->type() == QGraphicsItemGroup::Type && item->data(0).toString() == QLatin1String("renderGroup"))
            return static_cast<QGraphicsItemGroup*>(item);
    }
    return nullptr;
}
} // namespace

// The caller owns the scene, and the scene owns baseItem and the copies. A negative stateIndex
// takes the live objects, 0 gives an empty group, and n takes m_states.at(n - 1), capped at the
// last: with 3 states, 5 reads m_states.at(2).
QGraphicsScene* EditorObjectControlItem::buildRenderScene(int stateIndex, QGraphicsItem* baseItem, qreal sx,
                                                          qreal sy, const QList<int>& indexes) const
{
    auto* scene = new GraphicsScene;
    scene->setBackgroundBrush(Qt::NoBrush);
    scene->setSceneRect(viewSceneRect());
    if (baseItem)
        scene->addItem(baseItem);
    auto* group = new QGraphicsItemGroup;
    group->setData(0, QStringLiteral("renderGroup"));
    group->setPos(0, 0);
    scene->addItem(group);
    const bool scaled = sx != 1.0 || sy != 1.0;
    // Scales where a copy stands, not how large it is: with both factors 0.5, (200, 100) becomes
    // (100, 50). The group sits at the origin, so positions inside it are scene positions.
    const auto place = [&](EditorObjectItem* copy) {
        if (scaled)
            copy->setPos(copy->x() * sx, copy->y() * sy);
        copy->setParentItem(group);
    };
    if (stateIndex < 0) {
        const QList<EditorObjectItem*> items = objectsAt(indexes);
        for (EditorObjectItem* item : items) {
            EditorObjectItem* copy = item->clone();
            if (!copy)
                continue;
            place(copy);
            copy->waitUntilRendered();
            copy->show();
        }
        return scene;
    }
    const int number = qMin(stateIndex, int(m_states.size()));
    if (number <= 0)
        return scene;
    const ObjectLayerState* state = m_states.at(number - 1);
    for (int k = 0; k < state->items.size(); ++k) {
        // indexes count within this state's own list, and k also picks the properties; an empty
        // list takes every item.
        if (!indexes.isEmpty() && !indexes.contains(k))
            continue;
        EditorObjectItem* copy = state->items.at(k)->clone();
        if (!copy)
            continue;
        place(copy);
        copy->loadBaseProperties(state->properties.value(k), 0);
        if (scaled)
            copy->setPos(copy->x() * sx, copy->y() * sy);
        copy->waitUntilRendered();
    }
    return scene;
}

// baseItem is deleted with the scene, so the caller must not use it afterwards. With neither
// expand nor a base item the image is 1 x 1 pixel; a size above the decode limit gives a null
// image.
QImage EditorObjectControlItem::renderObjects(QImage* out, int stateIndex, QGraphicsItem* baseItem, bool expand,
                                              qreal sx, qreal sy, const QList<int>& indexes) const
{
    std::unique_ptr<QGraphicsScene> scene(buildRenderScene(stateIndex, baseItem, sx, sy, indexes));
    QRectF base = baseItem ? baseItem->sceneBoundingRect() : QRectF();
    QRectF r = base;
    if (expand) {
        const QRectF objects = renderGroupOf(scene.get())->childrenBoundingRect();
        if (!objects.isEmpty())
            r = r.isEmpty() ? objects : r.united(objects);
        // Objects far away must not make an image no reader could open again: the canvas then
        // stays as it is.
        if (!fitsDecodeLimit(r.size()))
            r = base;
    }
    if (r.width() < 1)
        r.setWidth(1);
    if (r.height() < 1)
        r.setHeight(1);
    // Whole scene units, so the canvas's pixels land on the image's pixels unresampled.
    if (fitsDecodeLimit(r.size()))
        r = QRectF(r.toAlignedRect());
    QImage image;
    // Tested again because aligning outward can enlarge the rectangle: x from 0.4 to 99.6 becomes
    // 0 to 100.
    if (fitsDecodeLimit(r.size())) {
        image = QImage(r.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            image.fill(0);
            QPainter painter(&image);
            painter.setRenderHints(renderHints());
            scene->render(&painter, QRectF(0, 0, image.width(), image.height()), r, Qt::IgnoreAspectRatio);
        }
    }
    scene.reset();
    if (out)
        *out = image;
    return image;
}

// Bounding rectangles can settle the question cheaply. If one sticks out, the objects are painted
// and only visible pixels outside rect count, so an empty margin does not fail the test.
bool EditorObjectControlItem::objectsFitInside(const QRectF& rect) const
{
    const QList<EditorObjectItem*> visible = objectItems(true);
    bool inside = true;
    for (EditorObjectItem* item : visible) {
        QPainterPath bounds;
        bounds.addRect(item->boundingRect());
        QPainterPath area;
        // Compared in the item's own coordinates, where its bounds are upright and rect may become
        // a turned polygon.
        area.addPolygon(item->mapFromScene(rect));
        area.closeSubpath();
        if (!bounds.subtracted(area).isEmpty()) {
            inside = false;
            break;
        }
    }
    if (inside)
        return true;

    auto* base = new QGraphicsItemGroup;
    std::unique_ptr<QGraphicsScene> scene(buildRenderScene(-1, base, 1, 1, {}));
    const QRectF r = rect.united(renderGroupOf(scene.get())->childrenBoundingRect());
    const double w = r.width();
    const double h = r.height();
    // Both sides shrink alike: 8192 x 2048 is four times the limit, so s is 0.5 and the raster
    // 4096 x 1024.
    const double s = w * h > FitTestPixels ? std::sqrt(FitTestPixels / (w * h)) : 1.0;
    const double iw = std::max(1.0, std::ceil(s * w));
    const double ih = std::max(1.0, std::ceil(s * h));
    // A raster this long on one side cannot be made; whatever lies that far out shows outside.
    if (iw > 1e6 || ih > 1e6)
        return false;
    QImage image(int(iw), int(ih), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHints(renderHints());
        painter.scale(s, s);
        scene->render(&painter, QRectF(0, 0, w, h), r, Qt::IgnoreAspectRatio);
        // From here on the painter takes scene coordinates: with r starting at x -50 and s 0.5,
        // scene x 0 falls on pixel 25.
        painter.translate(-r.topLeft());
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Antialiased clearing would leave some alpha in pixels cut by the edge of rect, and those
        // could count as outside.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(rect, Qt::transparent);
    }
    scene.reset();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] >> 24) > FitAlphaLimit)
                return false;
        }
    }
    return true;
}

// Scales the geometry of the copies, not the painter, then draws 1:1, so target is in scaled
// coordinates: at scale 2 an object at (100, 50) is drawn at (200, 100). The local scene deletes
// the copies on return.
void EditorObjectControlItem::paintObjectsScaled(QPainter* painter, qreal scale, const QRectF& target) const
{
    if (!painter)
        return;
    const QRectF viewRect = viewSceneRect();
    GraphicsScene scene;
    scene.setBackgroundBrush(Qt::NoBrush);
    scene.setSceneRect(QRectF(viewRect.left() * scale, viewRect.top() * scale, viewRect.width() * scale,
                              viewRect.height() * scale));
    auto* group = new QGraphicsItemGroup;
    group->setPos(0, 0);
    scene.addItem(group);
    const QList<EditorObjectItem*> items = objectItems(true);
    for (EditorObjectItem* item : items) {
        EditorObjectItem* copy = item->clone();
        if (!copy)
            continue;
        copy->setParentItem(group);
        copy->setRefSize(copy->refSize() * scale);
        const QRectF r = copy->rect();
        copy->setRect(QRectF(r.left() * scale, r.top() * scale, r.width() * scale, r.height() * scale),
                      Qt::Alignment());
        copy->setPos(copy->pos() * scale);
        copy->waitUntilRendered();
        copy->show();
    }
    painter->save();
    painter->setRenderHints(renderHints());
    scene.render(painter, target, target, Qt::IgnoreAspectRatio);
    painter->restore();
}
