/*
 * Turns a stored type, path and parameter map into cached pictures and composites them over an
 * object's pixels in place. reloadImages fills the two-picture cache from those three values, and
 * paint picks a routine by type; patterns bypass the cache and make their tile while painting.
 * Routines that need the object's former pixels copy them off the device first, then merge and put
 * the result back on the same spot. The type and parameter setters leave the cache alone, so
 * reloadImages has to run after them for the next paint to match.
 */
#include "editor/render/EditorObjectOverlay.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/SvgGuard.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/PatternTileImage.h"
#include "common/pickers/ResourceCategory.h"
#include "editor/render/FilmLayers.h"
#include "editor/render/LayerPicture.h"
#include "editor/filter/ColorUtil.h"
#include "editor/render/MaskImage.h"
#include "image/DecodeLimits.h"
#include "imageworker/ImagePointer.h"
#include "imageworker/ThreadUtil.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Pattern and mask drawings are small; a larger file is not one.
constexpr qint64 MaxSvgBytes = 16 * 1024 * 1024;
constexpr QPainter::RenderHints Smooth = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

// The fallback applies only to a missing or invalid entry. A value that is present but cannot be
// read as a number gives 0, not the fallback.
int intParam(const QVariantMap& params, const char* key, int absent)
{
    const QVariant value = params.value(QLatin1String(key));
    return value.isValid() ? value.toInt() : absent;
}

// The cast is valid only after the devType test, since a painter may also target a pixmap, widget
// or printer. The pointer is borrowed from the painter and must not be deleted.
QImage* deviceImage(QPainter* painter)
{
    QPaintDevice* device = painter ? painter->device() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<QImage*>(device);
}

// The device rectangle a grab covers.
QRectF deviceRect(QPainter* painter, const QRectF& rect)
{
    return painter->transform().mapRect(rect);
}

void writeBack(QPainter* painter, const QRectF& rect, const QImage& grab)
{
    // The grab's place comes from the painter's transform, so it is taken before the reset.
    const QPointF topLeft = deviceRect(painter, rect).topLeft();
    // Source mode replaces colour and alpha alike. The grab already contains the object's pixels,
    // so drawing it with the default blending would count translucent ones twice. The save and
    // restore hand the caller its transform and mode back.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->resetTransform();
    painter->drawImage(topLeft, grab);
    painter->restore();
}

} // namespace

EditorObjectOverlay::EditorObjectOverlay() = default;

// Gives the scale at which an image turned by the angle still covers the box. The diagonal stands
// in for the neighbouring side, so the result is never below what is needed: a 100x100 box and
// image at 90 degrees give 141.4 / 100 = 1.414. The 0 for an unturned or empty image lets callers
// feed it into std::max, where the plain ratios then win.
double EditorObjectOverlay::rotatedCoverScale(const QSizeF& box, const QSizeF& image, double angle)
{
    if (angle == 0 || image.isEmpty())
        return 0;
    const double theta = qDegreesToRadians(angle);
    const double d = std::sqrt(box.width() * box.width() + box.height() * box.height());
    const double c = std::abs(std::cos(theta));
    const double s = std::abs(std::sin(theta));
    return std::max((c * box.width() + s * d) / image.width(), (c * box.height() + s * d) / image.height());
}

