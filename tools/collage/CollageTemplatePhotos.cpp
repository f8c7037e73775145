// The photo side of the collage template: fitting and framing region photos, the photo swap
// and painting.
#include "tools/collage/CollageTemplate.h"

#include "common/math/Geometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Moves r inside a w x h picture, shrinking it where it is larger.
QRectF fitRectInto(QRectF r, double w, double h)
{
    // Shrinking comes first, since a side longer than the picture could not be shifted inside it.
    // Afterwards a shift is enough: in a picture 100 wide, a rect from 90 to 110 is moved to
    // 80..100 and keeps its width.
    if (r.width() > w) {
        r.setLeft(0);
        r.setRight(w);
    }
    if (r.height() > h) {
        r.setTop(0);
        r.setBottom(h);
    }
    if (r.left() < 0)
        r.moveLeft(0);
    if (r.top() < 0)
        r.moveTop(0);
    if (r.right() > w)
        r.moveRight(w);
    if (r.bottom() > h)
        r.moveBottom(h);
    return r;
}

// The vector d seen in a photo turned by a degrees, its larger component made 1.
QPointF swapDir(const QPointF& d, int angle)
{
    // The turn goes against the photo's angle because drawHolder uses the result after it has
    // rotated the painter. d = (30, 40) gives (0.75, 1) at 0 degrees and (1, -0.75) at 90.
    const double a = degreesToRadians(angle);
    const double x = d.x() * std::cos(a) + d.y() * std::sin(a);
    const double y = d.y() * std::cos(a) - d.x() * std::sin(a);
    const double m = std::max(std::fabs(x), std::fabs(y));
    // Two regions with the same centroid give no direction. The null point makes drawHolder leave
    // out the slide, and the division below is never by zero.
    if (m <= 0)
        return QPointF();
    return QPointF(x / m, y / m);
}

} // namespace

// --- region framing ---

void CollageTemplateRegion::fitHolder(CollageTemplateImageHolder& h)
{
    // Works out which part of the photo shows, and has to run again whenever the photo, its angle,
    // its zoom or the region's shape changes. m_frame is the region's box along the photo's own
    // axes, in canvas units; m_sourceRect is the matching box in picture pixels; m_scale is
    // picture pixels per canvas unit. Without a photo or an area the framing is cleared, so the
    // next successful fit centres the photo.
    if (h.m_workImage.isNull() || bounds.isEmpty()) {
        h.m_scale = 1.0;
        h.m_sourceRect = QRectF();
        h.m_frame = QRectF();
        h.m_sourceRectOffset = QPointF();
        return;
    }
    const double w = h.m_workImage.width();
    const double ht = h.m_workImage.height();
    const QPointF c = bounds.center();
    h.m_frame = rotatedPointsBoundingRect(-h.m_angle, polygon, c);
    // The box of a turned polygon need not share the region's centre. drawHolder makes up for the
    // difference after its rotation.
    h.m_sourceRectOffset = c - h.m_frame.center();
    if (h.m_frame.width() <= 0 || h.m_frame.height() <= 0) {
        h.m_scale = 1.0;
        h.m_sourceRect = QRectF();
        return;
    }
    // The largest scale at which the frame still lies inside the picture on both axes. Zoom 100
    // uses it as it is; zoom 200 divides it by 2 or by itself, whichever is larger. With fit 4,
    // zoom 100 gives scale 4, zoom 150 gives 4 / 2.5 = 1.6 and zoom 200 gives 1.
    const double fit = std::min(w / h.m_frame.width(), ht / h.m_frame.height());
    h.m_scale = fit / ((h.m_zoom - 100) * (std::max(2.0, fit) - 1) / 100.0 + 1);
    const QSizeF size(h.m_scale * h.m_frame.width(), h.m_scale * h.m_frame.height());
    if (h.m_sourceRect.isEmpty()) {
        h.m_sourceRect = QRectF((w - size.width()) / 2, (ht - size.height()) / 2, size.width(), size.height());
    } else {
        // A photo framed before keeps its centre through a change of zoom, angle or region. Only
        // the size is new, and fitRectInto then moves the rect if that size reaches past an edge.
        const QPointF centre = h.m_sourceRect.center();
        h.m_sourceRect = QRectF(QPointF(), size);
        h.m_sourceRect.moveCenter(centre);
    }
    h.m_sourceRect = fitRectInto(h.m_sourceRect, w, ht);
}

