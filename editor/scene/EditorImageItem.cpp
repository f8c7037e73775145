/*
 * Paints a photo centred on the item's origin with one decoration at a time (border, shape or
 * frame) and an overlay on top. Setters and readDecoration store fields; computeOutline turns them
 * and the image rectangle into clip, stroke and content geometry; boundsFor adds margins, shadow
 * or frame; drawItem composes the layers. Shadows wait for a timer, while slow frame and shape
 * drawings are read by tasks whose results are taken only if they still match the current fields.
 * Code that moves the bounds calls prepareGeometryChange first and rebuilds the outline before the
 * shadow measured from it.
 */
#include "editor/scene/EditorImageItem.h"

#include "editor/scene/decoration/DropShadowGenerator.h"
#include "editor/scene/decoration/EditorFrameEngine.h"

#include "common/graphics/SvgGuard.h"
#include "common/pickers/CoBrushTiles.h"
#include "common/shell/ResourcePicture.h"
#include "image/DecodeControl.h"
#include "image/Holder.h"
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QThread>
#include <QtConcurrent>

#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

// Keys of the scaled copies in m_cache. Code that replaces a source picture must remove its key,
// or the old copy would go on being painted. KeyTexture is shared by the shape and the frame
// brush.
const QString KeyMain = QStringLiteral("main");
const QString KeyTexture = QStringLiteral("texture");
const QString KeyFrame = QStringLiteral("frame");
const QString KeyOverlay = QStringLiteral("overlay");

int clampPercent(int v) { return qBound(0, v, 100); }

// Stored decorations come from projects and macros: their values are kept to what the border
// page can set (pixel values up to 1000), so a forged file cannot ask for a giant picture.
constexpr int MaxBorderPixels = 1000;

// Every unit other than "%" counts as pixels, the empty one included: 250 becomes 100 with "%" and
// stays 250 otherwise, while 5000 pixels become 1000.
int clampUnitValue(int v, const QString& unit, int minimum)
{
    return qBound(minimum, v, unit == QLatin1String("%") ? 100 : MaxBorderPixels);
}

// The product is cut towards zero: 15 at scale 0.5 gives 7.
int scaledUnitValue(int value, double unitScale)
{
    return unitScale == 1.0 ? value : int(value * unitScale);
}

// Works for rectangles centred on the origin, where the top edge of a wide one also serves as the
// square's left edge: (-150, -100, 300, 200) gives (-100, -100, 200, 200).
QRectF centredSquare(const QRectF& r)
{
    const double side = qMin(r.width(), r.height());
    if (r.width() > r.height())
        return QRectF(r.top(), r.top(), side, side);
    return QRectF(r.left(), r.left(), side, side);
}

// Pairs with cornersFromText: no corners give an empty text, which reads back as no corners.
QString cornersText(int corners)
{
    QStringList parts;
    if (corners & EditorImageItem::CornerNW)
        parts << QStringLiteral("nw");
    if (corners & EditorImageItem::CornerNE)
        parts << QStringLiteral("ne");
    if (corners & EditorImageItem::CornerSW)
        parts << QStringLiteral("sw");
    if (corners & EditorImageItem::CornerSE)
        parts << QStringLiteral("se");
    return parts.join(QLatin1Char(','));
}

// Unknown parts are ignored and nothing is trimmed, so "nw, ne" sets just the north-west corner. A
// missing text means that no corner is rounded.
int cornersFromText(const QString& text)
{
    int corners = 0;
    for (const QString& part : text.split(QLatin1Char(','))) {
        if (part == QLatin1String("nw"))
            corners |= EditorImageItem::CornerNW;
        else if (part == QLatin1String("ne"))
            corners |= EditorImageItem::CornerNE;
        else if (part == QLatin1String("sw"))
            corners |= EditorImageItem::CornerSW;
        else if (part == QLatin1String("se"))
            corners |= EditorImageItem::CornerSE;
    }
    return corners;
}

} // namespace

EditorImageItem::EditorImageItem(QGraphicsItem* parent)
    : GraphicsObject(parent)
{
    // The shape and frame stencils erase and mask whatever already lies under the painter, which
    // calls for a buffer of the item's own rather than the scene's pixels.
    setOffScreenBufferEnabled(true);
    m_shapeRenderer = std::make_shared<QSvgRenderer>();
    m_frameBackgroundRenderer = std::make_shared<QSvgRenderer>();
    // Each regenerateShadow call restarts this single-shot timer, so a run of quick changes leads
    // to one shadow 500 ms after the last of them.
    m_shadowTimer = new QTimer(this);
    m_shadowTimer->setSingleShot(true);
    m_shadowTimer->setInterval(500);
    connect(m_shadowTimer, &QTimer::timeout, this, &EditorImageItem::onShadowTimeout);
    m_shadowGenerator = new DropShadowGenerator(this);
    connect(m_shadowGenerator, &DropShadowGenerator::generated, this, &EditorImageItem::onShadowGenerated);
}

EditorImageItem::~EditorImageItem() = default;

// ---- pixel values and geometry ----

int EditorImageItem::marginPixels(int value, const QString& unit, const QRectF& reference, double unitScale)
{
    // Percentages refer to the shorter side, so 10 % of 800 x 600 is 60 on every edge. They
    // already follow the reference rectangle, which is why unitScale applies to pixel values
    // alone.
    const int s = int(qMin(reference.width(), reference.height()));
    if (unit == QLatin1String("%"))
        return clampPercent(value) * s / 100;
    return scaledUnitValue(value, unitScale);
}

int EditorImageItem::shadowDistancePixels(int value, const QString& unit, const QRectF& reference, double unitScale)
{
    // A full 100 % is a quarter of the shorter side: 40 % on 800 x 600 gives 600 * 0.25 * 0.4 =
    // 60.
    const int s = int(qMin(reference.width(), reference.height()));
    if (unit == QLatin1String("%"))
        return int(s * 0.25 * clampPercent(value) / 100.0);
    return scaledUnitValue(value, unitScale);
}

int EditorImageItem::shadowBlurPixels(int value, const QString& unit, const QRectF& reference, double unitScale)
{
    // A full 100 % is three tenths of the shorter side: 50 % on 800 x 600 gives 90.
    const int s = int(qMin(reference.width(), reference.height()));
    if (unit == QLatin1String("%"))
        return int(s * 0.3 * clampPercent(value) / 100.0);
    return scaledUnitValue(value, unitScale);
}

// Since y grows downwards, angle 0 casts straight down, 90 to the right and 180 up. The blur then
// widens all four sides: (-100, -100, 200, 200) with angle 90, distance 20 and blur 10 becomes
// (-90, -110, 220, 220).
QRectF EditorImageItem::shadowRectFor(const QRectF& content, int angle, int distance, int blur)
{
    const double theta = (90.0 - angle) * M_PI / 180.0;
    return content.translated(std::cos(theta) * distance, std::sin(theta) * distance)
        .adjusted(-blur, -blur, blur, blur);
}

