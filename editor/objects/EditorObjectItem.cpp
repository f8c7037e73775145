/*
 * Paints one object of a scene and keeps its geometry, anchoring, effects and saved properties.
 * draw() runs a fixed sequence: the content, the overlay, then the outer shadow slipped in behind
 * both; what differs between kinds is left to hooks, several of them empty here. Effect pictures
 * are cached and remade by the next paint that finds them stale, so the change handlers mark
 * caches dirty and announce new bounds instead of drawing. A rectangle may be mirrored, with left
 * beyond right or top beyond bottom, and that direction must survive geometry changes. Loading
 * sets the base fields first and runs the hooks after them.
 */
#include "editor/objects/EditorObjectItem.h"

#include "common/math/Geometry.h"
#include "common/pickers/CoBrushTiles.h"
#include "common/pickers/CoGradientData.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/ImageUtil.h"
#include "editor/render/EmbossLighting.h"
#include "editor/render/LongShadowExtrusion.h"
#include "editor/objects/ObjectMapValues.h"
#include "editor/objects/ObjectTables.h"

#include <QEventLoop>
#include <QGraphicsScene>
#include <QPainter>
#include <QPaintDevice>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace ObjectMapValues;

namespace {

// 256 MB of ARGB: far above any shadow the style pages can set.
constexpr qint64 kMaxShadowPixels = qint64(1) << 26;

// qFuzzyCompare is relative, so 0 and 1e-15 count as different. The plain comparison in front also
// matches equal infinities, whose difference is no number.
bool sameReal(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

bool sameRect(const QRectF& a, const QRectF& b)
{
    return sameReal(a.left(), b.left()) && sameReal(a.top(), b.top()) && sameReal(a.right(), b.right())
           && sameReal(a.bottom(), b.bottom());
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return sameReal(a.x(), b.x()) && sameReal(a.y(), b.y());
}

// Whole degrees of an angle; angles too large for an int count as 0.
int wholeDegrees(double degrees, bool round)
{
    if (!std::isfinite(degrees) || std::abs(degrees) > 2.0e9)
        return 0;
    // 12.7 gives 13 when rounded and 12 when cut; -12.7 cut gives -12.
    return round ? qRound(degrees) : int(degrees);
}

// The point of rect named by an anchor position (1..9); the centre otherwise.
QPointF pointAt(const QRectF& rect, int position)
{
    const QPointF c = rect.center();
    // Positions run row by row from the top left, so 5, the middle one, falls to the default
    // together with 0 and anything out of range.
    switch (position) {
    case 1: return rect.topLeft();
    case 2: return QPointF(c.x(), rect.top());
    case 3: return rect.topRight();
    case 4: return QPointF(rect.left(), c.y());
    case 6: return QPointF(rect.right(), c.y());
    case 7: return rect.bottomLeft();
    case 8: return QPointF(c.x(), rect.bottom());
    case 9: return rect.bottomRight();
    default: return c;
    }
}

QRectF scaledAboutCentre(const QRectF& rect, double factor)
{
    const QPointF c = rect.center();
    const double w = rect.width() * factor;
    const double h = rect.height() * factor;
    return QRectF(c.x() - w / 2.0, c.y() - h / 2.0, w, h);
}

double perspectiveScale(double percent)
{
    // 50 gives 1.5 and -50 gives 0.5. The floor keeps -100 from shrinking a shape to nothing, and
    // 100 or more stops at double size.
    return std::max(0.001, std::min((percent + 100.0) / 100.0, 2.0));
}

QPointF unitDirection(const QPointF& from, const QPointF& to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Two equal points give a zero vector; expandedQuad then finds a sine of 0 and leaves that
    // corner where it is.
    return length > 0.0 ? d / length : QPointF();
}

// A render that takes longer than this is given up on the save and apply road.
int renderWaitMs = 30000;

} // namespace

EditorObjectItem::EditorObjectItem(QGraphicsItem* parent)
    : GraphicsObject(parent)
{
}

EditorObjectItem::~EditorObjectItem() = default;

int EditorObjectItem::renderWaitLimit()
{
    return renderWaitMs;
}

void EditorObjectItem::setRenderWaitLimit(int milliseconds)
{
    // A negative limit counts as 0, which ends a wait as soon as the event loop handles timers.
    renderWaitMs = std::max(0, milliseconds);
}

// Waits until something else quits the loop, or until the limit passes, which alone gives false. A
// quit() sent before exec() is forgotten, so the work waited for must not have ended before this
// call. Other events are handled meanwhile, so the caller's state may change under it.
bool EditorObjectItem::runRenderWait(QEventLoop& loop)
{
    bool ended = true;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop, &ended] {
        ended = false;
        loop.quit();
    });
    limit.start(renderWaitMs);
    loop.exec();
    return ended;
}

// Painting

void EditorObjectItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    // Only an item a view shows repaints when a tile arrives; one rendered into a picture waits.
    std::optional<CoBrushTiles::Wait> wait;
    // At most one of the two is made. An item that neither waits nor is shown by a view paints
    // with what is there and notes no tiles.
    std::optional<CoBrushTiles::Collect> pending;
    if (m_waitsForTiles)
        wait.emplace(renderWaitMs);
    else if (scene() && !scene()->views().isEmpty())
        pending.emplace();
    // The object made above has to live through this call, and the keys are read only after it.
    drawItem(painter, exposedRect);
    if (pending)
        notePendingTiles(pending->keys());
}

void EditorObjectItem::drawItem(QPainter* painter, const QRectF& exposedRect)
{
    const QRectF rect = m_rect.normalized();
    QRectF exposed = exposedRect;
    painter->save();
    // The direction is read from m_rect itself, as rect has already lost it.
    const bool mirrorX = m_rect.left() > m_rect.right();
    const bool mirrorY = m_rect.top() > m_rect.bottom();
    if (mirrorX || mirrorY) {
        // Kinds always paint into the normalized rectangle.
        QTransform mirror;
        // Flips about the centre: with a box from x 20 to 100, centre 60, the point 30 lands on
        // 90.
        mirror.translate(rect.center().x(), rect.center().y());
        mirror.scale(mirrorX ? -1.0 : 1.0, mirrorY ? -1.0 : 1.0);
        mirror.translate(-rect.center().x(), -rect.center().y());
        painter->setTransform(mirror, true);
        // The exposed area must follow into the flipped coordinates. A flip is its own inverse, so
        // mapping forward is right here.
        exposed = mirror.mapRect(exposed);
    }
    painter->save();
    paintContent(painter, rect, exposed);
    painter->restore();
    if (m_overlay.isEnabled()) {
        painter->save();
        // Gets the unnormalized m_rect; overlayRect and the mask normalize it where they use it.
        paintOverlay(painter, m_rect);
        painter->restore();
    }
    painter->save();
    // Painted last yet seen behind: DestinationOver fills in only what is still transparent. The
    // content and the overlay must therefore be on the target already, and an opaque target would
    // hide the shadow.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    paintOuterShadow(painter);
    painter->restore();
    paintAfter(painter, rect);
    painter->restore();
}