QImage EditorObjectOverlay::grabDeviceRect(QPainter* painter, const QRectF& rect)
{
    QImage* device = deviceImage(painter);
    if (!device)
        return QImage();
    const QRectF target = deviceRect(painter, rect);
    // The sizes stay doubles until they pass the range test, which is written as a negation so
    // that NaN fails it too. A target 10.2 pixels wide asks for 11 + 2 = 13 columns.
    const double w = std::ceil(target.width()) + 2;
    const double h = std::ceil(target.height()) + 2;
    // A huge or broken transform must not ask for more memory than any picture may take.
    if (!(w >= 1 && h >= 1 && w <= 1e9 && h <= 1e9) || IMG::exceedsDecodeLimit(qint64(w), qint64(h)))
        return QImage();
    QImage grab(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (grab.isNull())
        return grab;
    grab.fill(Qt::transparent);
    QPainter p(&grab);
    p.setRenderHints(Smooth);
    // The target's fractional corner is used as the source origin, and writeBack draws at that
    // same corner, so the pixels return to where they were read.
    p.drawImage(QPointF(0, 0), *device, target);
    return grab;
}

// Compares the rectangle's diagonal before and after the transform; taking differences of corners
// cancels any translation. The result is exact for a rotation with a uniform scale. A rectangle or
// transform that collapses the diagonal to nothing yields angle 0 and scale 1.
QVariantMap EditorObjectOverlay::deviceRotationAndScale(QPainter* painter, const QRectF& rect)
{
    const QTransform t = painter->transform();
    const QPointF d = rect.topLeft() - rect.bottomRight();
    const QPointF dd = t.map(rect.topLeft()) - t.map(rect.bottomRight());
    const double ld = std::hypot(d.x(), d.y());
    const double ldd = std::hypot(dd.x(), dd.y());
    double angle = 0;
    double scale = 1;
    if (ld * ldd != 0) {
        scale = ldd / ld;
        const double dot = d.x() * dd.x() + d.y() * dd.y();
        const double c = dot / (ld * ldd);
        double a = std::acos(c);
        // Rounding can push the cosine just past 1 or -1, where acos returns NaN. The sign of the
        // dot product then tells a half turn from no turn.
        if (std::isnan(a))
            a = dot >= 0 ? 0 : M_PI;
        angle = qRadiansToDegrees(a);
        // acos yields only 0 to 180 degrees, so the cross product supplies the direction. For a
        // unit square turned by 90, (-1,-1) maps to (1,-1), the cross product is 2 and the angle
        // stays +90, matching QTransform::rotate.
        if (d.x() * dd.y() - dd.x() * d.y() < 0)
            angle = -angle;
    }
    return {{QStringLiteral("angle"), angle}, {QStringLiteral("scale"), scale}};
}

// Only a non-empty string can name a fill. A missing entry, or the map that defaultParams stores
// for patterns, therefore counts as transparent.
bool EditorObjectOverlay::hasTransparentBackground() const
{
    const QVariant value = m_params.value(QStringLiteral("background"));
    if (value.userType() != QMetaType::QString || value.toString().isEmpty())
        return true;
    return CoBrush(value.toString()).type() == CoBrush::Transparent;
}

// Centres the image on the rectangle and blends it there. The transform, hints and composition
// mode stay changed on return, so callers wrap the call in save and restore.
void EditorObjectOverlay::paintBlendedImage(QPainter* painter, const QSizeF& s, const QRectF& r, const QImage& image,
                                            const QString& blend) const
{
    if (image.isNull())
        return;
    const double w = r.width();
    const double h = r.height();
    const double cw = std::max(w, s.width());
    const double ch = std::max(h, s.height());
    const double iw = image.width();
    const double ih = image.height();
    const double a = intParam(m_params, "angle", 0);
    const int fit = intParam(m_params, "fit", 0);
    QTransform t;
    t.translate(r.center().x(), r.center().y());
    if (a != 0)
        t.rotate(a);
    if (fit == 0) {
        // Covers both the object and its reference size, turned or not. A 100x50 object with a
        // 200x200 reference and a 100x100 image at angle 0 gets a scale of 2, while fit 1 looks at
        // the object alone and gets 1.
        const double k = std::max({cw / iw, ch / ih, rotatedCoverScale(r.size(), image.size(), a),
                                   rotatedCoverScale(s, image.size(), a)});
        t.scale(k, k);
    } else if (fit == 1) {
        const double k = std::max({w / iw, h / ih, rotatedCoverScale(r.size(), image.size(), a)});
        t.scale(k, k);
    } else if (a == 0) {
        t.scale(w / iw, h / ih);
    } else {
        // The box of the rectangle turned by the folded angle.
        const double g = a > 90 ? 180 - a : a < -90 ? -180 - a : a;
        // Folding brings angles within a half turn back to at most 90, so sine and cosine are not
        // negative: 120 is handled as 60. At 90 degrees a 100x50 object and a 100x100 image give
        // scales 0.5 and 1, which after the turn fill the 100x50 box exactly.
        const double theta = qDegreesToRadians(std::abs(g));
        t.scale(std::abs(std::cos(theta) * w + std::sin(theta) * h) / iw,
                std::abs(std::cos(theta) * h + std::sin(theta) * w) / ih);
    }
    // Added last, this acts on the image's points first: its centre moves to the origin, so
    // scaling and turning happen around the middle.
    t.translate(-iw / 2, -ih / 2);
    painter->setRenderHints(Smooth);
    painter->setTransform(t, true);
    painter->setCompositionMode(QPainter::CompositionMode(ColorUtil::compositionModeFromName(blend)));
    painter->drawImage(QPointF(0, 0), image);
}

void EditorObjectOverlay::paint(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    if (!painter || !deviceImage(painter))
        return;
    // Patterns are tested by path because reloadImages leaves their cache empty; the null-image
    // check below would otherwise stop them from being drawn.
    if (m_type == QLatin1String("pattern")) {
        if (!m_path.isEmpty())
            paintPattern(painter, referenceSize, rect, false);
        return;
    }
    // A picture that failed to load leaves the object as it was.
    if (m_images[0].isNull())
        return;
    if (m_type == QLatin1String("mask"))
        paintMask(painter, referenceSize, rect, false);
    else if (m_type == QLatin1String("texture") || m_type == QLatin1String("texture1"))
        paintTexture(painter, referenceSize, rect);
    else
        paintPicture(painter, referenceSize, rect);
}

// A cut-out with a fill repaints the removed part instead of opening a hole, so the layers behind
// must not be cut for it. Textures and blended pictures do not reach them either.
void EditorObjectOverlay::paintCutOut(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    if (!painter || !deviceImage(painter) || !hasTransparentBackground())
        return;
    if (m_type == QLatin1String("pattern") && !m_path.isEmpty())
        paintPattern(painter, referenceSize, rect, true);
    else if (m_type == QLatin1String("mask") && !m_images[0].isNull())
        paintMask(painter, referenceSize, rect, true);
}

void EditorObjectOverlay::paintPicture(QPainter* painter, const QSizeF& referenceSize, const QRectF& rect) const
{
    // This has to be a deep copy, because the painter goes on writing into the device's own
    // pixels.
    const QImage kept = deviceImage(painter)->copy();
    painter->save();
    if (m_type == QLatin1String("dirt") && m_params.value(QStringLiteral("shadow")).toBool()) {
        painter->save();
        // The shadow goes down before the dirt so that the dirt lies on top. If it could not be
        // made, the null image is skipped inside the call.
        paintBlendedImage(painter, referenceSize, rect, m_images[1],
                          intParam(m_params, "type", 0) == 0 ? QStringLiteral("multiply") : QStringLiteral("colorburn"));
        painter->restore();
    }
    painter->save();
    const QVariant blend = m_params.value(QStringLiteral("blend"));
    paintBlendedImage(painter, referenceSize, rect, m_images[0],
                      blend.isValid() ? blend.toString() : QStringLiteral("overlay"));
    painter->restore();
    // Every pixel keeps the alpha it had: the overlay shows only where the object already was.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    // The kept copy is in device pixels, so the object's transform must not apply to it.
    painter->resetTransform();
    painter->drawImage(QPointF(0, 0), kept);
    painter->restore();
}

// Expects the device to hold only the part to be recoloured, and grab to hold the uncut object
// from the same rectangle and transform. It colours that part, lays it over grab at the given
// opacity and writes grab back, so at amount 40 the fill covers the original by 40 percent.
void EditorObjectOverlay::fillCutAway(QPainter* painter, const QSizeF& s, const QRectF& r, QImage& grab,
                                      double opacity) const
{
    const QTransform t0 = painter->transform();
    painter->setTransform(t0);
    // SourceAtop keeps the alpha already on the device, so the fill takes the shape the cut left,
    // soft edges included.
    painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter->setPen(Qt::NoPen);
    CoBrush fill(m_params.value(QStringLiteral("background")).toString());
    QBrush brush = fill.toQBrush(s, r.size());
    // The translation is applied after the brush's own transform, which puts the brush's origin at
    // the rectangle's centre.
    brush.setTransform(brush.transform() * QTransform::fromTranslate(r.center().x(), r.center().y()));
    painter->setBrush(brush);
    painter->drawRect(r);
    // Read back under the same transform as grab, so both images line up pixel for pixel when
    // drawn at (0, 0).
    const QImage filled = grabDeviceRect(painter, r);
    {
        QPainter p(&grab);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHints(Smooth | QPainter::HighQualityAntialiasing);
        p.setOpacity(opacity);
        p.drawImage(QPointF(0, 0), filled);
    }
    writeBack(painter, r, grab);
}

// Either multiplies the object's alpha by the mask, or isolates the part the mask would remove and
// has fillCutAway colour it. All three fits span the whole rectangle; that matters because
// DestinationIn changes only pixels under the drawn image.
void EditorObjectOverlay::paintMask(QPainter* painter, const QSizeF& s, const QRectF& r, bool cutOutOnly) const
{
    const double o = intParam(m_params, "amount", 100) / 100.0;
    const double w = r.width();
    const double h = r.height();
    const double iw = m_images[0].width();
    const double ih = m_images[0].height();
    const int fit = intParam(m_params, "fit", 0);
    QTransform m;
    m.translate(r.center().x(), r.center().y());
    if (fit == 0) {
        const double k = std::max(std::max(w, s.width()) / iw, std::max(h, s.height()) / ih);
        m.scale(k, k);
    } else if (fit == 1) {
        // Starts from the width and switches to the height if that leaves a gap: for a 100x200
        // object and a 100x100 mask, k is 1, 200 exceeds 100, and k becomes 2.
        double k = w / iw;
        if (h > k * ih)
            k = h / ih;
        m.scale(k, k);
    } else {
        m.scale(w / iw, h / ih);
    }
    m.translate(-iw / 2, -ih / 2);
    painter->save();
    painter->setRenderHints(Smooth);
    if (cutOutOnly || hasTransparentBackground()) {
        painter->setTransform(m, true);
        painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter->setOpacity(o);
        painter->drawImage(QPointF(0, 0), m_images[0]);
    } else {
        // Must be taken before the cut below, which destroys the pixels that are to stay visible.
        // Without a grab the object is left untouched.
        QImage grab = grabDeviceRect(painter, r);
        if (!grab.isNull()) {
            const QTransform t0 = painter->transform();
            painter->setTransform(m, true);
            painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            // The counterpart mask keeps exactly what the first would remove. Opacity is not
            // applied here, since fillCutAway uses the amount when it merges.
            painter->drawImage(QPointF(0, 0), m_images[1]);
            // fillCutAway draws and grabs the rectangle in object coordinates, so the mask's
            // transform has to go first.
            painter->setTransform(t0);
            fillCutAway(painter, s, r, grab, o);
        }
    }
    painter->restore();
}

void EditorObjectOverlay::paintPattern(QPainter* painter, const QSizeF& s, const QRectF& r, bool cutOutOnly) const
{
    const double o = intParam(m_params, "amount", 100) / 100.0;
    const bool transparent = cutOutOnly || hasTransparentBackground();
    // Builds a repeating brush whose alpha is the tile's brightness: under DestinationIn white
    // keeps the object and black removes it, and inverting swaps the two. An empty brush means no
    // tile could be made.
    const auto patternBrush = [&](bool invert) {
        const int scale = intParam(m_params, "scale", 100);
        // The tile size follows the reference size, not the rectangle: 200x100 at scale 50 asks
        // for 100x50. The lower bound of 1 keeps the request from becoming empty.
        const QSize request(std::max(1, int(std::lround(s.width() * scale / 100.0))),
                            std::max(1, int(std::lround(s.height() * scale / 100.0))));
        QImage tile = patternTileImage(m_path, request);
        if (tile.isNull())
            return QBrush();
        QImage grey = tile.convertToFormat(QImage::Format_Grayscale8);
        if (invert)
            grey.invertPixels();
        tile.setAlphaChannel(grey);
        QBrush brush(tile);
        QTransform t;
        t.translate(r.center().x(), r.center().y());
        t.rotate(intParam(m_params, "rotate", 0));
        // The offsets are percentages of the tile in whole pixels: a tile 30 wide with x at 25
        // moves by 750 / 100 = 7. Coming after the rotation, they run along the turned pattern's
        // axes.
        t.translate(tile.width() * intParam(m_params, "x", 0) / 100, tile.height() * intParam(m_params, "y", 0) / 100);
        t.translate(-tile.width() / 2.0, -tile.height() / 2.0);
        brush.setTransform(t);
        return brush;
    };
    painter->save();
    painter->setRenderHints(Smooth);
    if (transparent) {
        const QBrush brush = patternBrush(false);
        if (brush.style() != Qt::NoBrush) {
            painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter->setBrush(brush);
            painter->setPen(Qt::NoPen);
            painter->setOpacity(o);
            painter->drawRect(r);
        }
    } else {
        QImage grab = grabDeviceRect(painter, r);
        const QBrush brush = patternBrush(true);
        // Without a brush nothing would be cut, and the fill would then spread over the entire
        // object, so both the grab and the brush are required.
        if (!grab.isNull() && brush.style() != Qt::NoBrush) {
            painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter->setPen(Qt::NoPen);
            painter->setBrush(brush);
            painter->drawRect(r);
            fillCutAway(painter, s, r, grab, o);
        }
    }
    painter->restore();
}

// Works on an upright device-pixel copy of the object: the texture is tiled into a second image of
// the same size, the kernel combines the two, and the result is written back.
void EditorObjectOverlay::paintTexture(QPainter* painter, const QSizeF& s, const QRectF& r) const
{
    const double m = std::min(std::max(r.width(), s.width()), std::max(r.height(), s.height()));
    const int amount = intParam(m_params, "amount", 0);
    const double a = intParam(m_params, "angle", 0);
    const double sc = intParam(m_params, "scale", 0);
    QImage grab = grabDeviceRect(painter, r);
    if (grab.isNull())
        return;
    // The grab is not turned with the object, so the painter's rotation and scale have to be added
    // to the texture's own.
    const QVariantMap device = deviceRotationAndScale(painter, r);
    const QRectF target = deviceRect(painter, r);
    QImage tiled(grab.size(), QImage::Format_ARGB32_Premultiplied);
    if (tiled.isNull())
        return;
    tiled.fill(Qt::transparent);
    {
        // Large objects take a larger tile, so the grain keeps its look at any size.
        const double k = sc / 100.0 * (m > 720 ? m / 720.0 : 1.0) * device.value(QStringLiteral("scale")).toDouble();
        // With m at 1440, a scale of 50 and an unscaled painter, k is 0.5 * 2 * 1 = 1.
        QTransform t;
        t.translate(target.width() / 2, target.height() / 2);
        t.rotate(a + device.value(QStringLiteral("angle")).toDouble());
        t.scale(k, k);
        t.translate(-m_images[0].width() / 2.0, -m_images[0].height() / 2.0);
        QBrush brush(m_images[0]);
        brush.setTransform(t);
        // The block ends this painter before the kernel gets the image.
        QPainter p(&tiled);
        p.setRenderHints(Smooth);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawRect(tiled.rect());
    }
    // Source and destination are the same buffer, so the kernel changes grab in place. The raw
    // pointer is good only while grab lives and keeps its buffer.
    const QVariant pixels = QVariant::fromValue(static_cast<void*>(grab.bits()));
    ThreadUtil::runImageKernel(m_type == QLatin1String("texture1") ? QStringLiteral("TextureOther")
                                                                   : QStringLiteral("Texture"),
                               {{QStringLiteral("width"), grab.width()},
                                {QStringLiteral("height"), grab.height()},
                                {QStringLiteral("base"), 128},
                                {QStringLiteral("amount"), amount},
                                {QStringLiteral("src"), pixels},
                                {QStringLiteral("dst"), pixels},
                                {QStringLiteral("image"), imagePointerVariant(&tiled)}},
                               grab.height());
    painter->save();
    painter->setRenderHints(Smooth);
    writeBack(painter, r, grab);
    painter->restore();
}

// Rebuilds the cache from the type, path and parameters. A picture's amount, a mask's inversion
// and the dirt type and shadow are baked in here, so changing them needs another call; fit, angle
// and blend are read at paint time.
void EditorObjectOverlay::reloadImages()
{
    // Cleared first, so that any early return below leaves no picture from the previous path.
    m_images[0] = QImage();
    m_images[1] = QImage();
    const int amount = intParam(m_params, "amount", 100);
    if (m_path.isEmpty())
        return;
    if (m_type == QLatin1String("mask")) {
        QImage mask;
        QImage negative;
        loadMaskImages(m_path, mask, negative);
        const bool invert = m_params.value(QStringLiteral("invert")).toBool();
        // Index 0 is what transparent cut-outs keep and index 1 its counterpart for filled ones;
        // inverting just exchanges them.
        m_images[0] = invert ? negative : mask;
        m_images[1] = invert ? mask : negative;
        return;
    }
    if (m_type == QLatin1String("pattern"))
        return;
    // Paths come from project files: only regular, decodable pictures are read.
    const QImage picture = readLayerPicture(m_path);
    if (picture.isNull())
        return;
    if (m_type == QLatin1String("texture") || m_type == QLatin1String("texture1")) {
        // The amount is not baked in for textures, because paintTexture passes it to the kernel.
        m_images[0] = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return;
    }
    QImage baked(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (baked.isNull())
        return;
    baked.fill(Qt::transparent);
    {
        QPainter p(&baked);
        p.setRenderHints(Smooth);
        // At amount 50 the picture's alpha is halved here, so paintPicture blends without a
        // further opacity.
        p.setOpacity(amount / 100.0);
        p.drawImage(QPointF(0, 0), picture);
    }
    m_images[0] = baked;
    if (m_type == QLatin1String("dirt")) {
        const int t = intParam(m_params, "type", 0);
        if (m_params.value(QStringLiteral("shadow")).toBool()) {
            QImage shadow = shiftedDifference(baked, t != 2 ? -1 : 1, t != 2, true);
            // Brightness becomes alpha, so black areas of the shadow vanish and brighter ones show
            // more strongly.
            shadow.setAlphaChannel(shadow.convertToFormat(QImage::Format_Grayscale8));
            m_images[1] = shadow;
        }
        if (t == 2) {
            // Inverted only after the shadow has been derived from the original colours.
            // invertPixels leaves alpha alone by default, so the shapes stay the same.
            m_images[0].invertPixels();
            if (!m_images[1].isNull())
                m_images[1].invertPixels();
        }
    }
}

void EditorObjectOverlay::setPath(const QString& path)
{
    m_path = path;
    reloadImages();
}

// All three fields are set before the reload, which reads them together. A missing type becomes
// "overlay", although a newly constructed object starts as "mask".
void EditorObjectOverlay::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    m_type = map.value(QStringLiteral("type"), QStringLiteral("overlay")).toString();
    m_params = map.value(QStringLiteral("params")).toMap();
    m_path = map.value(QStringLiteral("path")).toString();
    reloadImages();
}

// The cached pictures are not stored; fromVariant makes them again from the path.
QVariant EditorObjectOverlay::toVariant() const
{
    return QVariantMap{{QStringLiteral("type"), m_type},
                       {QStringLiteral("path"), m_path},
                       {QStringLiteral("params"), m_params}};
}

// Proposes parameters for a switch to another type without changing this object. It starts from
// the current ones and overwrites only the keys listed for the new type, so others, such as fit,
// carry over. An empty or unchanged type returns them as they are, as does "mask".
QVariantMap EditorObjectOverlay::defaultParams(const QString& newType) const
{
    QVariantMap params = m_params;
    if (newType.isEmpty() || newType == m_type)
        return params;
    if (newType == QLatin1String("overlay") || newType == QLatin1String("oldphoto")) {
        params.insert(QStringLiteral("angle"), 0);
        params.insert(QStringLiteral("amount"), 100);
        params.insert(QStringLiteral("blend"), ColorUtil::blendModeName(3));
    } else if (newType == QLatin1String("dirt")) {
        params.insert(QStringLiteral("angle"), 0);
        params.insert(QStringLiteral("amount"), 50);
        params.insert(QStringLiteral("type"), 0);
        params.insert(QStringLiteral("shadow"), false);
        params.insert(QStringLiteral("blend"), ColorUtil::blendModeName(1));
    } else if (newType == QLatin1String("texture") || newType == QLatin1String("texture1")) {
        params.insert(QStringLiteral("angle"), 0);
        params.insert(QStringLiteral("amount"), 100);
        params.insert(QStringLiteral("scale"), 100);
    } else if (newType == QLatin1String("pattern")) {
        params.insert(QStringLiteral("scale"), 100);
        params.insert(QStringLiteral("x"), 0);
        params.insert(QStringLiteral("y"), 0);
        params.insert(QStringLiteral("rotate"), 0);
        params.insert(QStringLiteral("background"), QVariantMap{{QStringLiteral("transparent"), true}});
    }
    return params;
}

// Not const, because it fills the table of pattern scales on first use. It reads the file itself
// rather than the cache, so a baked-in amount or inversion does not show in it.
QImage EditorObjectOverlay::thumbnail(const QSize& size)
{
    QString p = m_path;
    if (m_type == QLatin1String("mask") && !p.isEmpty())
        p = maskThumbnailPath(p);
    const bool pattern = m_type == QLatin1String("pattern");
    if (pattern && m_thumbnailScales.isEmpty()) {
        for (const ResourceCategory& category : loadResourceCategories(QStringLiteral(":/res/overlay/patternmask/"))) {
            if (category.name == QLatin1String("ThumbnailScale")) {
                m_thumbnailScales = category.properties;
                break;
            }
        }
    }
    if (p.isEmpty() || size.isEmpty())
        return QImage();
    QImage result;
    if (p.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QByteArray bytes;
        QSvgRenderer renderer;
        if (!readLayerFile(p, MaxSvgBytes, &bytes) || !SvgGuard::load(renderer, bytes))
            return QImage();
        const double ratio = std::max(1.0, devicePixelRatio());
        // The drawing keeps its proportions at device resolution: a 100x50 view box for a 64x64
        // thumbnail at ratio 2 is rendered at 128x64.
        const QSizeF v = renderer.viewBoxF().size().scaled(QSizeF(size) * ratio, Qt::KeepAspectRatio);
        const QSize tileSize(std::max(1, int(std::ceil(v.width()))), std::max(1, int(std::ceil(v.height()))));
        QImage tile(tileSize, QImage::Format_ARGB32_Premultiplied);
        if (tile.isNull() || v.isEmpty())
            return QImage();
        tile.fill(Qt::transparent);
        {
            QPainter painter(&tile);
            painter.setRenderHints(Smooth);
            painter.setClipRect(tile.rect());
            renderer.render(&painter, QRectF(QPointF(0, 0), v));
        }
        double f = 1;
        if (pattern) {
            const QString name = QFileInfo(p).completeBaseName().toLower();
            // An unlisted name gets an empty entry, which fails to parse as a number and leaves
            // the factor at 1.
            if (!m_thumbnailScales.contains(name))
                m_thumbnailScales.insert(name, QString());
            bool ok = false;
            const double value = m_thumbnailScales.value(name).trimmed().toDouble(&ok);
            if (ok && value > 0)
                f = value;
        }
        result = QImage(size, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QTransform t;
        t.translate(size.width() / 2.0, size.height() / 2.0);
        // At factor 1 one tile spans the whole thumbnail, even if that stretches it: 128x64 into
        // 64x64 scales by 0.5 and 1. At factor 0.5 the tile is half that size and the brush
        // repeats it.
        t.scale(f * size.width() / v.width(), f * size.height() / v.height());
        t.translate(-tile.width() / 2.0, -tile.height() / 2.0);
        QBrush brush(tile);
        brush.setTransform(t);
        QPainter painter(&result);
        painter.setRenderHints(Smooth);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawRect(result.rect());
    } else {
        result = readLayerPicture(p);
    }
    if (result.isNull())
        return result;
    if (m_type == QLatin1String("texture") || m_type == QLatin1String("texture1")) {
        // Textures are cropped instead of squeezed so the grain stays visible: a 400x400 picture
        // becomes 300x300, and its top left corner fills the thumbnail.
        const QSize scaled(std::max(1, int(std::lround(result.width() * 0.75))),
                           std::max(1, int(std::lround(result.height() * 0.75))));
        result = result.scaled(scaled, Qt::KeepAspectRatio, Qt::SmoothTransformation).copy(QRect(QPoint(0, 0), size));
    } else {
        result = result.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (m_type == QLatin1String("dirt")) {
        // Dirt is light on dark: on a mid-grey ground it shows in the thumbnail.
        result = result.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < result.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x) {
                const QRgb c = row[x];
                // Maps 0 to 128, 127 to 191 and 255 to 255. qRgb then sets full alpha, so fully
                // transparent pixels come out as opaque mid-grey.
                const auto grey = [](int v) { return int(std::lround(v * 127.0 / 255.0 + 128)); };
                row[x] = qRgb(grey(qRed(c)), grey(qGreen(c)), grey(qBlue(c)));
            }
        }
    }
    return result;
}