// Type 0 rounds with arcs of radius r; any other type cuts each corner straight, starting r away
// from it along both sides. Corners missing from the mask are then filled up again with r x r
// squares.
QPainterPath EditorImageItem::roundedCornerPath(const QRectF& rect, double r, int type, int corners)
{
    QPainterPath path;
    if (type == 0) {
        path.addRoundedRect(rect, r, r, Qt::AbsoluteSize);
    } else {
        QPolygonF octagon;
        octagon << QPointF(rect.left() + r, rect.top()) << QPointF(rect.right() - r, rect.top())
                << QPointF(rect.right(), rect.top() + r) << QPointF(rect.right(), rect.bottom() - r)
                << QPointF(rect.right() - r, rect.bottom()) << QPointF(rect.left() + r, rect.bottom())
                << QPointF(rect.left(), rect.bottom() - r) << QPointF(rect.left(), rect.top() + r);
        path.addPolygon(octagon);
        path.closeSubpath();
    }
    if (path.isEmpty())
        return path;
    if (!(corners & CornerNW))
        path.addRect(QRectF(rect.left(), rect.top(), r, r));
    if (!(corners & CornerNE))
        path.addRect(QRectF(rect.right() - r, rect.top(), r, r));
    if (!(corners & CornerSW))
        path.addRect(QRectF(rect.left(), rect.bottom() - r, r, r));
    if (!(corners & CornerSE))
        path.addRect(QRectF(rect.right() - r, rect.bottom() - r, r, r));
    // The added squares overlap the rounded shape. Winding fill unites them with it, whereas the
    // default odd-even rule would leave holes where they overlap.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Works out the geometry for any image rectangle without touching the item, so decoratedRect can
// ask about a size that isn't shown. An empty clip means the photo is not cut, an empty stroke
// that none is painted, and content is the area that margins and shadow are measured from.
EditorImageItem::Outline EditorImageItem::outlineFor(const QRectF& rect) const
{
    Outline out;
    out.content = rect;
    const double w = rect.width();
    const double h = rect.height();
    const int m = int(qMin(w, h));
    const int t = clampPercent(m_strokeAmount);
    // The stroke width reaches a quarter of the shorter side at 100: with m = 600 and t = 20 it is
    // 30 pixels.
    const int g = int(m * 0.25 * t / 100.0);

    if (m_mode == ModeBorder && (m_strokeType == 1 || m_strokeType == 2)) {
        QRectF base = rect;
        // The circle uses a square of the shorter side around the origin: an 801 x 600 photo gives
        // (-300, -300, 600, 600). The ellipse keeps the whole rectangle.
        if (m_strokeType == 2)
            base = QRectF(-(m / 2), -(m / 2), m, m);
        out.clip.addEllipse(base);
        if (t > 0) {
            out.stroke.addEllipse(base.adjusted(-g, -g, g, g));
            out.content = out.stroke.boundingRect();
        } else {
            out.content = out.clip.boundingRect();
        }
    } else if (m_mode == ModeBorder && m_roundAmount > 0) {
        // At 100 the radius is half the shorter side; 600 with an amount of 50 gives 150.
        const float r = float(qMin(w, h)) * m_roundAmount / 200.0f;
        out.clip = roundedCornerPath(rect, r, m_roundType, m_roundCorners);
        if (t > 0) {
            // Sets how much the stroke's outer radius falls short of r + g. For straight cuts
            // tan(22.5°) keeps the slanted band as wide as the sides: r = 150 and g = 30 give
            // about 167.6. For arcs the angle shrinks to 0 at full rounding, where the outer arc
            // is concentric with the inner one.
            const double angle = m_roundType == 1 ? M_PI / 8.0 : (1.0 - m_roundAmount / 100.0) * M_PI / 8.0;
            out.stroke = roundedCornerPath(rect.adjusted(-g, -g, g, g), g + r - std::tan(angle) * g, m_roundType,
                                           m_roundCorners);
            out.content = out.stroke.boundingRect();
        } else {
            out.content = out.clip.boundingRect();
        }
    } else if (m_mode == ModeBorder) {
        // A plain rectangle needs no clip, as the photo already covers exactly that area.
        if (t > 0) {
            out.stroke.addRect(rect.adjusted(-g, -g, g, g));
            out.content = out.stroke.boundingRect();
        }
    } else if (m_mode == ModeShape && m_shapeStretch == 2) {
        // A cropped shape shows the middle square alone, so the item's bounds shrink to it.
        out.content = centredSquare(rect);
    }
    return out;
}

// Must run after a change to the image rectangle, the mode, or the rounding or stroke fields, and
// before regenerateShadow, which reads all three results.
void EditorImageItem::computeOutline()
{
    const Outline out = outlineFor(m_imageRect);
    m_clipPath = out.clip;
    m_strokePath = out.stroke;
    m_contentRect = out.content;
}

QMargins EditorImageItem::pixelMargins(const QRectF& reference, double unitScale) const
{
    return QMargins(marginPixels(m_margins.left(), m_marginsUnit, reference, unitScale),
                    marginPixels(m_margins.top(), m_marginsUnit, reference, unitScale),
                    marginPixels(m_margins.right(), m_marginsUnit, reference, unitScale),
                    marginPixels(m_margins.bottom(), m_marginsUnit, reference, unitScale));
}

// The inputs are passed in so that boundingRect can use the stored geometry and decoratedRect a
// hypothetical one. A hidden decoration leaves the bare photo. An empty shadow rectangle is
// ignored, and a frame without a rectangle falls back to the content.
QRectF EditorImageItem::boundsFor(const Outline& outline, const QRectF& imageRect, const QRectF& shadowRect,
                                  const QRectF& frameRect, double unitScale) const
{
    if (!m_decorationVisible)
        return imageRect;
    if (m_mode == ModeBorder) {
        const QMargins px = pixelMargins(imageRect, unitScale);
        QRectF r = outline.content.adjusted(-px.left(), -px.top(), px.right(), px.bottom());
        if (m_shadowEnabled && !shadowRect.isEmpty())
            r = r.united(shadowRect);
        return r;
    }
    if (m_mode == ModeFrame)
        return frameRect.isEmpty() ? outline.content : frameRect;
    return outline.content;
}

QRectF EditorImageItem::boundingRect() const
{
    // boundsFor reads nothing of the outline but its content, so the paths can stay empty in this
    // frequently called method.
    Outline out;
    out.content = m_contentRect;
    return boundsFor(out, m_imageRect, m_shadowRect, m_frameRect, m_unitScale);
}

// Predicts the bounds for another image rectangle at unit scale 1, without changing the item. For
// a frame the engine is asked for the layout alone, not the picture.
QRectF EditorImageItem::decoratedRect(const QRectF& imageRect) const
{
    const Outline out = outlineFor(imageRect);
    QRectF shadow;
    if (m_shadowEnabled) {
        const int d = shadowDistancePixels(m_shadowDistance, m_shadowDistanceUnit, out.content, 1.0);
        const int b = shadowBlurPixels(m_shadowBlurRadius, m_shadowBlurRadiusUnit, out.content, 1.0);
        shadow = shadowRectFor(out.content, m_shadowAngle, d, b);
    }
    QRectF frame;
    if (m_mode == ModeFrame) {
        QVariantMap info;
        EditorFrameEngine::instance()->generate(m_frameFile, imageRect, false, &info);
        frame = info.value(QStringLiteral("frameRect")).toRectF();
    }
    return boundsFor(out, imageRect, shadow, frame, 1.0);
}

// ---- photo and state ----

void EditorImageItem::setImage(const QImage& image)
{
    prepareGeometryChange();
    resetTransform();
    // Has to be compared before m_photo is replaced below.
    const bool sizeChanged = image.size() != m_photo.size();
    m_photo = image;
    m_cache.clear();
    m_overlayImage = QImage();
    m_overlayDirection = 1;
    m_overlayFactor = 0.0;
    const int w = image.width();
    const int h = image.height();
    // Whole-number halves keep the edges on pixel boundaries: an 801 pixel wide photo runs from
    // -400 to 401, not from -400.5.
    m_imageRect = image.isNull() ? QRectF() : QRectF(-(w / 2), -(h / 2), w, h);
    computeOutline();
    update(boundingRect());
    // Frame layout and shadow rectangle depend on the photo's size, so a picture of equal size
    // keeps both, unless a shadow update was asked for.
    if (sizeChanged) {
        m_cache.remove(KeyTexture);
        updateFrame();
        regenerateShadow(false);
    } else if (m_forceShadowUpdate) {
        regenerateShadow(false);
    }
    emit imageChanged(m_photo);
}

// Writes the active mode's fields only; the values held for the other modes are not part of the
// result. Without a decoration the map is empty, which readDecoration takes as ModeNone again. Key
// names and texts must stay in step with that method.
QVariant EditorImageItem::decoration(bool selectedFiles) const
{
    QVariantMap map;
    if (m_mode == ModeBorder) {
        QVariantMap b;
        b.insert(QStringLiteral("type"), m_borderType);
        b.insert(QStringLiteral("margins"), QStringLiteral("%1,%2,%3,%4")
                                                .arg(m_margins.left())
                                                .arg(m_margins.top())
                                                .arg(m_margins.right())
                                                .arg(m_margins.bottom()));
        b.insert(QStringLiteral("marginsUnit"), m_marginsUnit);
        b.insert(QStringLiteral("roundType"), m_roundType == 1 ? QStringLiteral("triangular") : QStringLiteral("rounded"));
        b.insert(QStringLiteral("roundAmount"), m_roundAmount);
        b.insert(QStringLiteral("roundCorners"), cornersText(m_roundCorners));
        b.insert(QStringLiteral("strokeType"), m_strokeType == 1   ? QStringLiteral("ellipse")
                                               : m_strokeType == 2 ? QStringLiteral("circle")
                                                                   : QString());
        b.insert(QStringLiteral("strokeAmount"), m_strokeAmount);
        // Stored as one ARGB number, so the colour's alpha survives the round trip.
        b.insert(QStringLiteral("strokeColor"), uint(m_strokeColor.rgba()));
        b.insert(QStringLiteral("backgroundBrush"), m_backgroundBrush.toString());
        b.insert(QStringLiteral("shadowEnabled"), m_shadowEnabled);
        b.insert(QStringLiteral("shadowDistance"), m_shadowDistance);
        b.insert(QStringLiteral("shadowDistanceUnit"), m_shadowDistanceUnit);
        b.insert(QStringLiteral("shadowAngle"), m_shadowAngle);
        b.insert(QStringLiteral("shadowBlurRadius"), m_shadowBlurRadius);
        b.insert(QStringLiteral("shadowBlurRadiusUnit"), m_shadowBlurRadiusUnit);
        b.insert(QStringLiteral("shadowColor"), uint(m_shadowColor.rgba()));
        map.insert(QStringLiteral("mode"), QStringLiteral("border"));
        map.insert(QStringLiteral("border"), b);
    } else if (m_mode == ModeShape) {
        QVariantMap s;
        s.insert(QStringLiteral("file"), selectedFiles ? m_selectedShapeFile : m_shapeFile);
        s.insert(QStringLiteral("stretch"), m_shapeStretch == 1   ? QStringLiteral("stretch")
                                            : m_shapeStretch == 2 ? QStringLiteral("crop")
                                                                  : QString());
        s.insert(QStringLiteral("brush"), m_shapeBrush.toString());
        s.insert(QStringLiteral("margin"), m_shapeMargin);
        s.insert(QStringLiteral("backgroundMode"), m_shapeCutout ? QStringLiteral("cutout") : QString());
        s.insert(QStringLiteral("transform"), m_shapeTransform);
        map.insert(QStringLiteral("mode"), QStringLiteral("shape"));
        map.insert(QStringLiteral("shape"), s);
    } else if (m_mode == ModeFrame) {
        QVariantMap f;
        f.insert(QStringLiteral("file"), selectedFiles ? m_selectedFrameFile : m_frameFile);
        f.insert(QStringLiteral("backgroundMode"), m_frameCutout ? QStringLiteral("cutout") : QString());
        f.insert(QStringLiteral("backgroundBrush"), m_frameBrush.toString());
        map.insert(QStringLiteral("mode"), QStringLiteral("frame"));
        map.insert(QStringLiteral("frame"), f);
    }
    return map;
}

// Changes fields only: no outline, frame, shadow or repaint follows, so the caller has to refresh
// them. Fields of modes that the map doesn't name keep their earlier values.
void EditorImageItem::readDecoration(const QVariantMap& map)
{
    const QString mode = map.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("border")) {
        m_mode = ModeBorder;
        const QVariantMap b = map.value(QStringLiteral("border")).toMap();
        m_borderType = b.value(QStringLiteral("type")).toString();
        const QStringList parts = b.value(QStringLiteral("margins")).toString().split(QLatin1Char(','));
        m_marginsUnit = b.value(QStringLiteral("marginsUnit")).toString();
        // The limit depends on the unit, so m_marginsUnit has to be read before this is called. It
        // indexes parts directly, which the size test below permits.
        const auto margin = [&](int i) { return clampUnitValue(parts[i].trimmed().toInt(), m_marginsUnit, 0); };
        if (parts.size() < 4)
            m_margins = QMargins();
        else
            m_margins = QMargins(margin(0), margin(1), margin(2), margin(3));
        m_roundType = b.value(QStringLiteral("roundType")).toString() == QLatin1String("triangular") ? 1 : 0;
        m_roundAmount = clampPercent(b.value(QStringLiteral("roundAmount")).toInt());
        m_roundCorners = cornersFromText(b.value(QStringLiteral("roundCorners")).toString());
        const QString stroke = b.value(QStringLiteral("strokeType")).toString();
        m_strokeType = stroke == QLatin1String("ellipse") ? 1 : stroke == QLatin1String("circle") ? 2 : 0;
        m_strokeAmount = clampPercent(b.value(QStringLiteral("strokeAmount")).toInt());
        // A missing colour reads as 0, which is fully transparent.
        m_strokeColor = QColor::fromRgba(b.value(QStringLiteral("strokeColor")).toUInt());
        m_backgroundBrush = CoBrush(b.value(QStringLiteral("backgroundBrush")).toString());
        m_shadowEnabled = b.value(QStringLiteral("shadowEnabled")).toBool();
        m_shadowDistanceUnit = b.value(QStringLiteral("shadowDistanceUnit")).toString();
        // Clamped by the unit read just above: 300 becomes 100 with "%" and stays 300 as pixels.
        m_shadowDistance = clampUnitValue(b.value(QStringLiteral("shadowDistance")).toInt(), m_shadowDistanceUnit, 0);
        m_shadowAngle = qBound(0, b.value(QStringLiteral("shadowAngle")).toInt(), 360);
        m_shadowBlurRadiusUnit = b.value(QStringLiteral("shadowBlurRadiusUnit")).toString();
        m_shadowBlurRadius = clampUnitValue(b.value(QStringLiteral("shadowBlurRadius")).toInt(), m_shadowBlurRadiusUnit, 0);
        m_shadowColor = QColor::fromRgba(b.value(QStringLiteral("shadowColor")).toUInt());
    } else if (mode == QLatin1String("shape")) {
        m_mode = ModeShape;
        const QVariantMap s = map.value(QStringLiteral("shape")).toMap();
        m_shapeFile = s.value(QStringLiteral("file")).toString();
        m_selectedShapeFile = m_shapeFile;
        const QString stretch = s.value(QStringLiteral("stretch")).toString();
        m_shapeStretch = stretch == QLatin1String("stretch") ? 1 : stretch == QLatin1String("crop") ? 2 : 0;
        m_shapeBrush = CoBrush(s.value(QStringLiteral("brush")).toString());
        m_shapeMargin = clampPercent(s.value(QStringLiteral("margin")).toInt());
        m_shapeCutout = s.value(QStringLiteral("backgroundMode")).toString() == QLatin1String("cutout");
        // The value may be a QTransform already or, after being stored as text for instance,
        // something that has to be converted. Whatever cannot be converted gives the identity, so
        // the shape is shown unflipped.
        QVariant transform = s.value(QStringLiteral("transform"));
        if (transform.userType() == QMetaType::QTransform)
            m_shapeTransform = transform.value<QTransform>();
        else if (transform.isValid() && transform.canConvert<QTransform>() && transform.convert(QMetaType::QTransform))
            m_shapeTransform = transform.value<QTransform>();
        else
            m_shapeTransform = QTransform();
    } else if (mode == QLatin1String("frame")) {
        m_mode = ModeFrame;
        const QVariantMap f = map.value(QStringLiteral("frame")).toMap();
        m_frameFile = f.value(QStringLiteral("file")).toString();
        m_selectedFrameFile = m_frameFile;
        m_frameCutout = f.value(QStringLiteral("backgroundMode")).toString() == QLatin1String("cutout");
        m_frameBrush = CoBrush(f.value(QStringLiteral("backgroundBrush")).toString());
    } else {
        // A missing or unknown mode removes the decoration instead of keeping the previous one.
        m_mode = ModeNone;
    }
}