void EditorObjectItem::waitUntilRendered()
{
    // The flag stays set after this call, so later paints take the waiting road in draw() as well.
    m_waitsForTiles = true;
    if (!m_pendingTiles.isEmpty() && !CoBrushTiles::instance()->wait(m_pendingTiles, renderWaitMs))
        qWarning("Object: a fill tile was not read within %d ms; its colour is painted", renderWaitMs);
}

void EditorObjectItem::noteReading()
{
    const bool reading = isReading();
    if (reading == m_readingShown)
        return;
    // Stored before the signal, so a slot that calls back in here finds no change and the signal
    // is not sent twice.
    m_readingShown = reading;
    emit readingChanged(reading);
}

void EditorObjectItem::notePendingTiles(const QSet<QString>& keys)
{
    if (keys.isEmpty())
        return;
    CoBrushTiles* tiles = CoBrushTiles::instance();
    bool added = false;
    for (const QString& key : keys) {
        // A tile that arrived since the paint asked for it is left out: its signal may already
        // have gone by, and the key would stay in the set.
        if (tiles->isPending(key) && !m_pendingTiles.contains(key)) {
            m_pendingTiles.insert(key);
            added = true;
        }
    }
    if (!added)
        return;
    // Each paint may come here again; the unique connection keeps one signal from calling the slot
    // several times.
    connect(tiles, &CoBrushTiles::tileReady, this, &EditorObjectItem::onFillTileReady, Qt::UniqueConnection);
    // Told after the paint: the busy ring is not raised from inside one.
    QMetaObject::invokeMethod(this, [this] { noteReading(); }, Qt::QueuedConnection);
}

void EditorObjectItem::onFillTileReady(const QString& key)
{
    // The signal tells of tiles asked for by other objects too; a key not in this set is none of
    // ours.
    if (!m_pendingTiles.remove(key))
        return;
    if (m_pendingTiles.isEmpty())
        disconnect(CoBrushTiles::instance(), &CoBrushTiles::tileReady, this, &EditorObjectItem::onFillTileReady);
    // The effect pictures were made from the colour.
    markDirty(ShadowImage | LongShadowCaches | InnerGlowImage | InnerShadowImage | EmbossImage);
    update();
    noteReading();
}

