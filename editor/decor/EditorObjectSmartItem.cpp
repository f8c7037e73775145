/*
 * Shows a picture that an engine renders from preset parameters. Changes of size, position or
 * rotation ask the engine for a render, and its imageUpdated signal brings the new picture to
 * onImageUpdated, which schedules a repaint. paintPicture draws it with distortion, flip and a
 * cached downscaled copy, and paintShadowShape reuses that drawing as the outline of the drop
 * shadow. While the aspect lock is on and distortion is off, the rect follows the preset's
 * proportions.
 */
#include "editor/decor/EditorObjectSmartItem.h"

#include "editor/decor/EditorObjectSmartEngine.h"
#include "editor/objects/ObjectMapValues.h"

#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// A stored flip: a transform (or a value Qt turns into one) with finite entries only.
QTransform storedTransform(const QVariant& value)
{
    // Values that cannot be used fall back to the identity, which paintPicture treats as no flip.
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
    : EditorObjectItem(parent)
{
    // The blend mode acts on the picture as it is drawn over the photo.
    setOffScreenBufferEnabled(true);
    m_engine = new EditorObjectSmartEngine(this);
    connect(m_engine, &EditorObjectSmartEngine::imageUpdated, this, &EditorObjectSmartItem::onImageUpdated);
    connect(m_engine, &EditorObjectSmartEngine::titleTextChanged, this, &EditorObjectItem::titleTextChanged);
    connect(m_engine, &EditorObjectSmartEngine::titleImageChanged, this, &EditorObjectItem::titleImageChanged);
    setKind(7);
    m_keepAspectRatio = true;
    m_cachedFactorX = 0.0;
    m_cachedFactorY = 0.0;
    // Without this flag Qt does not send itemChange the position and rotation changes it reacts
    // to.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
}

EditorObjectSmartItem::~EditorObjectSmartItem() = default;

QSize EditorObjectSmartItem::setParameters(const QVariantMap& parameters)
{
    const QSizeF natural = m_engine->loadPreset(parameters);
    // The old picture belongs to the previous preset, so nothing is painted until the engine
    // delivers a new one.
    m_picture = QImage();
    m_scaledPicture = QImage();
    m_cachedFactorX = 0.0;
    m_cachedFactorY = 0.0;
    requestRender(false);
    return natural.toSize();
}

// Unlike setParameters, this keeps the picture on show and does not itself call requestRender.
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

void EditorObjectSmartItem::setKeepAspectRatio(bool on)
{
    if (on == m_keepAspectRatio)
        return;
    m_keepAspectRatio = on;
    if (on && !isDistortionEnabled())
        fitToPresetAspect(false);
    update();
}

// Shrinks the rect around its centre to the largest size with the preset's proportions: a 200 x
// 100 preset in a 120 x 120 rect gives 120 x 60. An empty preset size or rect changes nothing.
void EditorObjectSmartItem::fitToPresetAspect(bool tolerant)
{
    const QSizeF aspect = presetSize();
    const QRectF current = rect();
    if (aspect.isEmpty() || current.isEmpty())
        return;
    QSizeF fitted = aspect;
    fitted.scale(current.normalized().size(), Qt::KeepAspectRatio);
    if (tolerant) {
        // Relative difference of the two ratios. For a preset ratio of 2, a 210 x 100 rect differs
        // by 0.05 and is refitted; a 250 x 100 rect differs by 0.25, so it keeps its shape and the
        // lock is switched off instead.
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
    // The engine gets the rect at the origin, so a mere move hands it the same rect as before.
    r.moveTopLeft(QPointF(0, 0));
    m_engine->requestUpdate(r, force);
}

void EditorObjectSmartItem::onImageUpdated(QImage image)
{
    m_picture = image;
    // m_scaledPicture still holds the old picture here; zeroed factors no longer match and make
    // paintPicture scale afresh.
    m_cachedFactorX = 0.0;
    m_cachedFactorY = 0.0;
    update();
}

void EditorObjectSmartItem::updateEffectGeometry()
{
    const QRectF r = rect();
    const double reference = std::min(std::abs(r.width()), std::abs(r.height()));
    // updateGeometry stands first so that it runs in every shadow mode; behind the mode test, the
    // shadow's numbers would go stale while another mode is set.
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

void EditorObjectSmartItem::setRect(const QRectF& rect, Qt::Alignment fixedSides)
{
    QRectF target = rect;
    if (m_keepAspectRatio && !isDistortionEnabled()) {
        const QSizeF aspect = presetSize();
        target = fitAspectRatio(rect, fixedSides, aspect.width(), aspect.height());
    }
    EditorObjectItem::setRect(target, fixedSides);
    // Comes after the base call because requestRender reads the size back from rect().
    requestRender(false);
}

void EditorObjectSmartItem::flip(bool horizontal)
{
    // Flips accumulate: the same flip twice cancels out, and one of each kind equals a half turn.
    m_flipTransform.scale(horizontal ? -1.0 : 1.0, horizontal ? 1.0 : -1.0);
    update();
}

void EditorObjectSmartItem::resetFlip()
{
    m_flipTransform = QTransform();
    update();
}

// Blocks the caller in a local event loop, so timers and user input are still handled meanwhile
// and may call back into this object.
void EditorObjectSmartItem::waitUntilRendered()
{
    requestRender(true);
    QEventLoop loop;
    QPointer<EditorObjectSmartEngine> engine(m_engine);
    // A render already running when this was asked for ends with the old size: wait for the
    // one requested here.
    connect(m_engine, &EditorObjectSmartEngine::imageUpdated, &loop, [&loop, engine] {
        if (!engine || (!engine->isPending() && !engine->isBusy()))
            loop.quit();
    });
    // An engine deleted while waiting sends no more pictures; this ends the loop in that case.
    connect(m_engine, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

QRectF EditorObjectSmartItem::contentBounds(const QRectF& rect, int) const
{
    return rect;
}

// The copy starts without a parent item and takes its state through the saving maps in mode 0; in
// mode 1, saveProperties would take parameters and flip out.
EditorObjectItem* EditorObjectSmartItem::clone() const
{
    auto* copy = new EditorObjectSmartItem;
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    return copy;
}

QVariant EditorObjectSmartItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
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
    // With distortion on, the rect could be resized freely. Switching it off restores the
    // proportions only if they are still close; otherwise the tolerant fit gives up the lock.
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

// Leaves the painter moved and transformed; a caller that draws afterwards must save and restore
// it.
void EditorObjectSmartItem::paintPicture(QPainter* painter, const QRectF& rect)
{
    if (m_picture.isNull())
        return;
    bool smooth = false;
    if (isDistorted()) {
        smooth = true;
        // Distortion is set up in the rect's own coordinates, so it has to precede the move to the
        // centre.
        painter->setTransform(distortionTransform(rect), true);
    } else {
        smooth = int(rotation()) % 90 != 0;
    }
    painter->translate(rect.center());
    // Centred on the origin, a flip mirrors the picture in place: rect (10, 20, 100, 60) becomes
    // (-50, -30, 100, 60).
    const QRectF target = rect.translated(-rect.center());
    if (!m_flipTransform.isIdentity())
        painter->setTransform(m_flipTransform, true);
    // Fast mode skips both the pixel alignment and the smooth downscaling.
    if (isFastMode()) {
        painter->drawImage(target, m_picture);
        return;
    }
    // Whole device pixels keep the picture sharp.
    const QPointF corner = mapToScene(boundingRect().topLeft());
    // A corner at (10.3, 5.6) shifts the drawing by (-0.3, 0.4) onto (10, 6).
    painter->translate(qRound(corner.x()) - corner.x(), qRound(corner.y()) - corner.y());
    if (target.width() >= m_picture.width() && target.height() >= m_picture.height()) {
        painter->drawImage(target, m_picture);
        return;
    }
    const double fx = target.width() / m_picture.width();
    const double fy = target.height() / m_picture.height();
    // Smooth scaling is costly, so the copy is kept until a factor changes. A 400 x 200 picture in
    // a 100 x 50 target has factors of 0.25, and later repaints at that size reuse it.
    if (fx != m_cachedFactorX || fy != m_cachedFactorY || m_scaledPicture.isNull()) {
        m_cachedFactorX = fx;
        m_cachedFactorY = fy;
        m_scaledPicture = m_picture.scaled(int(target.width()), int(target.height()), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->drawImage(target, m_scaledPicture);
}

void EditorObjectSmartItem::paintShadowShape(QPainter* painter, const QRectF& rect)
{
    if (shadowMode() != DropShadow)
        return;
    // Undoes the transforms left by paintPicture, so the fill below covers rect in the original
    // coordinates.
    painter->save();
    paintPicture(painter, rect);
    painter->restore();
    // SourceIn keeps the fill only where pixels are already opaque, which turns the picture into a
    // silhouette in the shadow colour. The painter's target must otherwise be transparent, or what
    // else lies in rect is tinted too.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(rect, shadow().dropColor);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EditorObjectSmartItem::saveProperties(QVariantMap& map, int mode) const
{
    map.insert(QStringLiteral("parameters"), m_engine->parameters());
    saveVariables(map);
    map.insert(QStringLiteral("keepAspectRatio"), m_keepAspectRatio);
    map.insert(QStringLiteral("transform"), m_flipTransform);
    // Runs last, since some of these keys may already have been in the map or come from
    // saveVariables.
    if (mode == 1) {
        for (const char* key : {"parameters", "image", "shadowMode", "keepAspectRatio", "transform"})
            map.remove(QLatin1String(key));
    }
}

void EditorObjectSmartItem::loadProperties(const QVariantMap& map, int mode)
{
    Q_UNUSED(mode)
    m_engine->loadPreset(map.value(QStringLiteral("parameters")).toMap());
    loadVariables(map);
    m_keepAspectRatio = ObjectMapValues::toBool(map, QStringLiteral("keepAspectRatio"), true);
    m_flipTransform = storedTransform(map.value(QStringLiteral("transform")));
    updateEffectGeometry();
}