// Adds the loading of the shape drawing to the reading of fields; outline, frame and shadow are
// left to refreshAll.
void EditorImageItem::setDecoration(const QVariant& decoration)
{
    readDecoration(decoration.toMap());
    loadShapeRenderer();
}

// Expects prepareGeometryChange to have been called already. The outline comes first because the
// shadow is measured from its content rectangle and made from its paths.
void EditorImageItem::refreshAll(bool shadowNow)
{
    computeOutline();
    m_cache.remove(KeyTexture);
    updateFrame();
    regenerateShadow(shadowNow);
    update(boundingRect());
    emit marginsChanged();
}

void EditorImageItem::applyDecoration(const QVariant& decoration, bool shadowNow)
{
    // Has to come before the fields are read: the bounds follow m_mode at once, and the scene must
    // still see the old rectangle here.
    prepareGeometryChange();
    setDecoration(decoration);
    refreshAll(shadowNow);
}

void EditorImageItem::setState(const QVariant& state, bool shadowNow)
{
    // A state without a "decoration" entry gives an empty map and so clears the decoration.
    applyDecoration(state.toMap().value(QStringLiteral("decoration")), shadowNow);
}

QVariant EditorImageItem::state(bool selectedFiles) const
{
    QVariantMap map;
    map.insert(QStringLiteral("decoration"), decoration(selectedFiles));
    return map;
}

