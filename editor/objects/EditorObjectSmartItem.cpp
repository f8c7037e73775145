/*
 * Shows the engine's rendered picture as a canvas object and keeps its rectangle, the preset's
 * aspect and the shadow in step. A new size goes through setRect, which fits it to the aspect if
 * the lock is on and then asks the engine for a picture; the image comes back through
 * onImageUpdated and replaces the old one. A flip is kept as a transform and needs no render.
 * Distortion suspends the aspect lock, and switching it off either snaps the rectangle back or
 * releases the lock.
 */
#include "editor/objects/EditorObjectSmartItem.h"

#include "editor/objects/EditorObjectSmartEngine.h"
#include "editor/objects/ObjectMapValues.h"

#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// A stored flip: a transform (or a value Qt turns into one) with finite entries only.
QTransform storedTransform(const QVariant& value)
{
    // A value that cannot be converted, or one infinite or NaN entry, gives the identity, so the
    // picture is shown unflipped instead of vanishing in a broken transform.
    if (!value.canConvert<QTransform>())
        return QTransform();
    const QTransform t = value.value<QTransform>();
    const qreal entries[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (qreal entry : entries)
        if (!std::isfinite(entry))
            return QTransform();
    return t;
}

} // namespace

EditorObjectSmartItem::EditorObjectSmartItem(QGraphicsItem* parent)
    : EditorObjectPictureItem(parent)
{
    // The blend mode acts on the picture as it is drawn over the photo.
    setOffScreenBufferEnabled(true);
    m_engine = new EditorObjectSmartEngine(this);
    connect(m_engine, &EditorObjectSmartEngine::imageUpdated, this, &EditorObjectSmartItem::onImageUpdated);
    connect(m_engine, &EditorObjectSmartEngine::titleTextChanged, this, &EditorObjectItem::titleTextChanged);
    connect(m_engine, &EditorObjectSmartEngine::titleImageChanged, this, &EditorObjectItem::titleImageChanged);
    setKind(7);
    m_keepAspectRatio = true;
    // Qt reports moves and rotations to itemChange only for items with this flag.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
}

EditorObjectSmartItem::~EditorObjectSmartItem() = default;

QSize EditorObjectSmartItem::setParameters(const QVariantMap& parameters)
{
    const QSizeF natural = m_engine->loadPreset(parameters);
    clearPicture();
    requestRender(false);
    return natural.toSize();
}

void EditorObjectSmartItem::applyParameters(const QVariantMap& parameters)
{
    m_engine->setParameters(parameters);
}

QVariantMap EditorObjectSmartItem::parameters() const
{
    return m_engine->parameters();
}

QSizeF EditorObjectSmartItem::presetSize() const
{
    return m_engine->presetSize();
}

// Turning the lock on fits the rectangle at once, without the tolerance test. With distortion
// enabled the fit is left to onDistortionChanged.
void EditorObjectSmartItem::setKeepAspectRatio(bool on)
{
    if (on == m_keepAspectRatio)
        return;
    m_keepAspectRatio = on;
    if (on && !isDistortionEnabled())
        fitToPresetAspect(false);
    update();
}

void EditorObjectSmartItem::fitToPresetAspect(bool tolerant)
{
    const QSizeF aspect = presetSize();
    const QRectF current = rect();
    if (aspect.isEmpty() || current.isEmpty())
        return;
    QSizeF fitted = aspect;
    // The largest rectangle of the preset's aspect inside the current one: a square preset in 200
    // x 100 gives 100 x 100.
    fitted.scale(current.normalized().size(), Qt::KeepAspectRatio);
    if (tolerant) {
        // Relative deviation of the two aspects. For a square preset 105 x 100 gives -0.05 and is
        // snapped; 120 x 100 gives -0.2, so the rectangle stays and the lock goes.
        const double d = 1.0 - std::abs(current.width() / current.height()) / std::abs(aspect.width() / aspect.height());
        if (std::abs(d) >= 0.1) {
            m_keepAspectRatio = false;
            return;
        }
    }
    const QPointF c = current.center();
    setRectAnchored(QRectF(c.x() - fitted.width() / 2.0, c.y() - fitted.height() / 2.0, fitted.width(),
                           fitted.height()));
}

void EditorObjectSmartItem::requestRender(bool force)
{
    QRectF r = rect();
    // The engine compares whole rectangles, so the position is taken out: an object that merely
    // moved asks for no new picture.
    r.moveTopLeft(QPointF(0, 0));
    m_engine->requestUpdate(r, force);
}

void EditorObjectSmartItem::onImageUpdated(QImage image)
{
    setPicture(image);
    update();
}

void EditorObjectSmartItem::updateEffectGeometry()
{
    const QRectF r = rect();
    // The shorter side is the reference length for the shadow; abs is needed because an inverted
    // rectangle has negative sides.
    const double reference = std::min(std::abs(r.width()), std::abs(r.height()));
    if (shadow().updateGeometry(reference, r, rotationDegrees(), 0.0) && shadowMode() == DropShadow)
        prepareGeometryChange();
}

QString EditorObjectSmartItem::title() const
{
    return m_engine->titleText();
}

QString EditorObjectSmartItem::titleText() const
{
    return m_engine->titleText();
}

