/*
 * Turns changes of a filter object into render requests and shows the pictures that come back.
 * Setters, moves, turns, resizes and photo changes go through refresh(), which works out the
 * region of the photo under the object and hands it to the engine. The answer arrives later as
 * imageUpdated, and onImageUpdated() stores the picture and repaints. The painted picture can
 * therefore lag behind the object's geometry until the next result; waitUntilRendered() closes
 * that gap with a nested event loop.
 */
#include "editor/objects/EditorObjectFilterItem.h"

#include "editor/objects/EditorObjectFilterEngine.h"
#include "editor/objects/ObjectMapValues.h"
#include "image/Holder.h"

#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int DefaultStrength = 50;
}

EditorObjectFilterItem::EditorObjectFilterItem(IMG::Holder* imageSource, QGraphicsItem* parent)
    : EditorObjectPictureItem(parent)
    , m_imageSource(imageSource)
{
    // The blend mode acts on the picture as it is drawn over the photo.
    setOffScreenBufferEnabled(true);
    if (m_imageSource)
        connect(m_imageSource, &IMG::Holder::imageChanged, this, &EditorObjectFilterItem::onSrcImageChanged);
    // Made before the geometry flag below is set and before any setter can run: refresh() and the
    // getters use m_engine without a null check. As a child of this object it is deleted with it.
    m_engine = new EditorObjectFilterEngine(this);
    connect(m_engine, &EditorObjectFilterEngine::imageUpdated, this, &EditorObjectFilterItem::onImageUpdated);
    connect(m_engine, &EditorObjectFilterEngine::titleTextChanged, this, &EditorObjectItem::titleTextChanged);
    connect(m_engine, &EditorObjectFilterEngine::titleImageChanged, this, &EditorObjectItem::titleImageChanged);
    setKind(6);
    // With this flag Qt reports position and rotation changes to itemChange(), which is what makes
    // the region follow the object.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
}

EditorObjectFilterItem::~EditorObjectFilterItem() = default;

void EditorObjectFilterItem::setFilter(const QString& name)
{
    m_engine->setFilter(name);
    refresh(false, true);
}

void EditorObjectFilterItem::setStrength(int strength)
{
    m_engine->setStrength(strength);
    refresh(false, true);
}

void EditorObjectFilterItem::setShape(const QString& shape)
{
    m_engine->setShape(shape);
    refresh(false, true);
}

QString EditorObjectFilterItem::filterName() const
{
    return m_engine->filterName();
}

int EditorObjectFilterItem::strength() const
{
    return m_engine->strength();
}

QString EditorObjectFilterItem::shapeName() const
{
    return m_engine->shape();
}

// The offset is added in item coordinates before the mapping to the scene, and the angle is added
// to the item's own. The refresh is not forced, so a placement that gives the same region as
// before starts no job.
void EditorObjectFilterItem::setSourcePlacement(const QPointF& offset, int angle)
{
    m_sourceOffset = offset;
    m_sourceAngle = angle;
    refresh(false, false);
}

// Example: a rectangle (-50, -40, 100, 80) on an unrotated item at scene (300, 200), over a photo
// whose imageRect starts at (20, 10), gives pos (280, 190) and region (230, 150, 100, 80). The
// region itself is not rotated; the angle travels beside it.
void EditorObjectFilterItem::refresh(bool srcImageChanged, bool force)
{
    // The QPointer is null once the holder is gone; the engine then gets a null image and a region
    // measured from the scene origin.
    const QRectF source = m_imageSource ? m_imageSource->imageRect() : QRectF();
    const QRectF r = rect();
    // The object's centre in photo pixels: the region follows the object over the photo.
    const QPointF pos = mapToScene(r.center() + m_sourceOffset) - source.topLeft();
    const int angle = rotationDegrees() + m_sourceAngle;
    const QRectF region = r.translated(pos - r.center());
    m_engine->requestUpdate(m_imageSource ? m_imageSource->image() : QImage(), pos, region, angle, srcImageChanged,
                            force);
}

void EditorObjectFilterItem::onSrcImageChanged()
{
    dropScaledPicture();
    // No force is needed: the changed-photo flag alone makes the engine run for an unchanged
    // region.
    refresh(true, false);
}

void EditorObjectFilterItem::onImageUpdated(QImage image)
{
    setPicture(image);
    update();
}