// Returns to the bare photo. Files, amounts, switches and cached frame data are reset, while
// colours, brushes and units keep their last values for the next decoration.
void EditorImageItem::clearDecoration()
{
    prepareGeometryChange();
    m_mode = ModeNone;
    m_borderType.clear();
    m_shapeFile.clear();
    m_selectedShapeFile.clear();
    m_frameFile.clear();
    m_selectedFrameFile.clear();
    m_frameBackgroundFile.clear();
    m_margins = QMargins();
    m_roundAmount = 0;
    m_strokeAmount = 0;
    m_shadowEnabled = false;
    m_shapeStretch = 0;
    m_shapeCutout = false;
    m_frameCutout = false;
    m_shapeTransform = QTransform();
    // Stopped before the renderer is emptied, so that a drawing still being read cannot arrive
    // afterwards and fill it again.
    stopShape();
    // Loading empty data makes the renderer invalid, which the painting code tests. Going through
    // ownRenderer keeps the drawing of a copy that shares it.
    ownRenderer(m_shapeRenderer).load(QByteArray());
    m_loadedShapeFile.clear();
    ownRenderer(m_frameBackgroundRenderer).load(QByteArray());
    m_loadedBackgroundFile.clear();
    m_frameImage = QImage();
    m_frameRect = QRectF();
    m_cropRect = QRectF();
    m_zOrder = 1;
    refreshAll(false);
}

EditorImageItem* EditorImageItem::clone(bool shadowNow) const
{
    // A copy rendered now (a merge, a save) takes the frame picture still being drawn along; a
    // miniature takes what is shown.
    if (shadowNow) {
        const_cast<EditorImageItem*>(this)->finishFrame();
        const_cast<EditorImageItem*>(this)->finishShape();
    }
    // Fields are copied directly rather than through the setters, which would rebuild geometry and
    // start timers at each step.
    auto* item = new EditorImageItem(nullptr);
    item->m_imageRect = m_imageRect;
    item->m_contentRect = m_contentRect;
    item->m_mode = m_mode;
    item->m_borderType = m_borderType;
    item->m_margins = m_margins;
    item->m_marginsUnit = m_marginsUnit;
    item->m_roundType = m_roundType;
    item->m_roundAmount = m_roundAmount;
    item->m_roundCorners = m_roundCorners;
    item->m_strokeType = m_strokeType;
    item->m_strokeAmount = m_strokeAmount;
    item->m_strokeColor = m_strokeColor;
    item->m_backgroundBrush = m_backgroundBrush;
    item->m_shadowEnabled = m_shadowEnabled;
    item->m_shadowDistance = m_shadowDistance;
    item->m_shadowDistanceUnit = m_shadowDistanceUnit;
    item->m_shadowAngle = m_shadowAngle;
    item->m_shadowBlurRadius = m_shadowBlurRadius;
    item->m_shadowBlurRadiusUnit = m_shadowBlurRadiusUnit;
    item->m_shadowColor = m_shadowColor;
    item->m_shapeFile = m_shapeFile;
    item->m_shapeStretch = m_shapeStretch;
    item->m_shapeBrush = m_shapeBrush;
    item->m_shapeMargin = m_shapeMargin;
    item->m_shapeCutout = m_shapeCutout;
    item->m_shapeTransform = m_shapeTransform;
    // The drawings already read are shown by the copy too (a drawing's pictures decode slowly);
    // a copy made on another thread reads its own.
    if (QThread::currentThread() == thread()) {
        item->m_shapeRenderer = m_shapeRenderer;
        // A drawing still being read here is not the copy's: it reads its own when asked.
        item->m_loadedShapeFile = m_shapeTask.running() ? QString() : m_loadedShapeFile;
    } else {
        item->loadShapeRenderer();
    }
    item->m_frameFile = m_frameFile;
    item->m_frameImage = m_frameImage;
    item->m_frameRect = m_frameRect;
    item->m_cropRect = m_cropRect;
    item->m_zOrder = m_zOrder;
    item->m_frameCutout = m_frameCutout;
    item->m_frameBrush = m_frameBrush;
    item->m_frameBackgroundFile = m_frameBackgroundFile;
    if (QThread::currentThread() == thread()) {
        item->m_frameBackgroundRenderer = m_frameBackgroundRenderer;
        item->m_loadedBackgroundFile = m_loadedBackgroundFile;
    } else {
        item->loadFrameBackground();
    }
    item->m_photo = m_photo;
    item->m_cache = m_cache;
    item->m_clipPath = m_clipPath;
    item->m_strokePath = m_strokePath;
    // The shadow picture and its rectangle are not copied. With shadowNow they are made here at
    // once from the copied outline and photo; otherwise the copy is painted without a shadow.
    if (shadowNow)
        item->regenerateShadow(true);
    return item;
}

IMG::Holder* EditorImageItem::createImageHolder(EditorImageItem* item, QObject* parent)
{
    auto* holder = new IMG::Holder(parent);
    if (item) {
        // Later pictures follow through the signal, and the current one is handed over once below.
        // A null item gives a holder that stays empty.
        connect(item, &EditorImageItem::imageChanged, holder, &IMG::Holder::setImage);
        holder->setImage(item->image());
    }
    return holder;
}

// ---- field setters ----

void EditorImageItem::setDecorationMode(int mode)
{
    if (mode == m_mode)
        return;
    prepareGeometryChange();
    m_mode = mode;
    computeOutline();
    // The shape and the frame brush share this key, so a copy made for the old mode must not be
    // used for the new one.
    m_cache.remove(KeyTexture);
    updateFrame();
    regenerateShadow(false);
    update(boundingRect());
    emit marginsChanged();
}

// Returns the earlier setting, so a caller can hide the decoration for a moment and put it back.
// While hidden, the bounds are those of the photo.
bool EditorImageItem::setDecorationVisible(bool visible)
{
    const bool previous = m_decorationVisible;
    if (visible == previous)
        return previous;
    prepareGeometryChange();
    m_decorationVisible = visible;
    update(boundingRect());
    if (m_mode != ModeNone)
        emit marginsChanged();
    return previous;
}

