/*
 * Draws and edits lines, arrows, rectangles, ellipses and vector figures with their fill, outline,
 * shadows and inner effects. Setters change the state, then rebuild the pen or drop the cached
 * paths and mark effect caches dirty; painting and hit testing later fetch paths through
 * paintGeometry and hitGeometry, which let ensureGeometry rebuild them on demand. Paths are built
 * on the normalized rectangle, and mirroring is applied to them separately. A rebuild for painting
 * leaves a mark that the effect painters must take before they look at their cached images.
 * Cloning and switching a vector figure between filled and outlined both go through the property
 * map.
 */
#include "editor/objects/EditorObjectShapeItem.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/DashPattern.h"
#include "editor/filter/ImageUtil.h"
#include "editor/render/EmbossLighting.h"
#include "editor/objects/ObjectMapValues.h"
#include "editor/objects/PathOutline.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QVariantList>

#include <algorithm>
#include <cmath>

using namespace ObjectMapValues;

namespace {

struct TypeInfo {
    const char* name;
    const char* titleKey;
    const char* thumbnail;
};

// Types with their title keys and list pictures; the vector pictures are drawn from the figure.
const TypeInfo kTypes[] = {
    {"line", "object/line", "batch_thumbnail_line_nor.png"},
    {"arrow", "object/arrow", "batch_thumbnail_arrow_nor.png"},
    {"rect", "object/rectangle", "batch_thumbnail_box_nor.png"},
    {"rect-fill", "object/rectangle", "batch_thumbnail_filledbox_nor.png"},
    {"roundedrect", "object/roundedrectangle", "batch_thumbnail_roundedbox_nor.png"},
    {"roundedrect-fill", "object/roundedrectangle", "batch_thumbnail_filledroundedbox_nor.png"},
    {"ellipse", "object/ellipse", "batch_thumbnail_circle_nor.png"},
    {"ellipse-fill", "object/ellipse", "batch_thumbnail_filledcircle_nor.png"},
    {"vector", "object/figure", nullptr},
    {"vector-fill", "object/figure", nullptr},
};

// The comparison is exact and the table is in lower case, which is why the constructor and
// loadProperties lower the type first. An unknown type gives null; title() then returns an empty
// string and titleImage() a transparent picture.
const TypeInfo* typeInfo(const QString& type)
{
    for (const TypeInfo& info : kTypes) {
        if (type == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

CoBrush whiteBrush()
{
    return CoBrush(QColor(255, 255, 255), QString(), 255);
}

double shorterSide(const QSizeF& size)
{
    return std::min(size.width(), size.height());
}

// The angle is in radians and turns the x axis towards the y axis: (1, 0) by a quarter turn
// becomes (0, 1).
QPointF rotated(const QPointF& p, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
}

// Mirrors about rect's centre in the directions given.
QTransform mirroring(const QRectF& rect, bool horizontal, bool vertical)
{
    if (!horizontal && !vertical)
        return QTransform();
    const QPointF c = rect.center();
    // QTransform applies the step added last first: centre to origin, scale, then back. In a box
    // from 0 to 100, x = 10 becomes -40, then 40, then 90.
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(horizontal ? -1.0 : 1.0, vertical ? -1.0 : 1.0);
    t.translate(-c.x(), -c.y());
    return t;
}

// The right and bottom edges are tested too, because the sum of two finite numbers can still
// overflow to infinity.
bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height())
           && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

// A damaged or unconvertible value becomes (0, 0), which as a bend vector means a joint lying on
// the straight line.
QPointF finitePoint(const QVariant& value)
{
    const QPointF p = value.toPointF();
    return std::isfinite(p.x()) && std::isfinite(p.y()) ? p : QPointF(0, 0);
}

} // namespace

EditorObjectShapeItem::EditorObjectShapeItem(const QString& shapeType, QGraphicsItem* parent)
    : EditorObjectItem(parent)
    , m_handle(graphicsHandlePixmap(0))
    , m_shapeType(shapeType.toLower())
    , m_fill(whiteBrush())
{
    // Vector figures alone start with a locked aspect ratio. For the other types the flag stays
    // false, as setKeepAspectRatio ignores them.
    m_keepAspectRatio = isVector();
    setOffScreenBufferEnabled(true);
    setKind(styleKindOf(m_shapeType));
    rebuildPen();
}

EditorObjectShapeItem::~EditorObjectShapeItem() = default;

// Reads the type and nothing else; the remaining properties have to be loaded into the new item
// afterwards, as clone() does. A map without the key gives an empty type, for which buildPaths
// makes empty paths.
EditorObjectShapeItem* EditorObjectShapeItem::fromMap(const QVariantMap& map)
{
    return new EditorObjectShapeItem(map.value(QStringLiteral("shapeType")).toString());
}

void EditorObjectShapeItem::setMapShapeType(QVariantMap& map, const QString& shapeType)
{
    map.insert(QStringLiteral("shapeType"), shapeType);
}

void EditorObjectShapeItem::copyColorKeys(QVariantMap& target, const QVariantMap& source)
{
    static const char* const keys[] = {"brush", "gradientColor", "outlineBrush", "dropShadowColor",
                                       "outerShadowColor"};
    // A key the source lacks (no shape saves "gradientColor") is left alone: an empty value
    // would be no colour and could not be written to the settings.
    for (const char* key : keys) {
        const auto found = source.constFind(QLatin1String(key));
        if (found != source.constEnd() && found.value().isValid())
            target.insert(QLatin1String(key), found.value());
    }
}

// Filled types give 4, lines and arrows 3, and the rest 2, including unknown names. So "rect-fill"
// is 4, "arrow" is 3 and "ellipse" is 2.
int EditorObjectShapeItem::styleKindOf(const QString& shapeType)
{
    if (shapeType.endsWith(QLatin1String("-fill")))
        return 4;
    if (shapeType == QLatin1String("line") || shapeType == QLatin1String("arrow"))
        return 3;
    return 2;
}

// Classifications

bool EditorObjectShapeItem::isFilled() const
{
    return m_shapeType.endsWith(QLatin1String("-fill"));
}

bool EditorObjectShapeItem::isLineLike() const
{
    return m_shapeType == QLatin1String("line") || m_shapeType == QLatin1String("arrow");
}

bool EditorObjectShapeItem::isRounded() const
{
    return m_shapeType.startsWith(QLatin1String("roundedrect"));
}

bool EditorObjectShapeItem::isVector() const
{
    return m_shapeType == QLatin1String("vector") || m_shapeType == QLatin1String("vector-fill");
}

bool EditorObjectShapeItem::hasOutlineVariant() const
{
    return isVector() && VectorShape::isOutlineFile(m_vector.filePath);
}

// Pen

double EditorObjectShapeItem::penWidthFor(const QSizeF& size) const
{
    // A canvas of wild numbers (a damaged map) draws like no canvas at all.
    if (size.isEmpty() || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return 0.0;
    // The stroke width is a percentage of a tenth of the canvas's shorter side: 10 on a canvas of
    // 1000 by 800 gives 10 * 80 / 100 = 8. The clamp applies here, while m_strokeWidth keeps the
    // value as it was set.
    return std::clamp(m_strokeWidth, 1, 100) * (0.1 * shorterSide(size)) / 100.0;
}

// Must run again whenever the stroke width, the cap or the reference size changes. The pen
// supplies width, caps, joins and dashes for the stroke band; its white is not painted, since the
// visible colour comes from fillBrush.
void EditorObjectShapeItem::rebuildPen()
{
    QPen pen(QBrush(Qt::white), penWidthFor(refSize()));
    if (m_strokeCap == QLatin1String("square")) {
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(2.0);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    applyDashPattern(pen, m_strokePattern);
    m_pen = pen;
}

// A solid line lets a click between two dashes hit the figure, and the minimum width makes thin
// strokes easier to catch: a pen of 3 with a tolerance of 8 by 8 becomes 10 wide.
QPen EditorObjectShapeItem::hitPen(const QSizeF& tolerance) const
{
    QPen pen = m_pen;
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(std::max({m_pen.widthF(), tolerance.width() + 2.0, tolerance.height() + 2.0}));
    return pen;
}

// Setters

void EditorObjectShapeItem::changed()
{
    // This marks the effect caches, not the cached paths. A setter whose value is missing from the
    // geometry key has to call invalidateGeometry as well.
    markDirty(AllCaches);
    update();
}

void EditorObjectShapeItem::setArrowType(const QString& arrowType)
{
    if (arrowType == m_arrowType)
        return;
    // The scene takes the old bounds before anything changes.
    prepareGeometryChange();
    m_arrowType = arrowType;
    // The arrow type is not passed to the geometry key, so without this call the key would still
    // match and the old head would be drawn.
    invalidateGeometry();
    updateEffectGeometry();
    changed();
}

// A new fill leaves the paths as they are, so the geometry is kept. The shadow image is dropped
// because paintShadowShape makes its silhouette brush from this fill.
void EditorObjectShapeItem::setBrush(const CoBrush& brush)
{
    m_fill = brush;
    rebuildPen();
    updateEffectGeometry();
    markDirty(ShadowImage);
    update();
}

void EditorObjectShapeItem::setStrokeWidth(int width)
{
    if (width == m_strokeWidth)
        return;
    prepareGeometryChange();
    m_strokeWidth = width;
    // The new pen goes into the geometry key, so the paths are rebuilt at the next request without
    // invalidateGeometry.
    rebuildPen();
    updateEffectGeometry();
    changed();
}

void EditorObjectShapeItem::setStrokePattern(const QString& pattern)
{
    if (pattern == m_strokePattern)
        return;
    m_strokePattern = pattern;
    applyDashPattern(m_pen, m_strokePattern);
    updateEffectGeometry();
    changed();
}

void EditorObjectShapeItem::setStrokeCap(const QString& cap)
{
    if (cap == m_strokeCap)
        return;
    prepareGeometryChange();
    m_strokeCap = cap;
    rebuildPen();
    updateEffectGeometry();
    changed();
}

void EditorObjectShapeItem::setRound(int round)
{
    m_round = round;
    // The corner percentage is not part of the geometry key, so the paths have to be dropped by
    // hand.
    invalidateGeometry();
    changed();
}

void EditorObjectShapeItem::setKeepAspectRatio(bool keep)
{
    if (!isVector() || keep == m_keepAspectRatio)
        return;
    m_keepAspectRatio = keep;
    // While the distortion is on the box may have any proportions, so the fit is put off;
    // onDistortionChanged does it when the distortion is switched off.
    if (keep && !isDistortionEnabled())
        fitToFigure(false);
    update();
}

QPointF EditorObjectShapeItem::lineSegmentVector(int index) const
{
    return index >= 0 && index < 2 ? m_segments.vectors[index] : QPointF();
}

QString EditorObjectShapeItem::lineSegmentType() const
{
    return ShapeSegments::typeName(m_segments.count, m_segments.curve);
}

void EditorObjectShapeItem::setLineSegmentCount(int count)
{
    // Values below 2 become 1 and values from 4 up become 3, which keeps the joints, one fewer
    // than the segments, within the two stored vectors.
    const int n = count >= 4 ? 3 : (count < 2 ? 1 : count);
    if (n == m_segments.count)
        return;
    prepareGeometryChange();
    m_segments.count = n;
    // The vectors are offsets from points whose places depend on the count: halfway for two
    // segments, at one and two thirds for three. Old offsets would bend the line at the wrong
    // places.
    m_segments.vectors[0] = QPointF(0, 0);
    m_segments.vectors[1] = QPointF(0, 0);
    invalidateGeometry();
    changed();
    emit stateChanged();
}

void EditorObjectShapeItem::setLineSegmentType(const QString& name)
{
    if (name != QLatin1String("segment2") && name != QLatin1String("segment2_curve")
        && name != QLatin1String("segment3") && name != QLatin1String("segment3_curve")) {
        setLineSegmentCount(1);
        return;
    }
    // "segment3_curve" gives a count of 3 and a curve. If the count stays the same the call
    // returns early, and the curve flag is still compared below. When both change, stateChanged is
    // emitted for each.
    setLineSegmentCount(name.startsWith(QLatin1String("segment2")) ? 2 : 3);
    const bool curve = name.endsWith(QLatin1String("_curve"));
    if (curve == m_segments.curve)
        return;
    prepareGeometryChange();
    m_segments.curve = curve;
    invalidateGeometry();
    changed();
    emit stateChanged();
}

void EditorObjectShapeItem::setShapeVector(const QString& filePath)
{
    m_vector.load(filePath);
    // A left-right figure may be stretched freely, so its aspect lock is released; other figures
    // keep the setting they had.
    if (isVector() && m_vector.isLeftRight())
        m_keepAspectRatio = false;
    // The cached paths belong to the previous figure.
    invalidateGeometry();
}

void EditorObjectShapeItem::setFilled(bool filled, const QVariantMap& overrides)
{
    QString next;
    if (filled && m_shapeType == QLatin1String("vector"))
        next = QStringLiteral("vector-fill");
    else if (!filled && m_shapeType == QLatin1String("vector-fill"))
        next = QStringLiteral("vector");
    else
        return;
    // The switch saves the whole state to a map, changes the type in it and loads it back, so the
    // kind, pen and effects are set up by the same path as a normal load.
    QVariantMap map = saveBaseProperties(0);
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
        map.insert(it.key(), it.value());
    // These three keys are written after the overrides, so a style passed in cannot replace the
    // new type, the current figure or its aspect setting.
    map.insert(QStringLiteral("shapeType"), next);
    map.insert(QStringLiteral("shapeVector"), m_vector.saveState());
    map.insert(QStringLiteral("keepAspectRatio"), m_keepAspectRatio);
    loadBaseProperties(map, 0);
    emit stateChanged();
    emit titleImageChanged();
}

// Shrinks the box to the figure's proportions about its centre. With deviationCheck a box that is
// 10 percent or more off keeps its shape and loses the aspect lock instead.
void EditorObjectShapeItem::fitToFigure(bool deviationCheck)
{
    if (!isVector())
        return;
    const QSizeF n = m_vector.size();
    if (!(n.width() > 0.0) || !(n.height() > 0.0))
        return;
    const QRectF r = rect();
    const double w = std::abs(r.width());
    const double h = std::abs(r.height());
    if (deviationCheck) {
        // For a figure of 200 by 100, a box of 190 by 100 gives 1 - 1.9 / 2 = 0.05 and is fitted
        // to 190 by 95; a box of 150 by 100 gives 0.25 and is left alone. The negated comparison
        // below also rejects a result that is not a number.
        const double d = h > 0.0 ? 1.0 - (w / h) / (n.width() / n.height()) : 1.0;
        if (!(std::abs(d) < 0.1)) {
            m_keepAspectRatio = false;
            return;
        }
    }
    const QSizeF s = n.scaled(QSizeF(w, h), Qt::KeepAspectRatio);
    // A negative width or height means a mirrored item, so the sign is carried over; dropping it
    // would turn the figure round.
    const double sw = r.width() < 0 ? -s.width() : s.width();
    const double sh = r.height() < 0 ? -s.height() : s.height();
    const QPointF c = r.center();
    setRectAnchored(QRectF(c.x() - sw / 2.0, c.y() - sh / 2.0, sw, sh));
}

// Geometry

void EditorObjectShapeItem::invalidateGeometry()
{
    // Just the flags are cleared. The paths are rebuilt at the next request, even if the key has
    // not changed.
    m_paintGeometry.valid = false;
    m_hitGeometry.valid = false;
}

// Turns a stroke into an area that can be filled, hit-tested and used for effects. A path needing
// more than MaxOutlineDashes dashes gets a solid band, which bounds the work for tiny dashes on a
// long contour.
QPainterPath EditorObjectShapeItem::strokeBand(const QPainterPath& path, const QPen& pen) const
{
    QPainterPathStroker stroker;
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setWidth(pen.widthF());
    stroker.setMiterLimit(pen.miterLimit());
    if (pen.style() == Qt::CustomDashLine
        && dashRepetitions(path, pen.dashPattern(), pen.widthF()) <= MaxOutlineDashes) {
        stroker.setDashPattern(pen.dashPattern());
        stroker.setDashOffset(pen.dashOffset());
    }
    return stroker.createStroke(path);
}

QPainterPath EditorObjectShapeItem::segmentPath(const QPointF& p1, const QPointF& p2, const QPointF& s,
                                                const QPointF& e, QPointF* endPoint, double* endAngle,
                                                bool* bent) const
{
    ShapeSegments segments = m_segments;
    const QRectF r = rect();
    // Mirroring in one direction reverses the turning sense of a bend; mirroring in both is a half
    // turn and keeps it. The flag is set on a copy, since it follows from the current rectangle
    // and is not stored state.
    segments.mirrored = (r.left() > r.right()) != (r.top() > r.bottom());
    return segments.segmentPath(p1, p2, s, e, endPoint, endAngle, bent);
}

QPainterPath EditorObjectShapeItem::arrowPath(const QString& headName, const QRectF& rect, const QPen& pen,
                                              double minTaperWidth, double* headRatio) const
{
    ShapeSegments segments = m_segments;
    const QRectF r = this->rect();
    segments.mirrored = (r.left() > r.right()) != (r.top() > r.bottom());
    return segments.arrowPath(headName, rect, pen, minTaperWidth, headRatio);
}

// Produces two paths: the figure itself and the area to be painted. They are the same for filled
// types and arrows; other outlined types get the stroke band as their area. headRatio stays 1
// except where arrowPath changes it.
void EditorObjectShapeItem::buildPaths(const QRectF& rect, const QPen& pen, QPainterPath* outline,
                                       QPainterPath* figure, double* headRatio) const
{
    const QRectF r = rect.normalized();
    *headRatio = 1.0;
    QPainterPath path;
    const QString& type = m_shapeType;
    if (type == QLatin1String("line")) {
        path = segmentPath(r.topLeft(), r.bottomRight(), r.topLeft(), r.bottomRight());
    } else if (type == QLatin1String("arrow")) {
        const QSizeF ref = refSize();
        // The smallest taper is 0.3 percent of the canvas's shorter side, 2.4 on 1000 by 800, and
        // 0 without a canvas.
        const double minTaper = ref.isEmpty() ? 0.0 : 0.003 * shorterSide(ref);
        *figure = arrowPath(m_arrowType, r, pen, minTaper, headRatio);
        *outline = *figure;
        return;
    } else if (type == QLatin1String("rect") || type == QLatin1String("rect-fill")) {
        path.addRect(r);
    } else if (type == QLatin1String("roundedrect") || type == QLatin1String("roundedrect-fill")) {
        // A percentage of half the shorter side, in whole units.
        const double radius = std::round(m_round * std::min(r.width(), r.height()) / 200.0);
        // A setting of 30 on a box of 200 by 100 gives 30 * 100 / 200 = 15, and 100 gives 50,
        // which makes the short sides half circles.
        path.addRoundedRect(r, radius, radius, Qt::AbsoluteSize);
    } else if (type == QLatin1String("ellipse") || type == QLatin1String("ellipse-fill")) {
        // The lower limit of 1 keeps an ellipse 2 units across when the box has collapsed to zero
        // width or height.
        path.addEllipse(r.center(), std::max(r.width() / 2.0, 1.0), std::max(r.height() / 2.0, 1.0));
    } else if (isVector()) {
        path = m_vector.pathInRect(r);
    } else {
        *outline = QPainterPath();
        *figure = QPainterPath();
        return;
    }
    *figure = path;
    *outline = isFilled() ? path : strokeBand(path, pen);
}

// Rebuilds a cache when it has been invalidated or its key differs. Values outside the key, such
// as the corner percentage, arrow type, bend vectors and loaded figure, therefore rely on
// invalidateGeometry.
void EditorObjectShapeItem::ensureGeometry(ShapeGeometry& cache, const QRectF& rect, const QPen& pen) const
{
    const QRectF item = this->rect();
    // The rectangle passed in is normalized and no longer shows mirroring, so it is read from the
    // item. It belongs in the key because segmentPath and arrowPath bend differently when it
    // changes.
    const bool mirroredBend = (item.left() > item.right()) != (item.top() > item.bottom());
    const ShapeGeometry::Key key = ShapeGeometry::keyOf(rect, pen, hasOutline(), outline().width,
                                                        isDistortionEnabled(), distortionQuad(), mirroredBend);
    if (cache.valid && cache.key == key)
        return;
    cache.key = key;
    QPainterPath outlinePath, figurePath;
    cache.headRatio = 1.0;
    // A box of wild numbers has no figure: Qt's path operations are undefined on them.
    if (finiteRect(rect) && std::isfinite(pen.widthF()))
        buildPaths(rect, pen, &outlinePath, &figurePath, &cache.headRatio);
    // Lines and arrows are not distorted. For the others each path goes through a distortion made
    // for its own bounding box, as a stroke band is larger than its contour.
    if (isLineLike() || !isDistorted()) {
        cache.shapePath = outlinePath;
        cache.fillPath = figurePath;
    } else {
        cache.shapePath = distortionTransform(outlinePath.boundingRect()).map(outlinePath);
        cache.fillPath = distortionTransform(figurePath.boundingRect()).map(figurePath);
    }
    cache.bounds = cache.shapePath.boundingRect();
    // A dashed band is its dashes side by side: merging them costs time quadratic in their
    // number (seconds for the thousands along a large figure) and leaves the region as it is.
    const bool dashed = pen.style() == Qt::CustomDashLine;
    cache.simplifiedPath = isFilled() || dashed ? cache.shapePath : cache.shapePath.simplified();
    // The outline is measured with m_pen rather than the pen passed in: hit testing passes a
    // widened pen, and the outline must not grow with the click tolerance.
    if (hasOutline()) {
        // Outlined figures and lines measure the outline by their own stroke (widened with an
        // arrow's head); filled figures by the canvas.
        double h = isFilled() ? outline().effectiveWidth(refSize())
                              : outline().effectiveWidth(m_pen.widthF()) * cache.headRatio;
        if (!std::isfinite(h))
            h = 0.0;
        cache.outlineBandWidth = h;
        QPainterPathStroker stroker;
        stroker.setWidth(h);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setMiterLimit(pen.miterLimit());
        cache.outlineBand = stroker.createStroke(cache.shapePath);
        // Where parts of the stroke overlap, the odd-even rule would leave holes in the band; the
        // winding rule keeps them filled.
        cache.outlineBand.setFillRule(Qt::WindingFill);
    } else {
        // Without an outline the band equals the figure's area, so callers can read outlineBounds
        // in either case.
        cache.outlineBandWidth = 0.0;
        cache.outlineBand = cache.shapePath;
    }
    cache.outlineBounds = cache.outlineBand.boundingRect();
    cache.valid = true;
    // The effect images were made from the previous paths. takeRebuildMark picks this flag up;
    // rebuilding the hit cache does not concern them.
    if (&cache == &m_paintGeometry)
        m_paintRebuilt = true;
}

// Returns a reference to the one paint cache. A later call with another rectangle rewrites the
// paths behind it, so do not hold the reference across such a call.
const ShapeGeometry& EditorObjectShapeItem::paintGeometry(const QRectF& rect) const
{
    ensureGeometry(m_paintGeometry, rect.normalized(), m_pen);
    return m_paintGeometry;
}

// Hit testing has a cache of its own: its pen is wider, and sharing one cache would rebuild the
// paths each time a mouse test and a paint alternate.
const ShapeGeometry& EditorObjectShapeItem::hitGeometry(const QSizeF& tolerance) const
{
    ensureGeometry(m_hitGeometry, rect().normalized(), hitPen(tolerance));
    return m_hitGeometry;
}

QPainterPath EditorObjectShapeItem::mirrored(const QPainterPath& path) const
{
    const QRectF r = rect();
    return mirroring(r.normalized(), r.left() > r.right(), r.top() > r.bottom()).map(path);
}

// Moves a brush's origin to the centre of the box. For a rotated line it also turns the brush
// back, by -30 degrees for a line at 30, so that the fill does not turn with the line.
QTransform EditorObjectShapeItem::centring(const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    QTransform t;
    t.translate(r.center().x(), r.center().y());
    if (isLineLike() && rotation() != 0.0)
        t.rotate(-rotation());
    return t;
}

// A stroke reaches half its width past the box on either side, hence one full pen width per axis
// and 1 more for the edge: 200 by 100 with a pen of 8 gives 209 by 109. Lines use their painted
// bounds, since a level line's box has no height.
QSizeF EditorObjectShapeItem::fillTargetSize(const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    QSizeF target = isLineLike() ? paintGeometry(r).bounds.size() : r.size();
    if (isStroked())
        target += QSizeF(m_pen.widthF() + 1.0, m_pen.widthF() + 1.0);
    return target;
}

QBrush EditorObjectShapeItem::fillBrush(const QRectF& rect, double scale) const
{
    CoBrush fill = m_fill;
    // Pattern tiles follow the canvas; textures and gradients cover the figure.
    QBrush brush = fill.toQBrush(refSize() * scale, fillTargetSize(rect) * scale);
    // The brush's own transform is applied first and the centring after it, so tiles and gradients
    // are laid out around the origin before they move to the figure.
    brush.setTransform(brush.transform() * centring(rect));
    return brush;
}

QBrush EditorObjectShapeItem::silhouetteBrush(const CoBrush& brush, const QColor& colour, const QSizeF& size,
                                              const QRectF& rect) const
{
    CoBrush b = brush;
    QBrush q = b.toQBrush(colour, refSize(), size);
    q.setTransform(q.transform() * centring(rect));
    return q;
}

// Overrides of the base

void EditorObjectShapeItem::updateEffectGeometry()
{
    updateEffectGeometryFor(std::max(0.0, shorterSide(refSize())), m_pen.widthF());
}

QString EditorObjectShapeItem::title() const
{
    const TypeInfo* info = typeInfo(m_shapeType);
    return info ? tr(info->titleKey) : QString();
}

QImage EditorObjectShapeItem::titleImage(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    const TypeInfo* info = typeInfo(m_shapeType);
    if (!info)
        return image;
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (info->thumbnail) {
        const QImage picture = ResourcePicture::image(themeImagePath(QLatin1String(info->thumbnail)));
        if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
            return image;
        // The smaller of the two ratios fits the whole thumbnail without stretching it; the rest
        // of the picture stays transparent.
        const double k = std::min(double(size.height()) / picture.height(), double(size.width()) / picture.width());
        const QSizeF drawn(picture.width() * k, picture.height() * k);
        painter.drawImage(QRectF(QPointF((size.width() - drawn.width()) / 2.0, (size.height() - drawn.height()) / 2.0),
                                 drawn),
                          picture);
        return image;
    }
    const QSizeF n = m_vector.size();
    if (!(n.width() > 0.0) || !(n.height() > 0.0))
        return image;
    // Leaves a margin of 15 percent on the tighter side: a figure of 200 by 100 in 64 by 64 is
    // scaled by 0.85 * 0.32 = 0.272 to about 54 by 27.
    const double k = 0.85 * std::min(size.height() / n.height(), size.width() / n.width());
    const QSizeF s = n * k;
    const QRectF box(QPointF((size.width() - s.width()) / 2.0, (size.height() - s.height()) / 2.0), s);
    const QPainterPath figure = m_vector.pathInRect(box);
    if (isFilled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(figure);
    } else {
        painter.setPen(QPen(Qt::white, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(strokeBand(figure, QPen()));
    }
    return image;
}

// There is one handle for each inner joint: none for a single segment, two for three segments. The
// returned pixmap is a member of the item, so the caller must not delete it.
QPixmap* EditorObjectShapeItem::handlePixmap(int index) const
{
    if (!isLineLike() || index < 0 || index >= m_segments.count - 1 || m_handle.pixmap.isNull())
        return nullptr;
    return const_cast<QPixmap*>(&m_handle.pixmap);
}

// A bend vector is stored as a fraction of the line's length, in axes that turn with the line, so
// the bend keeps its form when the line is resized or turned. For a line from (0, 0) to (100, 0)
// with two segments, the vector (0, 0.2) puts the handle at (50, 20) before the mapping to the
// scene.
QPointF EditorObjectShapeItem::handlePos(int index) const
{
    const int n = m_segments.count;
    if (!isLineLike() || index < 0 || index >= n - 1)
        return QPointF(0, 0);
    const QRectF r = rect();
    const double d = std::hypot(r.width(), r.height());
    const double a = std::atan2(r.bottom() - r.top(), r.right() - r.left());
    const QPointF base = r.topLeft() * (double(n - index - 1) / n) + r.bottomRight() * (double(index + 1) / n);
    return mapToScene(base + rotated(m_segments.vectors[index], a) * d);
}

void EditorObjectShapeItem::moveHandle(int index, const QPointF& scenePos, double snapTolerance, bool byUser)
{
    Q_UNUSED(byUser)
    const int n = m_segments.count;
    if (!isLineLike() || index < 0 || index >= n - 1)
        return;
    const QRectF r = rect();
    const double d = std::hypot(r.width(), r.height());
    // The offset is divided by this length further down, so a line shorter than one unit, or one
    // of undefined length, cannot be bent.
    if (!(d >= 1.0))
        return;
    const double a = std::atan2(r.bottom() - r.top(), r.right() - r.left());
    const QPointF base = r.topLeft() * (double(n - index - 1) / n) + r.bottomRight() * (double(index + 1) / n);
    // The reverse of handlePos: the offset from the joint's place on the straight line is turned
    // back into the line's own axes, where y is the distance from that line.
    QPointF local = rotated(mapFromScene(scenePos) - base, -a);
    // Close to the straight line the point snaps back onto it.
    if (std::abs(local.y()) <= snapTolerance)
        local.setY(0.0);
    // Tested before anything is stored, so a bad position leaves the previous bend in place.
    if (!std::isfinite(local.x()) || !std::isfinite(local.y()))
        return;
    prepareGeometryChange();
    m_segments.vectors[index] = local / d;
    invalidateGeometry();
    changed();
}

bool EditorObjectShapeItem::allowsFreeAspect() const
{
    if (isLineLike())
        return false;
    return !(isVector() && m_keepAspectRatio && !isDistortionEnabled());
}

bool EditorObjectShapeItem::setRefSize(const QSizeF& size)
{
    if (!EditorObjectItem::setRefSize(size))
        return false;
    // The stroke width is a share of the canvas, so a new reference size gives a new pen, and the
    // effects measured by that pen must follow it.
    rebuildPen();
    updateEffectGeometry();
    update();
    return true;
}

void EditorObjectShapeItem::setRect(const QRectF& rect, Qt::Alignment fixedSides)
{
    QRectF box = rect;
    // The same condition makes allowsFreeAspect false for a vector figure. The box is corrected
    // before the base stores it, with the fixed sides telling the fit which edges to hold.
    if (isVector() && m_keepAspectRatio && !isDistortionEnabled()) {
        const QSizeF n = m_vector.size();
        box = fitAspectRatio(rect, fixedSides, n.width(), n.height());
    }
    EditorObjectItem::setRect(box, fixedSides);
}

// Works for a rectangle the item does not have yet: mirroring is read from the argument, not from
// the item. The call may refill the paint cache for that rectangle.
QRectF EditorObjectShapeItem::sceneBoundsOf(const QRectF& rect) const
{
    const QRectF n = rect.normalized();
    const ShapeGeometry& g = paintGeometry(n);
    const QRectF bounds =
            mirroring(n, rect.left() > rect.right(), rect.top() > rect.bottom()).mapRect(g.outlineBounds);
    return mapToScene(bounds).boundingRect();
}

// The flip goes into the figure's own transform and leaves the rectangle alone. The geometry key
// cannot see it, so the cached paths are dropped explicitly. Other types ignore the call.
void EditorObjectShapeItem::flip(bool horizontal)
{
    if (!isVector())
        return;
    m_vector.applyTransform(QTransform::fromScale(horizontal ? -1.0 : 1.0, horizontal ? 1.0 : -1.0));
    invalidateGeometry();
    updateEffectGeometry();
    changed();
}

void EditorObjectShapeItem::resetFlip()
{
    if (!isVector())
        return;
    m_vector.resetTransform();
    invalidateGeometry();
    updateEffectGeometry();
    changed();
}

// Mitred corners can stick out past the stroke, and the miter limit bounds by how much: a pen of 8
// with the limit 2 gives a margin of 16. Round joins need none.
QSizeF EditorObjectShapeItem::strokeMargin() const
{
    if (!isStroked() || m_pen.joinStyle() != Qt::MiterJoin)
        return QSizeF(0, 0);
    // The stroke margin factor of the outlined kinds 2 and 3 is 1.
    const double margin = m_pen.widthF() * m_pen.miterLimit();
    return QSizeF(margin, margin);
}

// Outlined closed figures return their contour rather than the stroke band, so the inside counts
// as part of the shape. contains() differs on purpose of the path it reads: it tests the band.
QPainterPath EditorObjectShapeItem::shape(const QSizeF& minimumSize) const
{
    const ShapeGeometry& g = hitGeometry(minimumSize);
    return mirrored(isStroked() && !isLineLike() ? g.fillPath : g.shapePath);
}

// The outline's stroke is centred on the edge, so half of it lies outside. A line adds half its
// pen: an outline of 6 and a pen of 8 give 3 + 4 = 7, where another figure gives 3.
double EditorObjectShapeItem::outlineExtent() const
{
    if (!m_hitGeometry.valid)
        hitGeometry(QSizeF(0, 0));
    double extent = m_hitGeometry.outlineBandWidth / 2.0;
    if (isLineLike())
        extent += m_pen.widthF() / 2.0;
    return extent;
}

bool EditorObjectShapeItem::contains(const QPointF& point, const QSizeF& minimumSize) const
{
    const ShapeGeometry& g = hitGeometry(minimumSize);
    // Mirroring is its own inverse: mirror the point instead of the paths.
    const QRectF r = rect();
    const QPointF p = mirroring(r.normalized(), r.left() > r.right(), r.top() > r.bottom()).map(point);
    // The outline band is tested only with an outline present; otherwise it holds the same path as
    // the first test.
    return g.shapePath.contains(p) || (hasOutline() && g.outlineBand.contains(p));
}

QRectF EditorObjectShapeItem::contentBounds(const QRectF& rect, int mode) const
{
    const QRectF n = rect.normalized();
    const ShapeGeometry& g = paintGeometry(n);
    const QRectF item = this->rect();
    // The lowest bit of mode includes the outline, so the 255 passed by the painters does too.
    QRectF bounds = (mode & 1) ? g.outlineBounds : g.bounds;
    bounds = mirroring(n, item.left() > item.right(), item.top() > item.bottom()).mapRect(bounds).normalized();
    // One unit is added all round for the soft edge, and an outer shadow adds its length: a length
    // of 5 grows the bounds by 6 on each side.
    double grow = 1.0;
    if (shadowMode() == OuterShadow)
        grow += std::max(0.0, shadow().outerLengthEffective);
    return bounds.adjusted(-grow, -grow, grow, grow);
}

void EditorObjectShapeItem::onRectChanged(const QRectF& rect)
{
    Q_UNUSED(rect)
    markDirty(LongShadowCaches | InnerGlowImage | InnerShadowImage);
    // The cached paths need no call here, because the rectangle is part of their key.
    updateEffectGeometry();
}

void EditorObjectShapeItem::onRotationChanged(int degrees)
{
    Q_UNUSED(degrees)
    if (shadowMode() != DropShadow && shadowMode() != LongShadow)
        return;
    markDirty(LongShadowCaches);
    updateEffectGeometry();
}

void EditorObjectShapeItem::onDistortionChanged(bool enabledSwitched)
{
    prepareGeometryChange();
    invalidateGeometry();
    // A distorted box can have any proportions. Once the distortion is switched off, a locked
    // figure is fitted again if the box is close to its shape, and otherwise gives up the lock.
    if (enabledSwitched && !isDistortionEnabled() && keepAspectRatio())
        fitToFigure(true);
    updateEffectGeometry();
    changed();
}

// Copies whatever the property map carries; caches are not copied and are built by the new item
// when needed. The copy has no parent, so the caller takes ownership.
EditorObjectShapeItem* EditorObjectShapeItem::clone() const
{
    auto* copy = new EditorObjectShapeItem(m_shapeType);
    copy->loadBaseProperties(saveBaseProperties(0), 0);
    return copy;
}

// Painting

namespace {

const QPainter::RenderHints kEffectHints =
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// Effect pictures past this many pixels (a map's wild sizes) are not drawn.
constexpr double kMaxEffectPixels = double(qint64(1) << 28);

// The side of an effect picture: at least 10, 0 when it cannot be drawn.
int effectSide(double length)
{
    // Tested before the conversion, since turning an infinite or oversized double into an int is
    // undefined. Otherwise 3.2 gives 10 and 120.4 gives 121.
    if (!std::isfinite(length) || length > 1.0e6)
        return 0;
    return std::max(10, int(std::ceil(length)));
}

QSize effectSize(double width, double height)
{
    const int w = effectSide(width);
    const int h = effectSide(height);
    // The product is taken in double because two sides of up to a million would overflow an int.
    // The empty size returned makes the effect painters leave without drawing.
    if (w == 0 || h == 0 || double(w) * h > kMaxEffectPixels)
        return QSize();
    return QSize(w, h);
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

// Effect lengths are percentages of this value: the shorter side for filled figures, the pen width
// for outlined ones, enlarged with an arrow's head.
double EditorObjectShapeItem::effectReference(const QRectF& rect, const ShapeGeometry& geometry) const
{
    if (isFilled()) {
        const QRectF r = rect.normalized();
        return std::min(r.width(), r.height());
    }
    return m_pen.widthF() * geometry.headRatio;
}

// Call it after paintGeometry, which may set the mark, and before an effect cache is read. The
// first painter to find the mark clears it, so the other effects' caches are marked here as well.
void EditorObjectShapeItem::takeRebuildMark()
{
    if (!m_paintRebuilt)
        return;
    markDirty(LongShadowCaches | InnerGlowImage | EmbossImage);
    m_paintRebuilt = false;
}

// Strokes are already areas in shapePath, so one fill without a pen draws outlined and filled
// types alike. For an effect the figure is plain white, which leaves its coverage and not its
// colours.
void EditorObjectShapeItem::paintFill(QPainter* painter, const QRectF& rect, bool forEffect)
{
    painter->save();
    const ShapeGeometry& g = paintGeometry(rect);
    painter->setBrush(forEffect ? QBrush(Qt::white) : fillBrush(rect, 1.0));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawPath(g.shapePath);
    painter->restore();
}

void EditorObjectShapeItem::paintOutline(QPainter* painter, const QRectF& rect, bool forEffect)
{
    if (!hasOutline())
        return;
    const ShapeGeometry& g = paintGeometry(rect);
    const double b = g.outlineBandWidth;
    // A pen of zero width would still draw a hairline, so nothing is drawn; an undefined width is
    // caught by the same test.
    if (!(b > 0.0))
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    QBrush brush(Qt::white);
    if (!forEffect) {
        CoBrush outlineFill = outline().brush;
        brush = outlineFill.toQBrush(refSize(), contentBounds(this->rect().normalized(), 255).size());
        brush.setTransform(brush.transform() * centring(rect));
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(brush, b, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // Half of the stroke lies on the figure; the figure painted next covers it.
    painter->drawPath(g.shapePath);
    if (forEffect) {
        // Only the part outside the figure is left.
        painter->setPen(Qt::NoPen);
        // Under Source composition a transparent brush overwrites instead of blending, so this
        // erases the inner half of the stroke.
        painter->setBrush(QColor(0, 0, 0, 0));
        painter->drawPath(g.shapePath);
    }
    painter->restore();
}

// At most one inner effect is painted: glow goes before emboss, and emboss before inner shadow.
// Fast mode returns early in both branches, so it skips the inner effects and the long shadow. The
// long shadow comes last because it is placed behind the content already painted.
void EditorObjectShapeItem::paintContent(QPainter* painter, const QRectF& rect, const QRectF& exposed)
{
    Q_UNUSED(exposed)
    if (hasOutline()) {
        paintOutline(painter, rect, false);
        if (isFastMode()) {
            paintFill(painter, rect, false);
            return;
        }
        // The inner effects compose onto a fresh copy of the figure, never onto the outline.
        if (innerGlow().enabled)
            paintInnerGlow(painter, rect);
        else if (emboss().enabled)
            paintEmboss(painter, rect);
        else if (innerShadow().enabled)
            paintInnerShadow(painter, rect);
        else
            paintFill(painter, rect, false);
    } else {
        paintFill(painter, rect, false);
        if (isFastMode())
            return;
        if (innerGlow().enabled)
            paintInnerGlow(painter, rect);
        else if (emboss().enabled)
            paintEmboss(painter, rect);
        else if (innerShadow().enabled)
            paintInnerShadow(painter, rect);
    }
    if (shadowMode() == LongShadow)
        paintLongShadow(painter, rect);
}

void EditorObjectShapeItem::paintOverlayMask(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect)
    // The content was painted just before: the cache holds this rectangle's paths.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawPath(m_paintGeometry.shapePath);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EditorObjectShapeItem::paintShadowShape(QPainter* painter, const QRectF& rect)
{
    QColor colour;
    double spread = 0.0;
    if (shadowMode() == DropShadow) {
        colour = shadow().dropColor;
    } else if (shadowMode() == OuterShadow) {
        colour = shadow().outerColor;
        // Doubled because a stroke is centred on the edge: a length of 5 gives a pen of 10, with 5
        // outside. With an outline of 6 the pen is 16, and the 8 outside are 3 of outline and 5 of
        // shadow.
        spread = 2.0 * std::max(0.0, finiteOrZero(shadow().outerLengthEffective));
    } else {
        return;
    }
    // The stroke and the fill overlap. Source writes the colour instead of adding it, so a
    // half-transparent shadow does not get darker where they meet.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    const ShapeGeometry& g = paintGeometry(rect);
    const QSizeF contentSize = contentBounds(rect, 255).size();
    const double b = hasOutline() ? g.outlineBandWidth : 0.0;
    painter->setBrush(Qt::NoBrush);
    if (b > 0.0) {
        const QBrush brush = silhouetteBrush(outline().brush, colour, contentSize, rect);
        painter->setPen(QPen(brush, spread * g.headRatio + b, Qt::SolidLine, m_pen.capStyle(), Qt::RoundJoin));
        painter->drawPath(g.shapePath);
    } else if (shadowMode() == OuterShadow && spread * g.headRatio > 0.0) {
        // The stroke grows the silhouette by the shadow's length on every side. (A zero-width
        // pen would be a cosmetic hairline.)
        const QBrush brush = silhouetteBrush(m_fill, colour, contentSize, rect);
        painter->setPen(QPen(brush, spread * g.headRatio, Qt::SolidLine, m_pen.capStyle(), Qt::RoundJoin));
        painter->drawPath(g.shapePath);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(silhouetteBrush(m_fill, colour, fillTargetSize(rect), rect));
    painter->drawPath(g.shapePath);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QImage EditorObjectShapeItem::effectMaskImage(const QSize& size, const QColor& colour, const QPainterPath& path,
                                              double scale, double strokeWidth) const
{
    // The path must be given relative to the centre of the box. It is scaled first and then moved
    // to the picture's centre: at scale 0.5 in a picture of 100 by 60, the point (20, 10) lands at
    // (60, 35).
    QTransform place;
    place.translate(size.width() / 2.0, size.height() / 2.0);
    place.scale(scale, scale);
    return effectMask(size, colour, place, path, strokeWidth, m_pen.capStyle(), kEffectHints);
}

EditorObjectItem::EmbossRelief EditorObjectShapeItem::embossRelief(const QRectF& rect)
{
    const QRectF n = rect.normalized();
    const ShapeGeometry& g = paintGeometry(n);
    EmbossRelief relief;
    // A pattern fill is rendered at full size; other fills may use a picture reduced by the
    // emboss's divisor.
    relief.divisor = m_fill.type() == CoBrush::Pattern ? 1 : std::max(1, emboss().renderDivisor(n));
    const int e = relief.divisor;
    const QRectF R = g.outlineBounds;
    // Pictures are centred on the box's centre; the figure may lie off it.
    const QPointF c = R.center() - n.center();
    // The picture is centred on the box, so a figure lying off centre needs twice the offset. With
    // divisor 1, bounds 100 wide and 10 to the right need 120, which reaches from -60 to 60 and
    // holds the figure at -40 to 60.
    relief.size = effectSize(R.width() / e + 2.0 * std::abs(c.x()), R.height() / e + 2.0 * std::abs(c.y()));
    // For a filled figure with a shorter side of 100, a length of 40 and a divisor of 2, the depth
    // is 0.5 * 100 * 40 / 100 / 2 = 10 picture pixels.
    relief.depth = finiteOrZero((isFilled() ? 0.5 : 0.75) * effectReference(n, g) * emboss().length / 100.0 / e);
    const QTransform toPicture =
            QTransform::fromTranslate(-n.center().x(), -n.center().y()) * QTransform::fromScale(1.0 / e, 1.0 / e);
    relief.path = toPicture.map(g.shapePath);
    return relief;
}

void EditorObjectShapeItem::paintEmboss(QPainter* painter, const QRectF& rect)
{
    const QRectF n = rect.normalized();
    const EmbossRelief relief = embossRelief(n);
    // embossRelief has just refreshed the paths, so a rebuild is known by now and the emboss cache
    // is marked before embossLightMap is asked for the light.
    takeRebuildMark();
    const int e = relief.divisor;
    const QSize size = relief.size;
    if (size.isEmpty())
        return;
    const QImage& light = embossLightMap(relief);
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return;
    surface.fill(Qt::transparent);
    {
        // The fill as painted on the figure, at 1/e.
        QPainter p(&surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.scale(1.0 / e, 1.0 / e);
        // Together with the two steps above, this puts the box's centre on the picture's centre at
        // 1/e, so fillBrush can be used in item coordinates and its pattern lines up with the
        // normal fill.
        p.translate(-n.center());
        p.setBrush(fillBrush(n, 1.0));
        // The picture's size times e is its extent in item units, so the rectangle covers the
        // whole surface and not just the figure.
        p.drawRect(QRectF(n.center().x() - size.width() * e / 2.0, n.center().y() - size.height() * e / 2.0,
                          size.width() * e, size.height() * e));
    }
    const QImage result = applyEmbossLight(surface, light, emboss().brightness);
    paintEffectImage(painter, n, result, QPointF(0, 0), emboss().opacity, e);
}

void EditorObjectShapeItem::paintInnerGlow(QPainter* painter, const QRectF& rect)
{
    const QRectF n = rect.normalized();
    const ShapeGeometry& g = paintGeometry(n);
    takeRebuildMark();
    const double x = effectReference(n, g);
    // Filled figures use smaller factors because their reference is a whole side, not a pen width:
    // a side of 100 at length 50 gives 0.3 * 100 * 0.5 = 15, a pen of 8 gives 1.5 * 8 * 0.5 = 6.
    const double w = finiteOrZero((isFilled() ? 0.3 : 1.5) * x * innerGlow().length / 100.0);
    const double r = finiteOrZero((isFilled() ? 0.6 : 3.0) * x * innerGlow().radius / 100.0);
    const int e = std::max(1, innerGlow().renderDivisor(n));
    const QRectF R = g.outlineBounds;
    const QPointF c = R.center() - n.center();
    // The blur spreads by its radius on every side, so the radius is added twice per axis, reduced
    // by the divisor like the figure.
    const QSize size = effectSize(R.width() / e + 2.0 * r / e + 2.0 * std::abs(c.x()),
                                  R.height() / e + 2.0 * r / e + 2.0 * std::abs(c.y()));
    if (size.isEmpty())
        return;
    EffectImageCache& cache = innerGlow().image;
    // The size is compared here; changes that leave it alone, such as another figure in the same
    // bounds, have to reach the cache through markDirty.
    if (cache.needsUpdate(QSizeF(size))) {
        const QPainterPath path = g.simplifiedPath.translated(-n.center());
        QImage image = effectMaskImage(size, innerGlow().color, path, 1.0 / e, w);
        if (r > 0.0 && !image.isNull())
            blurImage(image, float(r / e));
        cache.store(image, QSizeF(size));
    }
    paintEffectImage(painter, n, cache.image, QPointF(0, 0), 100, e);
}

void EditorObjectShapeItem::paintInnerShadow(QPainter* painter, const QRectF& rect)
{
    const QRectF n = rect.normalized();
    const ShapeGeometry& g = paintGeometry(n);
    takeRebuildMark();
    const int e = std::max(1, innerShadow().renderDivisor(n));
    // Already divided by e, unlike the radius in paintInnerGlow, so the size and the blur below
    // use it as it is. A filled side of 100 at radius 50 and divisor 2 gives 0.6 * 100 * 0.5 / 2 =
    // 15.
    const double h =
            finiteOrZero((isFilled() ? 0.6 : 3.0) * effectReference(n, g) * innerShadow().radius / 100.0 / e);
    const QRectF R = g.outlineBounds;
    const QPointF c = R.center() - n.center();
    const QSize size = effectSize(R.width() / e + 2.0 * h + 2.0 * std::abs(c.x()),
                                  R.height() / e + 2.0 * h + 2.0 * std::abs(c.y()));
    if (size.isEmpty())
        return;
    EffectImageCache& cache = innerShadow().image;
    if (cache.needsUpdate(QSizeF(size))) {
        const QPainterPath path = g.simplifiedPath.translated(-n.center());
        QImage image = effectMaskImage(size, innerShadow().color, path, 1.0 / e, 0.0);
        if (h > 0.0 && !image.isNull())
            blurImage(image, float(h));
        cache.store(image, QSizeF(size));
    }
    paintEffectImage(painter, n, cache.image, innerShadowOffset(h), 100, e);
}

void EditorObjectShapeItem::paintLongShadow(QPainter* painter, const QRectF& rect)
{
    if (shadowMode() != LongShadow)
        return;
    // Called for its side effect: it refreshes the paths and sets the mark that the next line
    // takes, so a long shadow built from an older figure is dropped before it is used.
    paintGeometry(rect);
    takeRebuildMark();
    switch (longShadow().type) {
    case 0: {
        const auto extrude = [this, &rect](QPainter* p) { paintExtrudedLongShadow(p, rect); };
        if (!paintLayerBehind(painter, QImage::Format_Invalid, QPainter::SmoothPixmapTransform, extrude)) {
            // Not an image device: straight behind what is there.
            painter->save();
            painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
            paintExtrudedLongShadow(painter, rect);
            painter->restore();
        }
        break;
    }
    case 1:
        paintGradientLongShadow(painter, rect);
        break;
    case 2:
        paintCurveLongShadow(painter, rect);
        break;
    default:
        break;
    }
}

QRectF EditorObjectShapeItem::longShadowBounds(QPainter* painter, const QRectF& rect)
{
    const ShapeGeometry& g = paintGeometry(rect);
    const double m = hasOutline() ? g.outlineBandWidth : 0.0;
    return transformedBounds(g.shapePath.boundingRect(), painter->transform(), m);
}

void EditorObjectShapeItem::paintGradientLongShadow(QPainter* painter, const QRectF& rect)
{
    const QRectF bounds = longShadowBounds(painter, rect);
    if (bounds.isEmpty() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return;
    paintSilhouetteLongShadow(painter, rect.normalized(), bounds);
}

void EditorObjectShapeItem::paintCurveLongShadow(QPainter* painter, const QRectF& rect)
{
    // The same silhouette extrusion; the long-shadow type picks the opacity curve kernel.
    paintGradientLongShadow(painter, rect);
}

// Builds the side faces between the figure and its far copy, then the far copy itself, in item
// coordinates. Nothing happens while the cache is clean and filled.
void EditorObjectShapeItem::buildLongShadowPaths(const QRectF& rect)
{
    EffectPathCache& cache = longShadow().paths;
    if (shadowMode() != LongShadow || !(cache.dirty || cache.paths.isEmpty()))
        return;
    const ShapeGeometry& g = paintGeometry(rect);
    const QPainterPath near = g.shapePath;
    QRectF bounds = near.boundingRect();
    const QPointF offset = longShadow().offset;
    // The bounds must take in everything that will be drawn, because paintExtrudedLongShadow
    // applies the opacity inside this rectangle; parts beyond it would stay at full strength.
    bounds |= near.translated(offset).boundingRect();
    const QPainterPath far = longShadowFar(near, offset, longShadow().perspective);
    if (longShadow().perspective != 0)
        bounds |= far.boundingRect();
    if (hasOutline()) {
        const double b = g.outlineBandWidth;
        bounds = bounds.normalized().adjusted(-b, -b, b, b);
    }
    QVector<QPainterPath> paths;
    for (const QPainterPath& face : extrudePath(near, far))
        paths.append(face);
    paths.append(far);
    cache.store(paths, bounds);
}

void EditorObjectShapeItem::paintExtrudedLongShadow(QPainter* painter, const QRectF& rect)
{
    const QRectF n = rect.normalized();
    const ShapeGeometry& g = paintGeometry(n);
    buildLongShadowPaths(n);
    const EffectPathCache& cache = longShadow().paths;
    const QBrush brush = longShadowBrush(n, QSize(), QSizeF(), 0.0);
    painter->save();
    // The cached paths are in item coordinates already.
    painter->setBrush(brush);
    const double b = hasOutline() ? g.outlineBandWidth : 0.0;
    if (b > 0.0)
        painter->setPen(QPen(brush, b, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        painter->setPen(Qt::NoPen);
    // Faces overlap each other and the far copy; Source overwrites, so overlaps do not build up.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHints(kEffectHints | QPainter::HighQualityAntialiasing);
    for (const QPainterPath& path : cache.paths)
        painter->drawPath(path);
    const int o = longShadow().brush.opacity();
    // The opacity is applied once over the finished shadow. DestinationIn multiplies the alpha
    // already there by the grey's alpha and ignores its colour: an opacity of 128 leaves about
    // half.
    if (o < 255) {
        painter->setPen(Qt::NoPen);
        painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QColor grey(Qt::gray);
        grey.setAlpha(std::clamp(o, 0, 255));
        painter->fillRect(cache.rect, grey);
    }
    painter->restore();
}

// Property maps

void EditorObjectShapeItem::saveProperties(QVariantMap& map, int mode) const
{
    map.insert(QStringLiteral("shapeType"), m_shapeType);
    map.insert(QStringLiteral("arrowType"), m_arrowType);
    map.insert(QStringLiteral("shapeVector"), m_vector.saveState());
    map.insert(QStringLiteral("brush"), m_fill.toString());
    map.insert(QStringLiteral("strokeWidth"), m_strokeWidth);
    map.insert(QStringLiteral("strokePattern"), m_strokePattern);
    map.insert(QStringLiteral("strokeCap"), m_strokeCap);
    map.insert(QStringLiteral("round"), m_round);
    saveVariables(map);
    if (isVector())
        map.insert(QStringLiteral("keepAspectRatio"), m_keepAspectRatio);
    if (isLineLike()) {
        map.insert(QStringLiteral("lineSegmentCount"), m_segments.count);
        map.insert(QStringLiteral("lineSegmentCurve"), m_segments.curve);
        QVariantList vectors;
        // One vector is saved per inner joint: none for one segment, two for three. loadProperties
        // fills the missing ones with (0, 0).
        for (int i = 0; i < m_segments.count - 1 && i < 2; ++i)
            vectors << m_segments.vectors[i];
        map.insert(QStringLiteral("lineSegmentVectorList"), vectors);
    }
    // Runs after the full save, so a style map is the normal map minus these keys, and a property
    // added above ends up in styles unless it is removed here.
    if (mode == 1) {
        // A remembered style carries the look, not the figure or its bend.
        map.remove(QStringLiteral("shapeVector"));
        map.remove(QStringLiteral("keepAspectRatio"));
        map.remove(QStringLiteral("lineSegmentCount"));
        map.remove(QStringLiteral("lineSegmentCurve"));
        map.remove(QStringLiteral("lineSegmentVectorList"));
    }
}

void EditorObjectShapeItem::loadProperties(const QVariantMap& map, int mode)
{
    Q_UNUSED(mode)
    m_shapeType = map.value(QStringLiteral("shapeType")).toString().toLower();
    // The kind follows from the type just read, so the type has to come first.
    changeKind(styleKindOf(m_shapeType));
    m_arrowType = map.value(QStringLiteral("arrowType")).toString();
    m_vector.restoreState(map.value(QStringLiteral("shapeVector")).toString());
    m_fill.fromString(map.value(QStringLiteral("brush"), whiteBrush().toString()).toString());
    // The base version is called directly because the override would rebuild the pen from stroke
    // values that have not been read yet.
    if (map.contains(QStringLiteral("brushReferenceWidth"))) {
        // The fill's own reference wins over the base's; the pen follows below.
        EditorObjectItem::setRefSize(QSizeF(toInt(map, QStringLiteral("brushReferenceWidth"), 0),
                                            toInt(map, QStringLiteral("brushReferenceHeight"), 0)));
    }
    m_strokeWidth = toInt(map, QStringLiteral("strokeWidth"), 10);
    m_strokePattern = map.value(QStringLiteral("strokePattern")).toString();
    m_strokeCap = map.value(QStringLiteral("strokeCap"), QStringLiteral("square")).toString();
    m_round = toInt(map, QStringLiteral("round"), 30);

    // Older files keep a two-colour gradient in keys of their own.
    CoGradientData gradient;
    bool haveGradient = false;
    if (map.contains(QStringLiteral("gradientColor0"))) {
        gradient.setType(0);
        gradient.setDuoColor0(toColor(map, QStringLiteral("gradientColor0"), QColor(255, 0, 102)));
        gradient.setDuoColor1(toColor(map, QStringLiteral("gradientColor1"), QColor(255, 153, 0)));
        gradient.setEnabled(toBool(map, QStringLiteral("gradientEnabled"), false));
        gradient.setAngle(toInt(map, QStringLiteral("gradientAngle"), 0));
        gradient.setDuoCurve(map.value(QStringLiteral("gradientCurve")).toString());
        haveGradient = true;
    } else if (map.contains(QStringLiteral("gradient"))) {
        gradient.fromVariant(map.value(QStringLiteral("gradient")));
        haveGradient = true;
    }
    // A stored gradient replaces the fill only when it is enabled; otherwise the value read from
    // "brush" stands. If both old and new keys exist, "gradientColor0" wins over "gradient".
    if (haveGradient && gradient.isEnabled()) {
        m_fill.setType(CoBrush::Gradient);
        m_fill.setGradient(gradient);
    }

    loadVariables(map);
    // Needs the new type, and forces the flag off for everything but vector figures, whatever the
    // map says.
    m_keepAspectRatio = isVector() ? toBool(map, QStringLiteral("keepAspectRatio"), true) : false;
    if (isLineLike()) {
        // A missing count means 2 and a missing curve flag means curved. Clamping keeps a damaged
        // count within the limits set by ShapeSegments.
        m_segments.count = std::clamp(toInt(map, QStringLiteral("lineSegmentCount"), 2), int(ShapeSegments::MinCount),
                                      int(ShapeSegments::MaxCount));
        m_segments.curve = toBool(map, QStringLiteral("lineSegmentCurve"), true);
        const QVariantList vectors = map.value(QStringLiteral("lineSegmentVectorList")).toList();
        for (int i = 0; i < 2; ++i)
            m_segments.vectors[i] = i < vectors.size() ? finitePoint(vectors.at(i)) : QPointF(0, 0);
    }
    // Comes after the reference size, stroke width, cap and pattern, which the pen is made from.
    // The effect geometry follows it because it is measured with the pen's width.
    rebuildPen();
    invalidateGeometry();
    updateEffectGeometry();
}