bool CollageTemplateRegion::setAngle(int angle)
{
    if (angle == holder.m_angle)
        return false;
    holder.m_angle = angle;
    fitHolder(holder);
    return true;
}

bool CollageTemplateRegion::setZoom(int zoom)
{
    // Clamping before the comparison makes a request for 250 at zoom 200 count as no change, so
    // the caller gets false.
    zoom = std::clamp(zoom, 100, 200);
    if (zoom == holder.m_zoom)
        return false;
    holder.m_zoom = zoom;
    fitHolder(holder);
    return true;
}

void CollageTemplateRegion::drawHolder(QPainter* painter, CollageTemplateImageHolder& h) const
{
    if (h.m_hidden || h.m_workImage.isNull() || h.m_scale <= 0)
        return;
    painter->save();
    // ReplaceClip sets aside the caller's clip until restore(), so the region's path alone limits
    // the photo.
    painter->setClipPath(path, Qt::ReplaceClip);
    QImage picture;
    // The copy is matched by scale alone, so code that puts another picture into m_workImage must
    // also drop the cache. A copy is made only under smooth rendering; a fast paint without a
    // match draws m_workImage directly.
    if (h.m_cacheScale > 0 && h.m_scale == h.m_cacheScale) {
        picture = h.m_cache;
    } else if (painter->testRenderHint(QPainter::SmoothPixmapTransform)) {
        h.m_cacheScale = h.m_scale;
        if (h.m_scale <= 1) {
            h.m_cacheScale = 1;
            h.m_cache = h.m_workImage;
        } else {
            h.m_cache = h.m_workImage.scaled(qRound(h.m_workImage.width() / h.m_scale),
                                             qRound(h.m_workImage.height() / h.m_scale), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        }
        picture = h.m_cache;
    }
    // d is the number of work image pixels per pixel of the picture drawn. A cached copy reduced
    // by m_scale has d equal to m_scale, so the painter scaling below becomes 1; the full picture
    // has d = 1.
    double d = h.m_cacheScale;
    if (picture.isNull()) {
        picture = h.m_workImage;
        d = 1;
    }
    const double w = h.m_workImage.width();
    const double ht = h.m_workImage.height();
    // Read from the last call to the first, as the picture's points pass through them: the centre
    // of m_sourceRect goes to the origin, pixels become canvas units, the frame's offset is
    // undone, the photo is turned, and the result lands on the region's centre.
    painter->translate(bounds.center());
    painter->rotate(h.m_angle);
    painter->translate(-h.m_sourceRectOffset);
    painter->scale(d / h.m_scale, d / h.m_scale);
    painter->translate(-h.m_sourceRect.center() / d);
    if (!h.m_swapDirection.isNull()) {
        // The distance that takes the photo just out of the frame at factor 1. With a photo 400
        // wide and a source rect from 100 to 300, moving right by 300 puts its left edge at 300,
        // and moving left by 300 puts its right edge at 100.
        const double ex = h.m_swapDirection.x() <= 0 ? w - h.m_sourceRect.left() : h.m_sourceRect.right();
        const double ey = h.m_swapDirection.y() <= 0 ? ht - h.m_sourceRect.top() : h.m_sourceRect.bottom();
        painter->translate(ex * h.m_swapDirection.x() * h.m_swapFactor / d,
                           ey * h.m_swapDirection.y() * h.m_swapFactor / d);
    }
    // The mirroring is about the picture's own centre and reaches the points before the framing
    // does, so m_sourceRect refers to the picture as already flipped.
    if (h.m_flipX || h.m_flipY) {
        const QPointF half(picture.width() / 2.0, picture.height() / 2.0);
        painter->translate(half);
        painter->scale(h.m_flipX ? -1 : 1, h.m_flipY ? -1 : 1);
        painter->translate(-half);
    }
    painter->drawImage(QPointF(0, 0), picture);
    painter->restore();
}

void CollageTemplateRegion::drawPattern(QPainter* painter) const
{
    painter->save();
    bool invertible = false;
    // The inverse cancels the painter's transform for the brush, so the pattern keeps its pixel
    // size and position at any zoom while the path still follows the canvas.
    const QTransform inverse = painter->transform().inverted(&invertible);
    if (invertible) {
        QBrush brush(collagePattern());
        brush.setTransform(inverse);
        painter->setPen(Qt::NoPen);
        painter->fillPath(path, brush);
    }
    painter->restore();
}

QImage CollageTemplateRegion::renderImage(QPointF* point)
{
    const QRect r = path.boundingRect().toAlignedRect();
    if (r.isEmpty())
        return QImage();
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(0);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.translate(-r.topLeft());
        if (!bounds.isEmpty()) {
            if (holder.hasPhoto())
                drawHolder(&p, holder);
            if (incoming.hasPhoto())
                drawHolder(&p, incoming);
        }
    }
    // Moves the caller's point from canvas into image coordinates. The early returns above leave
    // it unchanged.
    if (point)
        *point -= r.topLeft();
    return image;
}