// Assigns a value that changes the bounds while `mode` is the shown decoration: the scene is told
// before, the outline or shadow is rebuilt after, and the margins follow.
template <class Assign, class Rebuild>
void EditorImageItem::changeModeGeometry(int mode, Assign&& assign, Rebuild&& rebuild)
{
    // When another mode is active the value is merely stored. It takes effect once its mode is
    // chosen, because setDecorationMode rebuilds outline, frame and shadow from the fields.
    const bool shown = m_mode == mode;
    if (shown)
        prepareGeometryChange();
    assign();
    if (shown) {
        rebuild();
        update(boundingRect());
        emit marginsChanged();
    }
}

void EditorImageItem::setMargins(const QMargins& margins, const QString& unit)
{
    if (margins == m_margins && unit == m_marginsUnit)
        return;
    // Nothing needs rebuilding: boundsFor works the margins out from these fields on every call.
    changeModeGeometry(ModeBorder, [&] { m_margins = margins; m_marginsUnit = unit; }, [] {});
}

void EditorImageItem::setRound(int type, int amount, int corners)
{
    if (type == m_roundType && amount == m_roundAmount && corners == m_roundCorners)
        return;
    // These may be set ahead of prepareGeometryChange because boundingRect reads m_contentRect,
    // which stays unchanged until computeOutline runs.
    m_roundType = type;
    m_roundAmount = amount;
    m_roundCorners = corners;
    if (m_mode == ModeBorder) {
        // The outline may change the content rectangle, which the bounds follow.
        prepareGeometryChange();
        computeOutline();
        regenerateShadow(false);
        update(boundingRect());
    }
}

void EditorImageItem::setStroke(int type, int amount)
{
    if (type == m_strokeType && amount == m_strokeAmount)
        return;
    // The stroke width is part of the content rectangle, so the shadow has to be measured again
    // after the outline.
    changeModeGeometry(
        ModeBorder, [&] { m_strokeType = type; m_strokeAmount = amount; },
        [&] { computeOutline(); regenerateShadow(false); });
}

void EditorImageItem::setStrokeColor(const QColor& color)
{
    if (color == m_strokeColor)
        return;
    // Compared before the old colour is overwritten. A new alpha asks for a new shadow, while a
    // new hue needs nothing but a repaint.
    const bool alphaChanged = color.alpha() != m_strokeColor.alpha();
    m_strokeColor = color;
    if (m_mode == ModeBorder) {
        if (alphaChanged)
            regenerateShadow(false);
        update(boundingRect());
    }
}

void EditorImageItem::setBackgroundBrush(const CoBrush& brush)
{
    if (!(brush != m_backgroundBrush))
        return;
    m_backgroundBrush = brush;
    if (m_mode == ModeBorder)
        update(boundingRect());
}

void EditorImageItem::setShadowEnabled(bool enabled)
{
    if (enabled == m_shadowEnabled)
        return;
    changeModeGeometry(
        ModeBorder, [&] { m_shadowEnabled = enabled; }, [&] { regenerateShadow(false); });
}

void EditorImageItem::setShadowAngle(int angle)
{
    if (angle == m_shadowAngle)
        return;
    changeModeGeometry(
        ModeBorder, [&] { m_shadowAngle = angle; }, [&] { regenerateShadow(false); });
}

void EditorImageItem::setShadowDistance(int distance, const QString& unit)
{
    if (distance == m_shadowDistance && unit == m_shadowDistanceUnit)
        return;
    changeModeGeometry(
        ModeBorder, [&] { m_shadowDistance = distance; m_shadowDistanceUnit = unit; }, [&] { regenerateShadow(false); });
}

void EditorImageItem::setShadowBlurRadius(int radius, const QString& unit)
{
    if (radius == m_shadowBlurRadius && unit == m_shadowBlurRadiusUnit)
        return;
    changeModeGeometry(
        ModeBorder, [&] { m_shadowBlurRadius = radius; m_shadowBlurRadiusUnit = unit; }, [&] { regenerateShadow(false); });
}

void EditorImageItem::setShadowColor(const QColor& color)
{
    if (color == m_shadowColor)
        return;
    m_shadowColor = color;
    if (m_mode == ModeBorder) {
        // The colour doesn't move the shadow's rectangle, so no geometry change is announced. The
        // old shadow disappears until the new picture arrives.
        regenerateShadow(false);
        update(boundingRect());
    }
}

void EditorImageItem::setShapeFile(const QString& file)
{
    if (file == m_shapeFile)
        return;
    m_shapeFile = file;
    // Flips belong to the drawing they were made on and don't carry over to the next one.
    m_shapeTransform = QTransform();
    loadShapeRenderer();
    if (m_mode == ModeShape)
        update(boundingRect());
}

void EditorImageItem::setShapeStretch(int stretch)
{
    if (stretch == m_shapeStretch)
        return;
    changeModeGeometry(ModeShape, [&] { m_shapeStretch = stretch; }, [&] { computeOutline(); });
}

void EditorImageItem::setShapeMargin(int margin)
{
    if (margin == m_shapeMargin)
        return;
    changeModeGeometry(ModeShape, [&] { m_shapeMargin = margin; }, [&] { computeOutline(); });
}

// Shared by the shape and the frame brush; stored and storedCutout point at the fields of the
// given mode. A brush of type 4 stands for cutout, where the area is left clear instead of being
// filled.
void EditorImageItem::setModeBrush(int mode, CoBrush* stored, bool* storedCutout, const CoBrush& brush)
{
    if (!(brush != *stored))
        return;
    *stored = brush;
    const bool cutout = brush.type() == 4;
    const bool cutoutChanged = cutout != *storedCutout;
    *storedCutout = cutout;
    // Going from one cutout brush to another changes nothing visible, so it is not repainted. Any
    // other change drops the cached texture, which was made from the former brush.
    if (m_mode == mode && (cutoutChanged || !cutout)) {
        m_cache.remove(KeyTexture);
        update(boundingRect());
    }
}

void EditorImageItem::setShapeBrush(const CoBrush& brush)
{
    setModeBrush(ModeShape, &m_shapeBrush, &m_shapeCutout, brush);
}

// Mirrors about the origin, which is the photo's centre, so the drawing stays in place. Flips
// accumulate in the transform, and the same flip done twice restores it.
void EditorImageItem::flipShape(bool horizontal)
{
    if (horizontal)
        m_shapeTransform.scale(-1, 1);
    else
        m_shapeTransform.scale(1, -1);
    update(boundingRect());
}

void EditorImageItem::setFrameFile(const QString& file)
{
    if (file == m_frameFile)
        return;
    changeModeGeometry(ModeFrame, [&] { m_frameFile = file; }, [&] { updateFrame(); });
}

void EditorImageItem::setFrameBrush(const CoBrush& brush)
{
    setModeBrush(ModeFrame, &m_frameBrush, &m_frameCutout, brush);
}

// True just on the application's own thread with the worker switched on. Elsewhere the caller
// reads and draws at once, as there is no window to keep responsive.
bool EditorImageItem::drawsFrameLater() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    return m_frameOnWorker && app && QThread::currentThread() == app->thread();
}

// A background needs reading when it differs from the one loaded and names a file; the plain
// "fill" background has no drawing to read.
bool EditorImageItem::readsBackgroundLater() const
{
    return m_frameBackgroundFile != m_loadedBackgroundFile && m_frameBackgroundFile.startsWith(QLatin1String("file://"));
}