void EditorObjectFilterItem::updateEffectGeometry()
{
    // The shorter side is the reference length for the shadow. The absolute values matter because
    // a mirrored rectangle has negative sides.
    const QRectF r = rect();
    const double reference = std::min(std::abs(r.width()), std::abs(r.height()));
    if (shadow().updateGeometry(reference, r, rotationDegrees(), 0.0) && shadowMode() == DropShadow)
        prepareGeometryChange();
}

QString EditorObjectFilterItem::title() const
{
    return EditorObjectFilterEngine::typeTitle();
}

QString EditorObjectFilterItem::titleText() const
{
    return m_engine->title();
}

QImage EditorObjectFilterItem::titleImage(const QSize& size) const
{
    return m_engine->thumbnail(size);
}

bool EditorObjectFilterItem::hasContent() const
{
    return !filterName().isEmpty();
}

void EditorObjectFilterItem::setRect(const QRectF& rect, Qt::Alignment fixedSides)
{
    // The base class stores the rectangle first, since refresh() reads it back through rect().
    EditorObjectItem::setRect(rect, fixedSides);
    refresh(false, false);
}

void EditorObjectFilterItem::waitUntilRendered()
{
    // Forced, so that a result arrives even when the region equals the last one. Events are served
    // while the loop runs, so the object's surroundings can change before this returns.
    EditorObjectItem::waitUntilRendered();
    refresh(true, true);
    QEventLoop loop;
    QPointer<EditorObjectFilterEngine> engine(m_engine);
    // A job already running when this was asked for ends with the old region: wait for the one
    // of the request made here, the last one pending.
    connect(m_engine, &EditorObjectFilterEngine::imageUpdated, &loop, [&loop, engine] {
        if (!engine || !engine->isPending())
            loop.quit();
    });
    // An engine deleted during the wait sends no more pictures, so its end must stop the loop as
    // well.
    connect(m_engine, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!runRenderWait(loop))
        qWarning("Filter object: no picture rendered within %d ms; the last rendered picture is used",
                 renderWaitLimit());
}

QRectF EditorObjectFilterItem::contentBounds(const QRectF& rect, int) const
{
    return rect;
}

EditorObjectItem* EditorObjectFilterItem::clone() const
{
    auto* copy = new EditorObjectFilterItem(m_imageSource);
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    // Shown until the copy's own render arrives, and kept when it never does.
    copy->setPicture(picture());
    return copy;
}

QVariant EditorObjectFilterItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // These two notifications come after Qt has applied the new value, so the mapToScene() in
    // refresh() already sees it.
    if (change == ItemPositionHasChanged || change == ItemRotationHasChanged)
        refresh(false, false);
    return EditorObjectItem::itemChange(change, value);
}

void EditorObjectFilterItem::onRectChanged(const QRectF& rect)
{
    Q_UNUSED(rect)
    updateEffectGeometry();
}

// Just the drop shadow depends on the angle here; the new picture for the angle is requested by
// itemChange().
void EditorObjectFilterItem::onRotationChanged(int degrees)
{
    Q_UNUSED(degrees)
    if (shadowMode() == DropShadow)
        updateEffectGeometry();
}

void EditorObjectFilterItem::onDistortionChanged(bool enabledSwitched)
{
    Q_UNUSED(enabledSwitched)
    prepareGeometryChange();
    markDirty(ShadowImage);
    updateEffectGeometry();
    update();
}

void EditorObjectFilterItem::paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed)
{
    Q_UNUSED(exposed)
    paintPicture(painter, rect);
}

void EditorObjectFilterItem::saveProperties(QVariantMap& map, int mode) const
{
    map.insert(QStringLiteral("filter"), filterName());
    map.insert(QStringLiteral("strength"), strength());
    map.insert(QStringLiteral("shape"), shapeName());
    saveVariables(map);
    // In mode 1 the map keeps what is not tied to this filter. "image" and "shadowMode" are not
    // inserted above, but may already be in the map that was passed in.
    if (mode == 1) {
        for (const char* key : {"filter", "strength", "shape", "image", "shadowMode"})
            map.remove(QLatin1String(key));
    }
}

void EditorObjectFilterItem::loadProperties(const QVariantMap& map, int mode)
{
    // Talks to the engine directly instead of through this class's setters, so that three values
    // lead to one forced refresh rather than three.
    Q_UNUSED(mode)
    m_engine->setFilter(map.value(QStringLiteral("filter")).toString().toLower());
    m_engine->setStrength(ObjectMapValues::toInt(map, QStringLiteral("strength"), DefaultStrength));
    m_engine->setShape(map.value(QStringLiteral("shape")).toString());
    refresh(false, true);
    loadVariables(map);
    updateEffectGeometry();
}