void CollageTemplateRegion::paint(QPainter* painter, bool showPattern)
{
    if (bounds.isEmpty())
        return;
    // Beneath a photo the pattern is drawn only while that photo is sliding away or hidden, as it
    // would otherwise show at smoothed edges or through transparent parts.
    if (holder.hasPhoto()) {
        if (showPattern && (holder.m_swapFactor != 0 || holder.m_hidden))
            drawPattern(painter);
        drawHolder(painter, holder);
    } else if (showPattern) {
        drawPattern(painter);
    }
    if (incoming.hasPhoto())
        drawHolder(painter, incoming);
}

void CollageTemplateRegion::finishSwap()
{
    // An empty incoming holder is taken over as well: that is how a photo moved onto an empty
    // region leaves its old one empty.
    holder = incoming;
    holder.m_swapDirection = QPointF();
    holder.m_swapFactor = 0;
    holder.m_hidden = false;
    fitHolder(holder);
    incoming.reset();
}

// --- template photo operations ---

bool CollageTemplate::setRegionImage(int index, const QImage& image)
{
    CollageTemplateRegion* r = region(index);
    if (!r)
        return false;
    r->holder.reset();
    r->holder.m_image = image;
    r->holder.m_workImage = image;
    r->fitHolder(r->holder);
    return true;
}

bool CollageTemplate::clearImages()
{
    for (CollageTemplateRegion* r : qAsConst(m_regions)) {
        r->holder.reset();
        r->fitHolder(r->holder);
    }
    m_spareHolders.clear();
    return !m_regions.isEmpty();
}

QList<CollageTemplateImageHolder> CollageTemplate::takeHolders() const
{
    // Despite the name nothing is removed: the result is a copy, region photos first in region
    // order, then the spare ones. distributeHolders hands them out in that order.
    QList<CollageTemplateImageHolder> result;
    for (const CollageTemplateRegion* r : m_regions)
        if (r->holder.hasPhoto())
            result.append(r->holder);
    result += m_spareHolders;
    return result;
}

void CollageTemplate::distributeHolders(const QList<CollageTemplateImageHolder>& holders)
{
    // Three photos for two regions leave the third in m_spareHolders, from where takeHolders
    // returns it for a later template with more room. Regions beyond the last photo keep what they
    // hold.
    m_spareHolders.clear();
    QList<CollageTemplateImageHolder> waiting;
    for (const CollageTemplateImageHolder& h : holders)
        if (h.hasPhoto())
            waiting.append(h);
    for (CollageTemplateRegion* r : qAsConst(m_regions)) {
        if (waiting.isEmpty())
            break;
        r->holder = waiting.takeFirst();
        r->fitHolder(r->holder);
    }
    m_spareHolders = waiting;
}

void CollageTemplate::applyRegionData()
{
    for (CollageTemplateRegion* r : qAsConst(m_regions)) {
        r->holder.fromVariantMap(r->regionData.toMap());
        // The stored data is used up here, so it is applied once; a further call would read an
        // empty map.
        r->regionData = QVariant();
        r->fitHolder(r->holder);
    }
}

bool CollageTemplate::pan(int index, double dx, double dy)
{
    CollageTemplateRegion* r = region(index);
    if (!r || !r->holder.hasPhoto())
        return false;
    CollageTemplateImageHolder& h = r->holder;
    const double cx = dx * m_scaleX;
    const double cy = dy * m_scaleY;
    const double a = degreesToRadians(h.m_angle);
    // The move is turned into the photo's axes and then into picture pixels. At angle 90 and scale
    // 2, a canvas move of (10, 0) becomes (0, -20). It shifts the frame over the photo, so the
    // photo appears to go the opposite way.
    const QPointF move((std::cos(a) * cx + std::sin(a) * cy) * h.m_scale,
                       (std::cos(a) * cy - std::sin(a) * cx) * h.m_scale);
    const QRectF before = h.m_sourceRect;
    h.m_sourceRect = fitRectInto(before.translated(move), h.m_workImage.width(), h.m_workImage.height());
    // False also when the frame already stood at the picture's edge and the clamp took the whole
    // move back.
    return h.m_sourceRect != before;
}