// Starts the slow part of a frame change. A null picture asks the task to draw the frame; one
// handed in is passed through, and just its background drawing is read.
void EditorImageItem::startFrameRead(const QImage& picture)
{
    // The task works on copies, because the members may change while it runs. takeFrame compares
    // these copies with the members afterwards.
    const QString file = m_frameFile;
    const QRectF rect = m_imageRect;
    // A background drawing shown already stays; another one is read with the picture.
    const QString background = readsBackgroundLater() ? m_frameBackgroundFile : QString();
    if (!background.isEmpty()) {
        // Empties the former background, so that it isn't shown beneath the new frame while the
        // new drawing is being read.
        ownRenderer(m_frameBackgroundRenderer).load(QByteArray());
        m_loadedBackgroundFile.clear();
    }
    m_frameTask.start(this, [file, rect, picture, background](const std::atomic<bool>* cancel) {
        IMG::DecodeControl::Scope scope(cancel);
        DrawnFrame drawn{file, rect, picture, background, nullptr};
        if (drawn.image.isNull())
            drawn.image = EditorFrameEngine::instance()->generate(file, rect, true, nullptr);
        // Cancelling may have come while the picture was being drawn, in which case the second
        // read is skipped.
        if (!background.isEmpty() && !cancel->load()) {
            drawn.background = std::make_shared<QSvgRenderer>();
            SvgGuard::loadFile(*drawn.background, background.mid(7));
            // Read here, drawn on the item's thread: it belongs to none until taken.
            drawn.background->moveToThread(nullptr);
        }
        return drawn;
    }, [this](const DrawnFrame& drawn) { takeFrame(drawn); });
    // Each true is answered by one false, sent from takeFrame or from stopFrame.
    emit frameDrawingChanged(true);
}

void EditorImageItem::applyGeneratedFrame(const QString& file, const QImage& frameImage, const QVariantMap& info)
{
    // The picture handed in is the newest: one still being drawn here is not wanted.
    stopFrame();
    prepareGeometryChange();
    if (m_mode == ModeFrame) {
        m_frameFile = file;
        m_frameImage = frameImage;
        m_frameRect = info.value(QStringLiteral("frameRect")).toRectF();
        m_cropRect = info.value(QStringLiteral("cropRect")).toRectF();
        m_zOrder = info.value(QStringLiteral("zOrder")).toInt();
        m_frameBackgroundFile = info.value(QStringLiteral("backgroundFile")).toString();
        // The picture came drawn; a background drawing not shown yet is read off the window's
        // thread as well.
        if (drawsFrameLater() && readsBackgroundLater() && !frameImage.isNull()) {
            // The task reads the background, so this branch returns without calling
            // loadFrameBackground, which would read it on this thread.
            startFrameRead(frameImage);
            m_cache.remove(KeyFrame);
            update(boundingRect());
            emit marginsChanged();
            return;
        }
    } else {
        // A frame arriving after the mode has changed is dropped, along with whatever frame data
        // is left.
        m_frameFile.clear();
        m_selectedFrameFile.clear();
        m_frameImage = QImage();
        m_frameRect = QRectF();
        m_cropRect = QRectF();
        m_frameBackgroundFile.clear();
        m_zOrder = 1;
    }
    m_cache.remove(KeyFrame);
    loadFrameBackground();
    update(boundingRect());
    emit marginsChanged();
}

// Recomputes the frame's layout for the current file and image rectangle. The frame rectangle
// decides the bounds in frame mode, so callers announce the geometry change beforehand.
void EditorImageItem::updateFrame()
{
    // An earlier drawing would be for an older file or size.
    stopFrame();
    const bool later = drawsFrameLater();
    if (m_mode == ModeFrame) {
        QVariantMap info;
        // The layout reads the template and its picture's header only; the picture itself (a
        // large file decodes for seconds) is drawn on a pool thread while the window serves.
        m_frameImage = EditorFrameEngine::instance()->generate(m_frameFile, m_imageRect, !later, &info);
        m_frameRect = info.value(QStringLiteral("frameRect")).toRectF();
        m_cropRect = info.value(QStringLiteral("cropRect")).toRectF();
        m_zOrder = info.value(QStringLiteral("zOrder"), 1).toInt();
        m_frameBackgroundFile = info.value(QStringLiteral("backgroundFile")).toString();
        if (later && !m_frameFile.isEmpty() && !m_frameRect.isEmpty()) {
            const bool readBackground = readsBackgroundLater();
            startFrameRead(QImage());
            m_cache.remove(KeyFrame);
            // Returns when the background is in the task's hands or already loaded. A background
            // that is empty or "fill" and not recorded yet goes on to loadFrameBackground, which
            // empties the renderer at once.
            if (readBackground || m_frameBackgroundFile == m_loadedBackgroundFile)
                return;
        }
    } else {
        m_frameImage = QImage();
        m_frameRect = QRectF();
        m_cropRect = QRectF();
        m_zOrder = 1;
        m_frameBackgroundFile.clear();
    }
    m_cache.remove(KeyFrame);
    loadFrameBackground();
}

// Runs when the task has finished. A result for another mode, file or image size is dropped, but
// the closing signal is sent either way, so that a progress display ends.
void EditorImageItem::takeFrame(const DrawnFrame& drawn)
{
    if (m_mode == ModeFrame && drawn.file == m_frameFile && drawn.rect == m_imageRect) {
        m_frameImage = drawn.image;
        if (drawn.background && drawn.backgroundFile == m_frameBackgroundFile) {
            // The renderer belongs to no thread at this point, which is what lets the item's
            // thread claim it.
            drawn.background->moveToThread(thread());
            // The pointer is exchanged rather than the renderer reloaded, so a copy sharing the
            // old drawing keeps it.
            m_frameBackgroundRenderer = drawn.background;
            m_loadedBackgroundFile = drawn.backgroundFile;
        }
        m_cache.remove(KeyFrame);
        update(boundingRect());
    }
    emit frameDrawingChanged(false);
}

void EditorImageItem::stopFrame()
{
    // Without a running task no signal is sent, which keeps the true and false signals paired.
    if (!m_frameTask.running())
        return;
    m_frameTask.stop();
    emit frameDrawingChanged(false);
}

void EditorImageItem::finishFrame()
{
    m_frameTask.finish();
}

// Call this before loading into a shared renderer. With a use count of 2 the item moves to a new,
// empty one and the copy keeps its drawing, so the result must be loaded before it can be drawn.
QSvgRenderer& EditorImageItem::ownRenderer(std::shared_ptr<QSvgRenderer>& renderer)
{
    // A drawing shown by a copy too is read anew into a renderer of this item's own.
    if (renderer.use_count() > 1)
        renderer = std::make_shared<QSvgRenderer>();
    return *renderer;
}

// Reads the background on the calling thread. For an empty name or "fill" the renderer is emptied
// instead. Recording the name keeps readsBackgroundLater from asking for the same drawing again.
void EditorImageItem::loadFrameBackground()
{
    if (m_frameBackgroundFile.startsWith(QLatin1String("file://")))
        SvgGuard::loadFile(ownRenderer(m_frameBackgroundRenderer), m_frameBackgroundFile.mid(7));
    else
        ownRenderer(m_frameBackgroundRenderer).load(QByteArray());
    m_loadedBackgroundFile = m_frameBackgroundFile;
}

void EditorImageItem::loadShapeRenderer()
{
    // The program's own shapes are small and read at once; a drawing from elsewhere (a project's,
    // a macro's) may hold pictures that decode for seconds.
    if (!drawsFrameLater() || m_shapeFile.isEmpty() || ResourcePicture::isResource(m_shapeFile)) {
        // A task still reading an earlier file must not replace what is loaded here.
        stopShape();
        SvgGuard::loadFile(ownRenderer(m_shapeRenderer), m_shapeFile);
        // The name is kept for drawings read by the task alone, so a shape loaded on this path is
        // read anew on each call.
        m_loadedShapeFile.clear();
        return;
    }
    // The drawing shown or being read already stays.
    if (m_shapeFile == m_loadedShapeFile)
        return;
    // stopShape clears m_loadedShapeFile when it ends a task, so the new name is stored after it.
    // takeShape later compares its result with that name.
    stopShape();
    ownRenderer(m_shapeRenderer).load(QByteArray());
    m_loadedShapeFile = m_shapeFile;
    const QString file = m_shapeFile;
    m_shapeTask.start(this, [file](const std::atomic<bool>* cancel) {
        IMG::DecodeControl::Scope scope(cancel);
        ReadShape read{file, std::make_shared<QSvgRenderer>()};
        SvgGuard::loadFile(*read.renderer, file);
        // Read here, drawn on the item's thread: it belongs to none until taken.
        read.renderer->moveToThread(nullptr);
        return read;
    }, [this](const ReadShape& read) { takeShape(read); });
    emit shapeReadingChanged(true);
}