QImage EditorObjectSmartItem::titleImage(const QSize& size) const
{
    return m_engine->thumbnail(size);
}

bool EditorObjectSmartItem::hasContent() const
{
    return m_engine->hasContent();
}

bool EditorObjectSmartItem::allowsFreeAspect() const
{
    return !m_keepAspectRatio || isDistortionEnabled();
}

// The fit comes before the base class stores the rectangle, and the render request after it, since
// requestRender reads the stored one.
void EditorObjectSmartItem::setRect(const QRectF& rect, Qt::Alignment fixedSides)
{
    QRectF target = rect;
    if (m_keepAspectRatio && !isDistortionEnabled()) {
        const QSizeF aspect = presetSize();
        target = fitAspectRatio(rect, fixedSides, aspect.width(), aspect.height());
    }
    EditorObjectItem::setRect(target, fixedSides);
    requestRender(false);
}

void EditorObjectSmartItem::flip(bool horizontal)
{
    // Flips add up in the transform: two horizontal ones give -1 x -1 = 1 and cancel out.
    m_flipTransform.scale(horizontal ? -1.0 : 1.0, horizontal ? 1.0 : -1.0);
    update();
}

void EditorObjectSmartItem::resetFlip()
{
    m_flipTransform = QTransform();
    update();
}

void EditorObjectSmartItem::waitUntilRendered()
{
    EditorObjectItem::waitUntilRendered();
    // Forced, so that a render starts and a signal arrives even if the picture already has this
    // size.
    requestRender(true);
    QEventLoop loop;
    // The item's own slot was connected in the constructor, and Qt calls slots in connection
    // order, so the new picture is in place when the loop quits.
    QPointer<EditorObjectSmartEngine> engine(m_engine);
    // A render already running when this was asked for ends with the old size: wait for the
    // one requested here.
    connect(m_engine, &EditorObjectSmartEngine::imageUpdated, &loop, [&loop, engine] {
        if (!engine || (!engine->isPending() && !engine->isBusy()))
            loop.quit();
    });
    // Events handled in the nested loop may delete the engine; the wait then ends instead of
    // hanging on a signal that can no longer come.
    connect(m_engine, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!runRenderWait(loop))
        qWarning("Smart object: no picture rendered within %d ms; the last rendered picture is used",
                 renderWaitLimit());
}

QRectF EditorObjectSmartItem::contentBounds(const QRectF& rect, int) const
{
    return rect;
}

// Copies by way of the property map: a member that is not saved there does not reach the copy.
EditorObjectItem* EditorObjectSmartItem::clone() const
{
    auto* copy = new EditorObjectSmartItem;
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    // Shown until the copy's own render arrives, and kept when it never does.
    copy->setPicture(picture());
    return copy;
}

QVariant EditorObjectSmartItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // The unforced request leaves out the position, so a move or a turn starts a render only if
    // the size differs from that of the last picture.
    if (change == ItemPositionHasChanged || change == ItemRotationHasChanged)
        requestRender(false);
    return EditorObjectItem::itemChange(change, value);
}

void EditorObjectSmartItem::onRectChanged(const QRectF& rect)
{
    Q_UNUSED(rect)
    updateEffectGeometry();
}

void EditorObjectSmartItem::onRotationChanged(int degrees)
{
    Q_UNUSED(degrees)
    if (shadowMode() == DropShadow)
        updateEffectGeometry();
}

void EditorObjectSmartItem::onDistortionChanged(bool enabledSwitched)
{
    prepareGeometryChange();
    // Applies when distortion has just been switched off: a rectangle pulled far off the aspect
    // meanwhile keeps its proportions and loses the lock.
    if (enabledSwitched && !isDistortionEnabled() && m_keepAspectRatio)
        fitToPresetAspect(true);
    updateEffectGeometry();
    markDirty(ShadowImage);
    update();
}

void EditorObjectSmartItem::paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed)
{
    Q_UNUSED(exposed)
    paintPicture(painter, rect);
}

void EditorObjectSmartItem::saveProperties(QVariantMap& map, int mode) const
{
    map.insert(QStringLiteral("parameters"), m_engine->parameters());
    saveVariables(map);
    map.insert(QStringLiteral("keepAspectRatio"), m_keepAspectRatio);
    map.insert(QStringLiteral("transform"), m_flipTransform);
    // A map of mode 1 carries no preset; loadProperties given such a map would empty the engine's
    // parameters.
    if (mode == 1) {
        for (const char* key : {"parameters", "image", "shadowMode", "keepAspectRatio", "transform"})
            map.remove(QLatin1String(key));
    }
}

// Reading the preset starts no render; the picture is requested when setRect or a move next finds
// a size that differs from the rendered one.
void EditorObjectSmartItem::loadProperties(const QVariantMap& map, int mode)
{
    Q_UNUSED(mode)
    m_engine->loadPreset(map.value(QStringLiteral("parameters")).toMap());
    loadVariables(map);
    m_keepAspectRatio = ObjectMapValues::toBool(map, QStringLiteral("keepAspectRatio"), true);
    m_flipTransform = storedTransform(map.value(QStringLiteral("transform")));
    updateEffectGeometry();
}