void EditorObjectItem::paintOverlay(QPainter* painter, const QRectF& rect)
{
    const QRectF target = overlayRect(rect);
    const int type = m_overlay.type();
    QPaintDevice* device = painter->device();
    const bool confined = type != 0 && (hasOutline() || shadowMode() == LongShadow);
    // Confining the overlay needs the pixels painted so far, which only an image device can give.
    // On other devices it is drawn unconfined.
    if (!confined || !device || device->devType() != QInternal::Image) {
        m_overlay.drawForeground(painter, m_refSize, target);
        return;
    }
    // The overlay changes only the masked body (type 1) or only what lies outside it (type 2).
    auto* deviceImage = static_cast<QImage*>(device);
    // A deep copy, because the painter is still open on the device image. The steps below split
    // the picture in two: content keeps the part the overlay must not touch, and mask ends up with
    // the other part and the overlay on it.
    QImage content = deviceImage->copy();
    QImage mask(content.size(), content.format());
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setTransform(painter->transform());
        paintOverlayMask(&p, rect.normalized());
    }
    {
        QPainter p(&content);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Type 1 cuts the body out of content, and type 2 leaves only the body in it.
        p.setCompositionMode(type == 1 ? QPainter::CompositionMode_DestinationOut
                                       : QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    {
        QPainter p(&mask);
        // The counterpart of the cut above: the mask's shape is replaced by the device's own
        // pixels inside it (type 1) or outside it (type 2), and the overlay goes onto those.
        p.setCompositionMode(type == 1 ? QPainter::CompositionMode_SourceIn : QPainter::CompositionMode_SourceOut);
        p.drawImage(0, 0, *deviceImage);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setTransform(painter->transform());
        m_overlay.drawForeground(&p, m_refSize, target);
    }
    {
        QPainter p(&content);
        p.drawImage(0, 0, mask);
    }
    painter->save();
    // content is in device pixels, so it goes back untransformed. Source mode replaces what is
    // there; blending would lay the picture over itself and thicken half-transparent edges.
    painter->resetTransform();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(0, 0, content);
    painter->restore();
}

void EditorObjectItem::paintOuterShadow(QPainter* painter)
{
    double spread = 0.0, blur = 0.0;
    QPointF offset;
    EditorObjectShadowVar& var = shadow();
    if (shadowMode() == DropShadow) {
        blur = std::max(0.0, var.dropRadiusEffective);
        offset = var.dropOffset;
    } else if (shadowMode() == OuterShadow) {
        spread = std::max(0.0, var.outerLengthEffective);
        blur = std::max(0.0, var.outerRadiusEffective);
    } else {
        return;
    }
    const QRectF r = m_rect.normalized();
    const QRectF g = boundsWithShadow(m_rect);
    // The larger overhang of the two sides is used for both, so the shadow picture stays centred
    // on the box even when the offset pushes its bounds to one side.
    const QSizeF margins(std::max(g.right() - r.right(), r.left() - g.left()),
                         std::max(g.bottom() - r.bottom(), r.top() - g.top()));
    // Skipped while the view is being manipulated; the cached image stays for later.
    if (m_fastMode)
        return;
    // A 100 x 50 box whose content fills it, with a drop blur of 10 and no offset, has bounds 20
    // wider on each side, which gives 100 + 40 + 40 = 180 by 130.
    const double wf = r.width() + 2.0 * (margins.width() + spread) + 4.0 * blur;
    const double hf = r.height() + 2.0 * (margins.height() + spread) + 4.0 * blur;
    // A box beyond the int range (a map's wild numbers) has no picture to draw.
    if (!(std::abs(wf) < 1.0e9) || !(std::abs(hf) < 1.0e9))
        return;
    const int w = qRound(wf);
    const int h = qRound(hf);
    // The margins are part of the key: a new blur or spread that moves the bounds makes the
    // picture stale although the box kept its size.
    const QVariant key = QVariant(QRectF(QPointF(margins.width(), margins.height()), r.size()));
    // The picture is made at 1/d of its size to save work: 180 x 130 with d = 2 is painted as 90 x
    // 65 and stretched back at the end.
    const int d = std::max(1, var.renderDivisor(r));
    const QSize size(std::max(w / d, 2), std::max(h / d, 2));
    // The divisor follows the object's box alone: a map's wild spread or blur around a small box
    // would need gigabytes. Such a shadow is not drawn.
    if (qint64(size.width()) * size.height() > kMaxShadowPixels)
        return;
    if (var.image.needsUpdate(r.size(), key)) {
        QImage image = var.image.image;
        // A buffer that still fits is used again, else a new one is made.
        if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            p.scale(1.0 / d, 1.0 / d);
            // Centres the box in the picture: with w = 180 and a box 100 wide, 40 units are left
            // free on each side for the blur to run into.
            p.translate((w - r.width()) / 2.0, (h - r.height()) / 2.0);
            const QRectF local(0, 0, r.width(), r.height());
            p.save();
            // The kinds paint around their own centre; move it to the local box's centre.
            p.translate(local.center() - r.center());
            paintShadowShape(&p, r);
            p.restore();
            if (m_overlay.isEnabled()) {
                // The overlays' background layers go behind the silhouette already drawn.
                p.translate(local.center() - r.center());
                p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
                m_overlay.drawBackground(&p, m_refSize, contentBounds(r, 255));
            }
        }
        // The blur shrinks with the picture, so its width on screen does not depend on d.
        if (blur > 0.0)
            blurImage(image, float(2.0 * blur / d));
        var.image.store(image, r.size(), key);
    }
    if (var.image.image.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Centred on the box, then moved by the offset. The offset is applied only here, so a changed
    // direction need not change the picture's content.
    const QRectF target(r.left() + (r.width() - w) / 2.0 + offset.x(), r.top() + (r.height() - h) / 2.0 + offset.y(), w, h);
    painter->drawImage(target, var.image.image);
    painter->restore();
}

void EditorObjectItem::paintEffectImage(QPainter* painter, const QRectF& rect, const QImage& image,
                                        const QPointF& offset, int opacityPercent, double divisor)
{
    if (image.isNull())
        return;
    painter->save();
    const QPainter::RenderHints hints =
            QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    painter->setRenderHints(hints);
    const QTransform entry = painter->transform();
    QTransform effect = entry;
    effect.scale(divisor, divisor);
    effect.translate((rect.width() / divisor - image.width()) / 2.0, (rect.height() / divisor - image.height()) / 2.0);
    // The image is centred on the box: its top-left sits at rect's centre less half its size.
    effect.translate(rect.center().x() / divisor - rect.width() / divisor / 2.0,
                     rect.center().y() / divisor - rect.height() / divisor / 2.0);
    QPaintDevice* device = painter->device();
    // SourceAtop paints only where the target is already covered. Under an outline the stroke
    // would count as covered too and take the effect, so on an image device the effect is laid on
    // a layer holding the fill alone, and that layer goes on top. Without an outline the target
    // itself serves.
    if (hasOutline() && device && device->devType() == QInternal::Image) {
        const auto* deviceImage = static_cast<const QImage*>(device);
        QImage m(deviceImage->size(), deviceImage->format());
        m.fill(Qt::transparent);
        {
            QPainter p(&m);
            p.setRenderHints(hints);
            p.setTransform(entry);
            paintFill(&p, rect, false);
            p.setTransform(effect);
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            // The offset is in the image's own pixels: 3 with a divisor of 2 moves the effect 6
            // units.
            p.translate(offset);
            if (opacityPercent != 100)
                p.setOpacity(opacityPercent / 100.0);
            p.drawImage(QPointF(0, 0), image);
        }
        // The layer has the device's size and was painted with the entry transform, which must not
        // be applied twice.
        painter->resetTransform();
        painter->drawImage(QPointF(0, 0), m);
    } else {
        painter->setTransform(effect);
        painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter->translate(offset);
        if (opacityPercent != 100)
            painter->setOpacity(opacityPercent / 100.0);
        painter->drawImage(QPointF(0, 0), image);
    }
    painter->restore();
}

const QImage& EditorObjectItem::embossLightMap(const EmbossRelief& relief)
{
    EffectImageCache& cache = emboss().image;
    // Only the size is compared here. A new depth, angle or softness reaches the picture because
    // embossChanged marks the cache dirty. The reference returned is to the cached picture, which
    // the next store replaces.
    if (cache.needsUpdate(QSizeF(relief.size)))
        cache.store(embossPathLightMap(relief.path, relief.size,
                                       objectEmbossParams(relief.depth, emboss().angle, emboss().softness)),
                    QSizeF(relief.size));
    return cache.image;
}

void EditorObjectItem::paintLongShadowImage(QPainter* painter, const QRectF& bounds, const QImage& image, double length)
{
    if (image.isNull())
        return;
    // Must be asked with the same bounds the picture was rendered for, or it would be scaled back
    // by another factor.
    const double d = longShadow().renderDivisor(bounds);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    // Replaces the painter's transform, so bounds have to be device coordinates.
    QTransform t;
    t.translate(bounds.center().x(), bounds.center().y());
    // The silhouette was rendered on screen, rotation included: only the shadow's angle turns it.
    t.rotate(90.0 - longShadow().angle);
    t.scale(d, d);
    // The canvas turned the silhouette's centre onto the middle of its first columns, in whole
    // pixels; the trail columns follow.
    const int trail = std::isfinite(length / d) ? int(std::ceil(std::clamp(length / d, 0.0, 65536.0))) : 0;
    // For a picture 300 wide and 100 high with a trail of 200, the silhouette fills the first 100
    // columns, so the point (50, 50) is put on the centre of bounds.
    t.translate(-double((image.width() - trail) / 2), -double(image.height() / 2));
    painter->setTransform(t);
    const int o = longShadow().brush.opacity();
    if (o < 255)
        painter->setOpacity(o / 255.0);
    painter->drawImage(QPointF(0, 0), image);
    painter->restore();
}

QImage EditorObjectItem::renderSilhouette(const QRectF& rect, const QRectF& bounds, int divisor, const QTransform& transform)
{
    const int d = std::max(1, divisor);
    const QSize size(std::max(1, int(std::ceil(bounds.width() / d))), std::max(1, int(std::ceil(bounds.height() / d))));
    QImage argb(size, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    {
        QPainter p(&argb);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Read from the last call to the first: the shape goes through the given transform, the
        // centre of bounds moves to the origin, the result shrinks by the divisor and lands in the
        // middle of the picture. Hence bounds must be in the transform's target coordinates.
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.scale(1.0 / d, 1.0 / d);
        p.translate(-bounds.center().x(), -bounds.center().y());
        p.setTransform(transform, true);
        // The order matters only for kind 1: its outline goes first, and the fill is added just
        // when no outline, or one of type 0, is there.
        if (kind() == 1) {
            paintOutline(&p, rect, true);
            if (!hasOutline() || outline().type == 0)
                paintFill(&p, rect, true);
        } else {
            paintFill(&p, rect, true);
            paintOutline(&p, rect, true);
        }
    }
    // Coverage is the silhouette's grey level.
    QImage grey(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            out[x] = uchar(qAlpha(in[x]));
    }
    return grey;
}

QBrush EditorObjectItem::longShadowBrush(const QRectF& rect, const QSize& imageSize, const QSizeF& scale, double length)
{
    const EditorObjectLongshadowVar& var = longShadow();
    const double phi = var.angle - 90.0;
    const QRectF r = rect.normalized();
    if (var.type == 0) {
        CoBrush b = var.brush;
        if (b.type() == CoBrush::Gradient || b.type() == CoBrush::Texture) {
            // A gradient or texture spans the rectangle of the built shadow paths and not the
            // object's own, so it is sized to that rectangle and moved to its centre.
            const QRectF cache = var.paths.rect;
            QBrush q = b.toQBrush(cache.size());
            q.setTransform(q.transform() * QTransform::fromTranslate(cache.center().x(), cache.center().y()));
            return q;
        }
        return b.toQBrush(r.size(), refSize());
    }
    if (var.type == 2) {
        CoBrush b = var.opacityBrush;
        if (b.type() == CoBrush::Gradient || b.type() == CoBrush::Texture) {
            QBrush q = b.toQBrush(QSizeF(imageSize));
            QTransform t;
            t.translate(imageSize.width() / 2.0, imageSize.height() / 2.0);
            // paintLongShadowImage later turns the picture by 90 - angle. Turning the pattern by
            // angle - 90 first cancels that, so it stands upright on screen.
            t.rotate(phi);
            q.setTransform(q.transform() * t);
            return q;
        }
        QBrush q = b.toQBrush(r.size(), refSize());
        QTransform t;
        t.translate((imageSize.width() - std::ceil(length)) / 2.0, imageSize.height() / 2.0);
        t.rotate(phi);
        t.scale(scale.width(), scale.height());
        q.setTransform(q.transform() * t);
        return q;
    }
    // Any other type gets an empty brush; type 1 takes its colours from the gradient in
    // paintSilhouetteLongShadow.
    return QBrush();
}

QRectF EditorObjectItem::transformedBounds(const QRectF& rect, const QTransform& transform, double margin)
{
    // The margin is added before mapping and so grows with the transform: 5 under a scale of 2
    // becomes 10.
    QRectF r = rect.normalized();
    if (margin > 0.0)
        r.adjust(-margin, -margin, margin, margin);
    return transform.map(QPolygonF(r)).boundingRect();
}

double EditorObjectItem::horizontalScale(const QRectF& rect, const QTransform& transform)
{
    const QRectF r = rect.normalized();
    if (r.width() <= 0.0)
        return 1.0;
    // Measured along the mapped top edge, so a rotation does not disturb it: a 100 wide box drawn
    // 200 long at any angle gives 2.
    return QLineF(transform.map(r.topLeft()), transform.map(r.topRight())).length() / r.width();
}

double EditorObjectItem::longShadowScreenLength(const QRectF& rect, const QTransform& transform) const
{
    const QPointF o = longShadow().offset;
    // An offset of (30, 40) is 50 long, and at a scale of 2 that makes 100 screen pixels.
    return std::hypot(o.x(), o.y()) * horizontalScale(rect, transform);
}

void EditorObjectItem::paintSilhouetteLongShadow(QPainter* painter, const QRectF& rect, const QRectF& bounds)
{
    const QTransform t = painter->transform();
    const double length = longShadowScreenLength(rect, t);
    const int d = std::max(1, longShadow().renderDivisor(bounds));
    EffectImageCache& cache = longShadow().image;
    // Only the size of bounds is compared, so a new angle, colour or curve relies on
    // longShadowChanged having marked the cache dirty.
    if (cache.needsUpdate(bounds.size())) {
        // The silhouette is rendered under the screen transform, centred on bounds.
        const QImage silhouette = renderSilhouette(rect, bounds, d, t);
        const int angle = int(90 - longShadow().angle);
        QImage image;
        // Type 1 gets its coloured picture straight from the extrusion. The others get a coverage
        // mask first, which then shapes a canvas filled with the brush.
        if (longShadow().type == 1) {
            CoGradientData gradient = longShadow().gradient;
            image = longShadowGradientExtrusion(silhouette, length / d, angle, gradient.toLinearGradient());
            if (!image.isNull())
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        } else {
            const QImage mask = longShadowOpacityExtrusion(silhouette, length / d, angle, longShadow().opacityCurve);
            // No canvas (a bad length, or one too large to hold) draws no shadow.
            if (mask.isNull()) {
                // Storing the empty picture drops the earlier shadow, which belonged to other
                // settings.
                cache.store(QImage(), bounds.size());
                return;
            }
            const double sc = horizontalScale(rect, t) / d;
            image = QImage(mask.size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(image.rect(), longShadowBrush(rect, mask.size(), QSizeF(sc, sc), length));
            }
            // Up to here the whole canvas is filled; the grey levels of the mask now become its
            // coverage.
            image.setAlphaChannel(mask);
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        cache.store(image, bounds.size());
    }
    painter->save();
    // paintLongShadowImage works in device coordinates.
    paintLongShadowImage(painter, bounds, cache.image, length);
    painter->restore();
}

// Lets draw() paint several overlapping parts in normal order and then slips the result behind the
// target as one piece. False means the device is no image and the caller has to paint another way.
bool EditorObjectItem::paintLayerBehind(QPainter* painter, QImage::Format format, QPainter::RenderHints hints,
                                        const std::function<void(QPainter*)>& draw)
{
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const auto* deviceImage = static_cast<const QImage*>(device);
    QImage layer(deviceImage->size(), format == QImage::Format_Invalid ? deviceImage->format() : format);
    // Still true when the layer cannot be held: the effect is left out, and the caller does not
    // take its other road.
    if (layer.isNull())
        return true;
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setTransform(painter->transform());
        draw(&p);
    }
    painter->save();
    painter->resetTransform();
    painter->setRenderHints(hints);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter->drawImage(QPointF(0, 0), layer);
    painter->restore();
    return true;
}

QImage EditorObjectItem::effectMask(const QSize& size, const QColor& colour, const QTransform& place,
                                    const QPainterPath& path, double penWidth, Qt::PenCapStyle cap,
                                    QPainter::RenderHints hints)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // The mask is the reverse of the path: the colour fills everything, and the path is cut out of
    // it, since Source mode writes the transparent brush instead of blending it.
    image.fill(colour);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHints(hints);
    p.setTransform(place);
    p.setBrush(Qt::transparent);
    // The stroke puts the colour back along the edge, and half of it lies inside the path: a pen
    // of 10 brings the colour 5 units inwards.
    if (penWidth > 0.0)
        p.setPen(QPen(colour, penWidth, Qt::SolidLine, cap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
    p.drawPath(path);
    return image;
}

const QImage& EditorObjectItem::innerEffectImage(EffectImageCache& cache, const QSize& size, const QColor& colour,
                                                 const QTransform& place, const std::function<QPainterPath()>& path,
                                                 double penWidth, QPainter::RenderHints hints, int radius, double blur)
{
    if (!cache.needsUpdate(QSizeF(size)))
        return cache.image;
    // The path is built by a call, so its cost arises only when the cache is stale. The cache
    // looks at the size alone; a change of colour or blur must have marked it dirty.
    QImage image = effectMask(size, colour, place, path(), penWidth, Qt::RoundCap, hints);
    if (radius > 0 && !image.isNull())
        blurImage(image, float(blur));
    cache.store(image, QSizeF(size));
    return cache.image;
}

QPointF EditorObjectItem::innerShadowOffset(double h) const
{
    QTransform turn;
    turn.rotate(innerShadow().angle);
    // With h = 200 and an offset of 50 the shift is 200 * 0.5 * 0.5 = 50 units; an angle of 90
    // turns it to (0, 50), straight down.
    return turn.map(QPointF(h * 0.5 * innerShadow().offset / 100.0, 0.0));
}

QPainterPath EditorObjectItem::longShadowFar(const QPainterPath& near, const QPointF& offset, int perspective)
{
    QTransform move = QTransform::fromTranslate(offset.x(), offset.y());
    if (perspective != 0) {
        const double f = std::clamp((perspective + 100) / 100.0, 0.001, 2.0);
        // The far end is scaled about its own centre after the move, so perspective changes its
        // size but not where it lies: 50 gives 1.5 times the near shape.
        const QPointF c = near.boundingRect().center() + offset;
        move = move * QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(f, f)
               * QTransform::fromTranslate(c.x(), c.y());
    }
    return move.map(near);
}

// The painting code calls these hooks without asking whether a kind has such a part, so the
// versions here draw nothing.
void EditorObjectItem::paintFill(QPainter*, const QRectF&, bool) {}
void EditorObjectItem::paintOutline(QPainter*, const QRectF&, bool) {}
void EditorObjectItem::paintOverlayMask(QPainter*, const QRectF&) {}
void EditorObjectItem::paintShadowShape(QPainter*, const QRectF&) {}
void EditorObjectItem::paintAfter(QPainter*, const QRectF&) {}

// Hit tests and bounds

bool EditorObjectItem::isValidSize() const
{
    const QSizeF s = m_rect.normalized().size();
    // A line may be flat, so 3 units in one direction are enough; a box needs them in both.
    if (isLine())
        return s.width() >= 3.0 || s.height() >= 3.0;
    return s.width() >= 3.0 && s.height() >= 3.0;
}

bool EditorObjectItem::handleGuideOrigin(int index, QPointF* origin) const
{
    Q_UNUSED(index)
    Q_UNUSED(origin)
    return false;
}

void EditorObjectItem::moveHandle(int index, const QPointF& scenePos, double snapTolerance, bool byUser)
{
    Q_UNUSED(index)
    Q_UNUSED(scenePos)
    Q_UNUSED(snapTolerance)
    Q_UNUSED(byUser)
}

QRectF EditorObjectItem::widenedRect(const QSizeF& minimumSize) const
{
    QRectF r = m_rect.normalized();
    // isEmpty() is true as soon as one side is 0 or less, so a minimum has to give both sides to
    // have an effect.
    if (minimumSize.isEmpty())
        return r;
    if (r.width() < minimumSize.width()) {
        // Grown equally on both sides to keep the centre: a width of 4 with a minimum of 10 gets 3
        // more left and right.
        const double grow = (minimumSize.width() - r.width()) / 2.0;
        r.adjust(-grow, 0, grow, 0);
    }
    if (r.height() < minimumSize.height()) {
        const double grow = (minimumSize.height() - r.height()) / 2.0;
        r.adjust(0, -grow, 0, grow);
    }
    return r;
}

QPainterPath EditorObjectItem::backgroundShape(const QSizeF& minimumSize) const
{
    Q_UNUSED(minimumSize)
    return QPainterPath();
}

QPainterPath EditorObjectItem::shape(const QSizeF& minimumSize) const
{
    QPainterPath path;
    path.addRect(widenedRect(minimumSize));
    return path;
}

bool EditorObjectItem::contains(const QPointF& point, const QSizeF& minimumSize) const
{
    return shape(minimumSize).contains(point);
}

QRectF EditorObjectItem::boundsIn(const QTransform& transform, int mode) const
{
    // Built from the two mapped end points and left unnormalized, so the direction of the line
    // survives.
    if (mode != 255 && isLine())
        return QRectF(transform.map(m_rect.topLeft()), transform.map(m_rect.bottomRight()));
    QRectF bounds = transform.map(shape(QSizeF(0, 0))).boundingRect();
    if (mode == 255) {
        const double extent = outlineExtent();
        // Added after mapping, so the outline's extent is in target units and is not scaled by the
        // transform.
        if (extent != 0.0)
            bounds.adjust(-extent, -extent, extent, extent);
        const QPainterPath background = backgroundShape(QSizeF(0, 0));
        if (!background.isEmpty())
            bounds |= transform.map(background).boundingRect();
    }
    return bounds;
}

QRectF EditorObjectItem::sceneBoundsOf(const QRectF& rect) const
{
    QRectF r = rect;
    // The distortion works in the item's own coordinates and has to come before the mapping to the
    // scene.
    if (isDistorted())
        r = distortionTransform(rect).map(QPolygonF(rect)).boundingRect();
    return mapToScene(r).boundingRect();
}

QRectF EditorObjectItem::boundsWithShadow(const QRectF& rect) const
{
    const QRectF content = contentBounds(rect.normalized(), 255);
    // content is normalized, while drawItem flips the painter for a mirrored rectangle and the
    // shadow with it; the signs turn the offset the same way.
    const double sx = rect.left() > rect.right() ? -1.0 : 1.0;
    const double sy = rect.top() > rect.bottom() ? -1.0 : 1.0;
    switch (shadowMode()) {
    case DropShadow: {
        const double grow = 2.0 * std::max(0.0, shadow().dropRadiusEffective);
        const QPointF offset(sx * shadow().dropOffset.x(), sy * shadow().dropOffset.y());
        return content | content.adjusted(-grow, -grow, grow, grow).translated(offset);
    }
    case OuterShadow: {
        const QSizeF margin = strokeMargin();
        const double length = std::max(0.0, shadow().outerLengthEffective);
        const double grow = 2.0 * std::max(0.0, shadow().outerRadiusEffective);
        const double gx = margin.width() + length + grow;
        const double gy = margin.height() + length + grow;
        return content | content.adjusted(-gx, -gy, gx, gy);
    }
    case LongShadow: {
        QRectF copy = content;
        // A negative perspective counts as 0 here, so a shrinking far end is bounded at full size:
        // -50 gives a factor of 1 and not 0.5.
        const int p = longShadow().perspective;
        if (p != 0)
            copy = scaledAboutCentre(copy, perspectiveScale(std::max(p, 0)));
        const QPointF offset(sx * longShadow().offset.x(), sy * longShadow().offset.y());
        return content | copy.translated(offset);
    }
    default:
        return content;
    }
}

QRectF EditorObjectItem::overlayRect(const QRectF& rect) const
{
    if (m_overlay.type() == 1)
        return contentBounds(rect.normalized(), -4);
    QRectF bounds = contentBounds(rect.normalized(), -3);
    if (shadowMode() == LongShadow) {
        QRectF copy = bounds;
        const int p = longShadow().perspective;
        if (p != 0)
            copy = scaledAboutCentre(copy, perspectiveScale(p));
        // No signs are needed for a mirrored box, unlike in boundsWithShadow: drawItem has already
        // flipped the painter when this rectangle is used.
        bounds |= copy.translated(longShadow().offset);
    }
    return bounds;
}

// Geometry

bool EditorObjectItem::setRefSize(const QSizeF& size)
{
    // Only stores the size and tells whether it changed; repainting and effect geometry are left
    // to the caller.
    if (sameReal(size.width(), m_refSize.width()) && sameReal(size.height(), m_refSize.height()))
        return false;
    m_refSize = size;
    return true;
}

void EditorObjectItem::setRect(const QRectF& rect, Qt::Alignment fixedSides)
{
    Q_UNUSED(fixedSides)
    applyRect(rect, 0);
}

void EditorObjectItem::applyRect(const QRectF& rect, int anchorPosition)
{
    const QRectF next = anchorPosition != 0 ? alignedRect(rect, anchorPosition) : rect;
    // Stopping on an equal rectangle also ends the loop when a slot of rectChanged sets the same
    // rectangle again.
    if (sameRect(next, m_rect))
        return;
    // The scene needs this before m_rect changes, while the old bounds can still be asked for. The
    // hook runs before the signal, so listeners find the item's own state brought up to date.
    prepareGeometryChange();
    m_rect = next;
    update();
    onRectChanged(m_rect);
    emit rectChanged(m_rect);
}

void EditorObjectItem::storeRect(const QRectF& rect)
{
    // Compares exactly and calls neither the hook nor the signal, unlike applyRect; whoever uses
    // it has to see to what depends on the rectangle.
    if (rect == m_rect)
        return;
    prepareGeometryChange();
    m_rect = rect;
    update();
}

QRectF EditorObjectItem::alignedRect(const QRectF& newRect, int position) const
{
    if (position < 1 || position > 9)
        return newRect;
    // Keeps the named point still: from a box 0 to 100 wide to one 0 to 60 wide at position 3, the
    // new one moves right by 40 and both end at 100.
    return newRect.translated(pointAt(m_rect, position) - pointAt(newRect, position));
}

void EditorObjectItem::setRectAnchored(const QRectF& rect)
{
    applyRect(rect, m_anchor);
    centerOrigin();
}

void EditorObjectItem::centerOrigin()
{
    const QPointF centre = m_rect.center();
    // The position takes the centre, turned by the item's rotation, and the rectangle then gives
    // it back, so the object stays in place. With pos (10, 10) and a box (0, 0, 100, 50), pos
    // becomes (60, 35) and the box starts at (-50, -25). The centre is read first because both
    // calls change what it would be.
    setPos(mapToParent(centre));
    setRect(m_rect.translated(-centre), Qt::Alignment());
}

void EditorObjectItem::scaleBy(double factor)
{
    // Set before the rectangle, so the hook that a new rectangle runs already finds the new
    // reference size.
    setRefSize(m_refSize * factor);
    setRect(QRectF(m_rect.left() * factor, m_rect.top() * factor, m_rect.width() * factor,
                   m_rect.height() * factor),
            Qt::Alignment());
    setPos(pos() * factor);
}

QRectF EditorObjectItem::fitAspectRatio(const QRectF& rect, Qt::Alignment fixedSides, double aspectWidth,
                                        double aspectHeight)
{
    if (!(aspectWidth > 0.0) || !(aspectHeight > 0.0))
        return rect;
    QRectF r = rect;
    const bool vertical = fixedSides & (Qt::AlignTop | Qt::AlignBottom);
    const bool horizontal = fixedSides & (Qt::AlignLeft | Qt::AlignRight);
    // The width leads for corners, for left and right sides and for no fixed side. The height
    // leads only when a top or bottom side alone is fixed.
    if (!vertical || horizontal) {
        const double h = std::abs(r.width() * aspectHeight / aspectWidth);
        // Remembers a flipped box, since the height computed above has no sign: at 2:1 a width of
        // 200 gives 100, laid upwards or downwards from the fixed side.
        const bool mirrored = r.top() > r.bottom();
        if (fixedSides & Qt::AlignTop) {
            r.setBottom(mirrored ? r.top() - h : r.top() + h);
        } else if (fixedSides & Qt::AlignBottom) {
            r.setTop(mirrored ? r.bottom() + h : r.bottom() - h);
        } else {
            // The centre is taken before setTop, which would move it.
            const double c = r.center().y();
            r.setTop(mirrored ? c + h / 2.0 : c - h / 2.0);
            r.setBottom(mirrored ? c - h / 2.0 : c + h / 2.0);
        }
    } else {
        // A height of 50 at 2:1 gives a width of 100, spread 50 to each side of the centre.
        const double w = std::abs(r.height() * aspectWidth / aspectHeight);
        const bool mirrored = r.left() > r.right();
        if (fixedSides & Qt::AlignLeft) {
            r.setRight(mirrored ? r.left() - w : r.left() + w);
        } else if (fixedSides & Qt::AlignRight) {
            r.setLeft(mirrored ? r.right() + w : r.right() - w);
        } else {
            const double c = r.center().x();
            r.setLeft(mirrored ? c + w / 2.0 : c - w / 2.0);
            r.setRight(mirrored ? c - w / 2.0 : c + w / 2.0);
        }
    }
    return r;
}

int EditorObjectItem::opacityPercent() const
{
    return qRound(opacity() * 100.0);
}

void EditorObjectItem::setOpacityPercent(int percent)
{
    setOpacity(percent / 100.0);
}

int EditorObjectItem::rotationDegrees() const
{
    return wholeDegrees(rotation(), true);
}

void EditorObjectItem::setRotationDegrees(int degrees)
{
    // Compared in whole degrees: an item at 30.4 that is told 30 keeps 30.4.
    if (degrees == rotationDegrees())
        return;
    setRotation(degrees);
    onRotationChanged(degrees);
}

double EditorObjectItem::normalizeAngle(double degrees)
{
    // The remainder is exact at any size (a stored angle of 1e285 gave one far outside the
    // range, which the frames then cast to int); an angle that is no number is none.
    if (!std::isfinite(degrees))
        return 0.0;
    // The remainder keeps the sign and lies within one turn, so a single correction is enough: 270
    // gives -90 and 350 gives -10. Both 180 and -180 stay as they are.
    double v = std::fmod(degrees, 360.0);
    if (v > 180.0)
        v -= 360.0;
    else if (v < -180.0)
        v += 360.0;
    return v;
}

// Anchoring

QPointF EditorObjectItem::anchoredPosition() const
{
    const QRectF& r = m_anchorRefRect;
    const double w = std::abs(m_rect.width());
    const double h = std::abs(m_rect.height());
    // Needs an anchor from 1 to 9, which the callers check. Anchor 6 is column 2, row 1: in a
    // reference 1000 x 500 at the origin, an object 200 wide gets (900, 250). That is where its
    // centre belongs, so the rectangle is taken to lie round the item's origin, as centerOrigin
    // leaves it.
    const int column = (m_anchor - 1) % 3;
    const int row = (m_anchor - 1) / 3;
    const double x = column == 0 ? r.left() + w / 2.0 : (column == 1 ? r.center().x() : r.right() - w / 2.0);
    const double y = row == 0 ? r.top() + h / 2.0 : (row == 1 ? r.center().y() : r.bottom() - h / 2.0);
    return QPointF(x, y);
}

void EditorObjectItem::setAnchor(int anchor)
{
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    // A newly chosen anchor starts without an offset, so the object jumps onto it. Anchor 0 moves
    // nothing.
    applyAnchor(QPointF(0, 0));
}

void EditorObjectItem::applyAnchor(const QPointF& offset)
{
    m_anchorOffset = offset;
    if (m_anchor < 1 || m_anchor > 9)
        return;
    setPos(anchoredPosition() + offset);
    emit anchorChanged();
}

void EditorObjectItem::setAnchorRefRect(const QRectF& rect)
{
    m_anchorRefRect = rect;
    // The kept offset is applied again, so an anchored object follows its reference rectangle.
    applyAnchor(m_anchorOffset);
}

void EditorObjectItem::updateAnchorOffset()
{
    // The reverse of applyAnchor: after a free move it finds the offset that gives the present
    // position back.
    m_anchorOffset = m_anchor >= 1 && m_anchor <= 9 ? pos() - anchoredPosition() : QPointF(0, 0);
    emit anchorChanged();
}

int EditorObjectItem::anchorFromName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    for (int i = 1; i <= 9; ++i) {
        if (name == ObjectTables::anchorName(i))
            return i;
    }
    return 0;
}

QString EditorObjectItem::anchorName(int anchor)
{
    return ObjectTables::anchorName(anchor);
}

void EditorObjectItem::saveStartGeometry()
{
    m_startRect = m_rect;
    m_startPos = pos();
    m_startRotation = wholeDegrees(rotation(), false);
}

// Distortion and overlay

void EditorObjectItem::setDistortionEnabled(bool enabled)
{
    if (enabled == m_distortion.isEnabled())
        return;
    // Asked for before the switch, while the scene can still see the old bounds. The hook gets
    // true for switching on or off, and false when only the quad changed.
    prepareGeometryChange();
    m_distortion.setEnabled(enabled);
    onDistortionChanged(true);
    emit distortionChanged();
    update();
}

void EditorObjectItem::setDistortionQuad(const QPolygonF& quad)
{
    m_distortion.setQuad(quad);
    // The quad is kept even while the distortion is off, but then nothing on screen depends on it.
    if (!m_distortion.isEnabled())
        return;
    onDistortionChanged(false);
    prepareGeometryChange();
    emit distortionChanged();
    update();
}

void EditorObjectItem::notifyDistortionChanged()
{
    onDistortionChanged(false);
    prepareGeometryChange();
    emit distortionChanged();
}

void EditorObjectItem::setOverlayEnabled(bool enabled)
{
    if (enabled == m_overlay.isEnabled())
        return;
    m_overlay.setEnabled(enabled);
    // paintOuterShadow draws the overlay's background layers into the shadow picture, so that has
    // to be made again.
    markDirty(ShadowImage);
    update();
}

QPolygonF EditorObjectItem::expandedQuad(const QRectF& rect, double top, double bottom, double left,
                                         double right) const
{
    QRectF r = rect;
    // A side shorter than 2 units is opened up, so that each edge has a length and with it a
    // direction.
    if (std::abs(r.width()) < 2.0) {
        const double s = r.left() > r.right() ? -1.0 : 1.0;
        const double l = r.left();
        r.setLeft(l - s);
        r.setRight(l + s);
    }
    if (std::abs(r.height()) < 2.0) {
        const double t = r.top() > r.bottom() ? -1.0 : 1.0;
        const double t0 = r.top();
        const double b0 = r.bottom();
        r.setTop(t0 - t);
        r.setBottom(b0 + t);
    }
    QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    if (isDistorted()) {
        const QTransform transform = distortionTransform(rect);
        for (QPointF& corner : corners)
            corner = transform.map(corner);
    }
    // Edge i runs from corner i to corner i + 1: top, right, bottom, left.
    const double distances[4] = {top, right, bottom, left};
    QPolygonF result;
    for (int i = 0; i < 4; ++i) {
        const int previous = (i + 3) % 4;
        const QPointF& corner = corners[i];
        const QPointF u1 = unitDirection(corners[previous], corner);
        const QPointF u2 = unitDirection(corner, corners[(i + 1) % 4]);
        // Turns the edge's direction by a quarter to point outwards: the top edge runs (1, 0), and
        // its normal is (0, -1), which is up.
        const QPointF n1(u1.y(), -u1.x());
        const QPointF n2(u2.y(), -u2.x());
        const double d1 = distances[previous];
        const double d2 = distances[i];
        const double sine = u1.x() * u2.y() - u1.y() * u2.x();
        const double cosine = u1.x() * u2.x() + u1.y() * u2.y();
        // The two edges run on in one line, or one has no length, so the moved edges have no
        // usable crossing point.
        if (std::abs(sine) < 0.001) {
            result << corner;
        } else if (std::abs(cosine) < 0.001) {
            // At a right angle the two shifts simply add. For a box 100 x 50 at the origin with
            // top 10 and right 5, the corner (100, 0) moves to (105, -10).
            result << corner + n1 * d1 + n2 * d2;
        } else {
            // At other angles, after a distortion, adding the shifts would miss both edges; the
            // corner is where the two moved edges cross.
            const QPointF p1 = corner + n1 * d1;
            const QPointF p2 = corner + n2 * d2;
            result << lineIntersection(lineThroughPoints(p1, p1 + u1), lineThroughPoints(p2, p2 + u2));
        }
    }
    return result;
}

QPolygonF EditorObjectItem::expandedQuadPercent(const QRectF& rect, double top, double bottom, double left,
                                                double right, double reference, double extra) const
{
    // The percentages are of reference, and extra is added in plain units: 10 of 200 with an extra
    // of 3 makes 23.
    return expandedQuad(rect, top * reference / 100.0 + extra, bottom * reference / 100.0 + extra,
                        left * reference / 100.0 + extra, right * reference / 100.0 + extra);
}

QPolygonF EditorObjectItem::expandedQuadUniform(const QRectF& rect, double a, double b, double c, double d,
                                                double reference, double extra) const
{
    // The largest value serves all four sides, and the 0 in the list keeps negative values from
    // pulling the quad inwards.
    const double v = std::max({a, b, c, d, 0.0});
    return expandedQuadPercent(rect, v, v, v, v, reference, extra);
}

// Style hooks

void EditorObjectItem::outlineChanged(int code)
{
    // Codes 1 and 4 can also change the bounds, so the scene is told. Every code remakes the
    // shadow picture.
    if (code == 1 || code == 4) {
        markDirty(LongShadowCaches);
        prepareGeometryChange();
    } else if (code == 2) {
        markDirty(LongShadowCaches);
    }
    markDirty(ShadowImage);
    update();
}

void EditorObjectItem::longShadowChanged(int code)
{
    // Three grades: remake the pictures, also recompute the offset, also announce new bounds. A
    // code that is not listed only repaints.
    switch (code) {
    case 1: case 6: case 7: case 8:
        markDirty(LongShadowCaches);
        break;
    case 2: case 4:
        markDirty(LongShadowCaches);
        updateEffectGeometry();
        break;
    case 3: case 9:
        markDirty(LongShadowCaches);
        updateEffectGeometry();
        prepareGeometryChange();
        break;
    default:
        break;
    }
    update();
}

void EditorObjectItem::shadowChanged(int code)
{
    switch (code) {
    // The picture is not marked here: when the new geometry changes the margins, the key in
    // paintOuterShadow no longer matches and it is remade.
    case 1: case 2: case 3: case 5: case 6:
        updateEffectGeometry();
        break;
    case 4: case 7:
        markDirty(ShadowImage);
        break;
    case 8: case 9:
        markDirty(ShadowImage);
        updateEffectGeometry();
        break;
    default:
        break;
    }
    update();
}

void EditorObjectItem::innerGlowChanged(int code)
{
    Q_UNUSED(code)
    markDirty(InnerGlowImage);
    update();
}

void EditorObjectItem::innerShadowChanged(int code)
{
    // Angle and offset only move the image.
    if (code == 1 || code == 2 || code == 3 || code == 6)
        markDirty(InnerShadowImage);
    update();
}

void EditorObjectItem::embossChanged(int code)
{
    // The opacity is applied when painting.
    if (code != 6)
        markDirty(EmbossImage);
    update();
}

void EditorObjectItem::backgroundChanged(int code)
{
    // Code 2 is the one change treated as leaving the bounds alone.
    if (code != 2)
        prepareGeometryChange();
    update();
}

void EditorObjectItem::shadowModeChanged(int mode)
{
    // Rotations while no drop shadow was on left its offset behind; bring it up to date now.
    if (mode == DropShadow || mode == OuterShadow)
        updateEffectGeometry();
    markDirty(LongShadowCaches);
    prepareGeometryChange();
    update();
}

void EditorObjectItem::updateEffectGeometryFor(double reference, double strokeReference)
{
    // The update stands left of the mode test on purpose: the values are brought up to date
    // whichever shadow is on, while the scene is told only when the shadow that changed is
    // showing.
    if (shadow().updateGeometry(reference, m_rect, rotationDegrees(), strokeReference)
        && (shadowMode() == DropShadow || shadowMode() == OuterShadow))
        prepareGeometryChange();
    if (longShadow().updateOffset(reference, m_rect) && shadowMode() == LongShadow)
        prepareGeometryChange();
}

// Property maps

QVariantMap EditorObjectItem::saveBaseProperties(int mode) const
{
    QVariantMap map;
    map.insert(QStringLiteral("opacity"), opacity());
    map.insert(QStringLiteral("visible"), isVisible());
    // Mode 1 leaves out placement, anchor, distortion and overlay; mode 2 leaves out only the
    // anchor's reference rectangle.
    if (mode != 1) {
        map.insert(QStringLiteral("rect"), m_rect);
        map.insert(QStringLiteral("pos"), pos());
        map.insert(QStringLiteral("rotation"), rotation());
        map.insert(QStringLiteral("refSize"), m_refSize);
        map.insert(QStringLiteral("anchor"), anchorName(m_anchor));
        const bool anchored = m_anchor != 0;
        map.insert(QStringLiteral("anchorX"), anchored ? m_anchorOffset.x() : 0.0);
        map.insert(QStringLiteral("anchorY"), anchored ? m_anchorOffset.y() : 0.0);
        if (mode != 2)
            map.insert(QStringLiteral("anchorRefRect"), m_anchorRefRect);
        map.insert(QStringLiteral("compositionMode"), ColorUtil::compositionModeName(m_compositionMode));
        map.insert(QStringLiteral("distortion"), m_distortion.save());
        map.insert(QStringLiteral("overlay"), m_overlay.toVariant());
    }
    saveProperties(map, mode);
    return map;
}

void EditorObjectItem::loadBaseProperties(const QVariantMap& map, int mode)
{
    // Stays set through the hooks below, so they can tell a load from a change made by the user.
    m_loading = true;
    prepareGeometryChange();
    // The fields are written directly: no rectChanged goes out while the rest still holds the old
    // object's values.
    m_rect = toRect(map, QStringLiteral("rect"), QRectF());
    setPos(toPoint(map, QStringLiteral("pos"), QPointF(0, 0)));
    setRotation(toReal(map, QStringLiteral("rotation"), 0.0));
    setOpacity(toReal(map, QStringLiteral("opacity"), 1.0));
    setVisible(toBool(map, QStringLiteral("visible"), true));
    m_refSize = toSize(map, QStringLiteral("refSize"), QSizeF(0, 0));
    const int anchor = anchorFromName(map.value(QStringLiteral("anchor")).toString());
    QPointF offset(0, 0);
    if (anchor != 0)
        offset = QPointF(toReal(map, QStringLiteral("anchorX"), 0.0), toReal(map, QStringLiteral("anchorY"), 0.0));
    m_anchorRefRect = toRect(map, QStringLiteral("anchorRefRect"), QRectF());
    m_fastMode = false;
    setCompositionMode(QPainter::CompositionMode(
        ColorUtil::compositionModeFromName(map.value(QStringLiteral("compositionMode")).toString())));
    // Runs after the rectangle, the rotation and the reference size are in place, so a kind can
    // build on them.
    loadProperties(map, mode);
    afterLoad();
    m_distortion.load(map.value(QStringLiteral("distortion")));
    onDistortionChanged(false);
    prepareGeometryChange();
    emit distortionChanged();
    m_overlay.fromVariant(map.value(QStringLiteral("overlay")));
    // setAnchor would reset the offset, so the anchor is written directly and applied with the
    // loaded one, which replaces the loaded position. When both equal what the item has, the
    // loaded position stands.
    if (anchor != m_anchor || !samePoint(offset, m_anchorOffset)) {
        m_anchor = anchor;
        applyAnchor(offset);
    }
    onRectChanged(m_rect);
    m_loading = false;
    onRotationChanged(wholeDegrees(rotation(), false));
    // Several caches compare only sizes, so without this a picture of the former content would
    // pass as fresh when the new box has the same size.
    markDirty(AllCaches);
    update();
}