// Accepts the drawing just when its file is still the one asked for. The renderer is stored in any
// mode but repainted in shape mode alone, as nothing else shows it.
void EditorImageItem::takeShape(const ReadShape& read)
{
    if (read.renderer && read.file == m_loadedShapeFile) {
        read.renderer->moveToThread(thread());
        m_shapeRenderer = read.renderer;
        if (m_mode == ModeShape)
            update(boundingRect());
    }
    emit shapeReadingChanged(false);
}

void EditorImageItem::stopShape()
{
    if (!m_shapeTask.running())
        return;
    m_shapeTask.stop();
    // The stopped file was never shown. Forgetting its name makes the next request read it instead
    // of taking it as loaded.
    m_loadedShapeFile.clear();
    emit shapeReadingChanged(false);
}

void EditorImageItem::finishShape()
{
    m_shapeTask.finish();
}

// ---- overlay ----

void EditorImageItem::setOverlay(const QImage& image, int direction)
{
    m_overlayImage = image;
    m_overlayDirection = direction;
    // Starts fully hidden, so no repaint is needed until setOverlayFactor reveals a part of it.
    m_overlayFactor = 0.0;
    m_cache.remove(KeyOverlay);
}

void EditorImageItem::setOverlayFactor(double factor)
{
    if (m_overlayImage.isNull())
        return;
    m_overlayFactor = factor;
    update(boundingRect());
}

// ---- shadow ----

void EditorImageItem::regenerateShadow(bool now)
{
    m_forceShadowUpdate = false;
    m_shadowImage = QImage();
    m_shadowTimer->stop();
    // m_shadowRect keeps its old value here, which does no harm as the bounds and the painting
    // look at m_shadowEnabled first.
    if (!m_shadowEnabled)
        return;
    const int d = shadowDistancePixels(m_shadowDistance, m_shadowDistanceUnit, m_contentRect, m_unitScale);
    const int b = shadowBlurPixels(m_shadowBlurRadius, m_shadowBlurRadiusUnit, m_contentRect, m_unitScale);
    m_shadowRect = shadowRectFor(m_contentRect, m_shadowAngle, d, b);
    if (now) {
        // The rectangle is moved to lie around the origin, like the photo and the paths. The real
        // offset stays in m_shadowRect and is applied when the shadow is painted.
        m_shadowImage = DropShadowGenerator::makeShadowImage(m_shadowRect.translated(-m_shadowRect.center()), b,
                                                      m_shadowColor, m_photo, m_clipPath, m_strokePath,
                                                      QBrush(m_strokeColor));
        return;
    }
    m_shadowTimer->start();
}

void EditorImageItem::onShadowTimeout()
{
    if (!m_shadowEnabled)
        return;
    // The blur is worked out again from the fields, while the distance is already contained in
    // m_shadowRect.
    const int b = shadowBlurPixels(m_shadowBlurRadius, m_shadowBlurRadiusUnit, m_contentRect, m_unitScale);
    m_shadowGenerator->generate(m_shadowRect.translated(-m_shadowRect.center()), b, m_shadowColor, m_photo,
                               m_clipPath, m_strokePath, QBrush(m_strokeColor));
}

void EditorImageItem::onShadowGenerated(QImage image)
{
    // The rectangle was set when the change came in, so the bounds already have room and a repaint
    // is enough.
    m_shadowImage = image;
    update(boundingRect());
}

// ---- painting ----

void EditorImageItem::draw(QPainter* painter, const QRectF& exposed)
{
    // Only an item a view shows repaints when a tile arrives; a merge or save renders it into a
    // picture without one and waits for the tile.
    std::optional<CoBrushTiles::Collect> pending;
    if (scene() && !scene()->views().isEmpty())
        pending.emplace();
    drawItem(painter, exposed);
    // The collector must exist while drawItem runs to note the tiles still awaited. The unique
    // connection keeps repeated paints from stacking up several repaints per tile.
    if (pending && !pending->keys().isEmpty())
        connect(CoBrushTiles::instance(), &CoBrushTiles::tileReady, this, &EditorImageItem::onFillTileReady,
                Qt::UniqueConnection);
}

void EditorImageItem::onFillTileReady()
{
    update();
}

void EditorImageItem::drawItem(QPainter* painter, const QRectF& exposed)
{
    // The scale has to be set before the first copy is requested below, since the copies and the
    // factor depend on it.
    m_cache.setScale(viewScale());
    if (m_photo.isNull())
        return;

    if (m_decorationVisible && m_mode == ModeBorder) {
        const QRectF bounds = boundingRect();
        // The brush's opacity runs from 0 to 255, the painter's from 0 to 1. It is set back after
        // the fill, so the shadow, stroke and photo are not faded by it.
        painter->setOpacity(m_backgroundBrush.opacity() / 255.0);
        CoBrush background = m_backgroundBrush;
        QBrush fill = background.toQBrush(bounds.size());
        fill.setTransform(fill.transform() * QTransform::fromTranslate(bounds.center().x(), bounds.center().y()));
        painter->fillRect(bounds, fill);
        painter->setOpacity(1.0);

        if (m_shadowEnabled && !m_shadowImage.isNull()) {
            const QRectF t0 = QRectF(exposed.toAlignedRect());
            // Only the exposed part is drawn. With the shadow rectangle starting at (-90, -110),
            // that very point reads the shadow's pixel (0, 0).
            painter->drawImage(t0, m_shadowImage, t0.translated(-m_shadowRect.topLeft()));
        }
        if (!m_strokePath.isEmpty()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QBrush(m_strokeColor));
            // The stroke is a filled area under the photo, and what the photo leaves uncovered
            // appears as the band around it.
            painter->drawPath(m_strokePath);
        }
        if (!m_clipPath.isEmpty())
            painter->setClipPath(m_clipPath, Qt::IntersectClip);
    }

    const QRectF target = QRectF(exposed.toAlignedRect());
    QRectF source = target.translated(-m_imageRect.topLeft());

    painter->setRenderHint(QPainter::Antialiasing, false);
    const QImage cached =
        m_cache.image(KeyMain, m_photo, painter->testRenderHint(QPainter::SmoothPixmapTransform));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool useCache = !cached.isNull();
    if (useCache) {
        const double k = m_cache.factor();
        // The copy's size is rounded to whole pixels, and the difference is shared between both
        // sides. A 1001 pixel wide photo at k = 0.5 with a copy 501 wide shifts by (501 - 500.5) /
        // 2 = 0.25, so x = 100 reads at 50.25.
        source = QRectF(source.left() * k + (cached.width() - m_photo.width() * k) / 2.0,
                        source.top() * k + (cached.height() - m_photo.height() * k) / 2.0, source.width() * k,
                        source.height() * k);
    }

    const bool frameMode = m_decorationVisible && m_mode == ModeFrame;
    if (m_decorationVisible && m_mode == ModeShape) {
        // Lays down the ground with its hole and leaves a composition mode set, which the photo's
        // drawImage below depends on. If the drawing isn't loaded, the mode stays as it was and
        // the photo appears whole.
        drawShape(painter, target, useCache);
    } else if (frameMode) {
        // Matched by exactly one restore: before the frame picture when m_zOrder is 0 or less, and
        // after the photo and the overlay when it is greater.
        painter->save();
        drawFrameBackground(painter, target, useCache);
        if (!m_cropRect.isEmpty())
            painter->setClipRect(m_cropRect, Qt::ReplaceClip);
    }
    if (frameMode && m_zOrder <= 0) {
        // Here the frame lies beneath the photo. Restoring drops the crop clip and the composition
        // mode, so the photo is then laid over the frame normally.
        painter->restore();
        drawFrameImage(painter, useCache);
    }

    // Uses whatever composition mode the shape or background step left on the painter, so nothing
    // may reset it in between.
    painter->drawImage(target, useCache ? cached : m_photo, source);

    // Ends the stencil mode, under which the overlay would be masked as well.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawOverlay(painter, target, useCache);

    if (frameMode && m_zOrder > 0) {
        painter->restore();
        drawFrameImage(painter, useCache);
    }
}