bool CollageTemplate::beginSwap(int index)
{
    m_swapSource = nullptr;
    m_swapTarget = nullptr;
    CollageTemplateRegion* r = region(index);
    if (!r)
        return false;
    m_swapSource = r;
    r->holder.m_hidden = true;
    return true;
}

bool CollageTemplate::dropSwap(int index)
{
    // Ends a drag in one of three ways. On another region both photos are set up to slide and true
    // tells the caller to run setSwapFactor and finishSwap; on the source itself the photo
    // reappears; outside the regions the photo is removed.
    if (!m_swapSource) {
        m_swapTarget = nullptr;
        return false;
    }
    m_swapTarget = region(index);
    CollageTemplateRegion* s = m_swapSource;
    CollageTemplateRegion* t = m_swapTarget;
    if (t && t != s) {
        // Both holders are copied before anything changes. oldS still carries the hidden mark from
        // beginSwap, so the incoming copies clear it.
        const CollageTemplateImageHolder oldS = s->holder;
        const CollageTemplateImageHolder oldT = t->holder;
        t->holder.m_hidden = false;
        const QPointF cs = s->centroid(false);
        const QPointF ct = t->centroid(false);
        s->incoming = oldT;
        s->incoming.m_hidden = false;
        // Factor 1 puts the incoming photo wholly outside the region, on the side where the other
        // region lies; it slides in as the factor falls to 0.
        s->incoming.m_swapFactor = 1.0;
        s->incoming.m_swapDirection = swapDir(ct - cs, oldT.m_angle);
        s->fitHolder(s->incoming);
        s->holder.m_swapDirection = swapDir(ct - cs, s->holder.m_angle);
        s->holder.m_swapFactor = 0;
        t->incoming = oldS;
        t->incoming.m_hidden = false;
        t->incoming.m_swapFactor = 1.0;
        t->incoming.m_swapDirection = swapDir(cs - ct, oldS.m_angle);
        t->fitHolder(t->incoming);
        t->holder.m_swapDirection = swapDir(cs - ct, t->holder.m_angle);
        t->holder.m_swapFactor = 0;
        return true;
    }
    if (t == s) {
        s->holder.m_hidden = false;
        s->fitHolder(s->holder);
        m_swapSource = nullptr;
        m_swapTarget = nullptr;
        return false;
    }
    s->holder.reset();
    s->fitHolder(s->holder);
    m_swapSource = nullptr;
    return false;
}

void CollageTemplate::setSwapFactor(double factor)
{
    const double a = std::clamp(factor, 0.0, 1.0);
    for (CollageTemplateRegion* r : {m_swapSource, m_swapTarget}) {
        if (!r)
            continue;
        // The two photos of a region move together: at 0.25 the old one is a quarter of the way
        // out and the new one still three quarters away.
        r->holder.m_swapFactor = a;
        r->incoming.m_swapFactor = 1 - a;
    }
}

void CollageTemplate::finishSwap()
{
    if (m_swapSource && !m_swapTarget) {
        // Begun but never dropped: the photo only comes back into view.
        m_swapSource->holder.m_hidden = false;
        m_swapSource = nullptr;
        return;
    }
    if (m_swapSource)
        m_swapSource->finishSwap();
    if (m_swapTarget)
        m_swapTarget->finishSwap();
    m_swapSource = nullptr;
    m_swapTarget = nullptr;
}

void CollageTemplate::paint(QPainter* painter, bool showPattern)
{
    painter->setOpacity(m_background.opacity() / 255.0);
    CoBrush fill = m_background;
    QBrush brush = fill.toQBrush(QSizeF(m_look.size), QSizeF());
    const QRectF bounding = boundingRect();
    // The translation is multiplied on the right, so it takes effect after the brush's own
    // transform and places the brush's origin at the canvas centre.
    brush.setTransform(brush.transform() * QTransform::fromTranslate(bounding.center().x(), bounding.center().y()));
    painter->fillRect(bounding, brush);
    // Opacity is left at 1, not at the caller's earlier value, so a caller that needs its own back
    // must save and restore the painter.
    painter->setOpacity(1.0);
    for (CollageTemplateRegion* r : qAsConst(m_regions))
        r->paint(painter, showPattern);
}

void CollageTemplate::paintRegion(QPainter* painter, int index, bool showPattern)
{
    if (CollageTemplateRegion* r = region(index))
        r->paint(painter, showPattern);
}