// Paints the area white, then lets the drawing erase its own shape from it. What remains is opaque
// ground with a hole, through which the photo will show.
void EditorImageItem::drawShape(QPainter* painter, const QRectF& target, bool useCache)
{
    if (m_shapeFile.isEmpty() || !m_shapeRenderer->isValid())
        return;
    painter->fillRect(target, Qt::white);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    QRectF r = m_imageRect;
    if (m_shapeStretch != 1)
        r = centredSquare(r);
    // The division by 400 makes a margin of 100 take a quarter from each side: 800 wide loses 200
    // left and right. A margin of 40 takes 80 per side.
    const int dx = int(r.width() * m_shapeMargin / 400.0);
    const int dy = int(r.height() * m_shapeMargin / 400.0);
    r.adjust(dx, dy, -dx, -dy);
    painter->save();
    // Set before the shape's transform is added, so the clip stays in the item's coordinates and a
    // transformed drawing cannot reach beyond r.
    painter->setClipRect(r, Qt::ReplaceClip);
    if (!m_shapeTransform.isIdentity())
        painter->setTransform(m_shapeTransform, true);
    m_shapeRenderer->render(painter, r);
    painter->restore();
    if (m_shapeCutout)
        painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    else
        fillStencil(painter, target, useCache, m_shapeBrush, m_photo.size());
}

// Leaves either a finished background or a ground with a hole plus the mode for the photo, much as
// drawShape does. The caller's save and restore confine those painter changes.
void EditorImageItem::drawFrameBackground(QPainter* painter, const QRectF& target, bool useCache)
{
    if (m_frameBackgroundFile.isEmpty())
        return;
    const QSizeF brushSize = m_frameRect.size() + QSizeF(1, 1);
    // "fill" stands for a background without a drawing: the brush covers the whole area and there
    // is no hole.
    if (m_frameBackgroundFile == QLatin1String("fill")) {
        if (m_frameCutout) {
            // Transparent over the layer changes nothing.
            painter->fillRect(target, Qt::transparent);
        } else {
            fillBrush(painter, target, useCache, m_frameBrush, brushSize);
        }
        return;
    }
    if (!m_frameBackgroundRenderer->isValid())
        return;
    painter->fillRect(target, Qt::white);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // Without a frame rectangle the drawing is spread over the content area.
    const QRectF svgTarget = m_frameRect.isEmpty() ? m_contentRect : m_frameRect;
    painter->save();
    painter->setClipRect(target, Qt::ReplaceClip);
    m_frameBackgroundRenderer->render(painter, svgTarget);
    painter->restore();
    if (m_frameCutout)
        painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    else
        fillStencil(painter, target, useCache, m_frameBrush, brushSize);
}

void EditorImageItem::fillStencil(QPainter* painter, const QRectF& target, bool useCache, CoBrush brush,
                                  const QSizeF& size)
{
    // SourceIn scales the brush by the ground's alpha, so the erased hole stays clear.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    const QBrush q = brush.toQBrush(size);
    if (q.style() == Qt::TexturePattern) {
        const QImage texture = q.textureImage();
        if (!texture.isNull()) {
            // A pattern's clear gaps keep the white ground: the photo shows only inside the
            // stencil's hole, never between the pattern's lines.
            painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
            // The scaled copy is cached under KeyTexture, so it has to be removed whenever the
            // brush or its size changes.
            const QImage copy = useCache ? m_cache.image(KeyTexture, texture, true) : QImage();
            if (!copy.isNull()) {
                QBrush scaled(copy);
                // Undoes the copy's reduction before the brush's own transform is applied: a 512
                // pixel texture held as a 256 pixel copy is enlarged by 2, so the pattern keeps
                // its size.
                scaled.setTransform(QTransform::fromScale(double(texture.width()) / copy.width(),
                                                          double(texture.height()) / copy.height()) *
                                    q.transform());
                painter->fillRect(target, scaled);
            } else {
                painter->fillRect(target, q);
            }
            // Multiplies the whole ground by the brush's opacity in one step: 128 leaves about
            // half of it, pattern and white gaps alike.
            painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter->fillRect(target, QColor(255, 255, 255, qBound(0, brush.opacity(), 255)));
        }
    } else {
        painter->setOpacity(brush.opacity() / 255.0);
        painter->fillRect(target, q);
        painter->setOpacity(1.0);
    }
    // Left set for the photo, which then fills the hole from beneath, while the ground stays on
    // top where the photo is opaque.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
}

// Fills without a stencil and leaves the composition mode alone, so the photo is laid over the
// result normally.
void EditorImageItem::fillBrush(QPainter* painter, const QRectF& target, bool useCache, CoBrush brush,
                                const QSizeF& size)
{
    // Unlike fillStencil, the painter's opacity fades the textures here too, as there is no hole
    // to preserve.
    painter->setOpacity(brush.opacity() / 255.0);
    const QBrush q = brush.toQBrush(size);
    if (q.style() == Qt::TexturePattern) {
        const QImage texture = q.textureImage();
        const QImage copy = useCache && !texture.isNull() ? m_cache.image(KeyTexture, texture, true) : QImage();
        if (!copy.isNull()) {
            QBrush scaled(copy);
            scaled.setTransform(QTransform::fromScale(double(texture.width()) / copy.width(),
                                                      double(texture.height()) / copy.height()) *
                                q.transform());
            painter->fillRect(target, scaled);
        } else {
            painter->fillRect(target, q);
        }
    } else {
        painter->fillRect(target, q);
    }
    painter->setOpacity(1.0);
}

void EditorImageItem::drawFrameImage(QPainter* painter, bool useCache)
{
    // Null while the task is still drawing the picture; takeFrame repaints once it is there.
    if (m_frameImage.isNull())
        return;
    const QImage copy = useCache ? m_cache.image(KeyFrame, m_frameImage, true) : QImage();
    // Both the picture and its copy are stretched to the same rectangle, so the copy's scale needs
    // no correction.
    painter->drawImage(m_frameRect, copy.isNull() ? m_frameImage : copy);
}

// Shows the overlay over part of the photo's width, given by m_overlayFactor. Below 1 the
// direction uncovers it from the right edge, otherwise from the left.
void EditorImageItem::drawOverlay(QPainter* painter, const QRectF& target, bool useCache)
{
    if (m_overlayImage.isNull())
        return;
    const QImage copy = useCache ? m_cache.image(KeyOverlay, m_overlayImage, true) : QImage();
    QRectF w = m_imageRect;
    if (m_overlayDirection < 1)
        w.setLeft(w.right() - w.width() * m_overlayFactor);
    else
        w.setWidth(w.width() * m_overlayFactor);
    const QRectF u = target.intersected(w);
    if (u.isEmpty())
        return;
    // Measured from the photo's top left corner, so the overlay's pixels are matched one to one
    // with the photo's.
    QRectF source = u.translated(-m_imageRect.topLeft());
    if (!copy.isNull()) {
        const double k = m_cache.factor();
        source = QRectF(source.left() * k, source.top() * k, source.width() * k, source.height() * k);
        painter->drawImage(u, copy, source);
    } else {
        painter->drawImage(u, m_overlayImage, source);
    }
}
