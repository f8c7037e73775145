/*
 * Turns stroke segments into brush stamps by two routes. generateDabs describes dabs as maps,
 * which dabRect and drawDab later measure and paint; drawSegmentsSync paints segments onto the
 * result image at once. Both take their rhythm from m_strokeLength, the distance carried over from
 * earlier segments, so segments have to arrive in stroke order. The "pressed" command starts a
 * stroke: it loads the parameters, then resets that length and the follow angle.
 */
#include "editor/brush/engines/BrushDrawContext.h"

#include "editor/brush/engines/BrushDrawMask.h"
#include "editor/brush/engines/BrushDrawRandom.h"
#include "editor/brush/engines/JitterVariable.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Dabs per spacing step; saved maps may ask for any number.
constexpr int kMaxCount = 64;

void smooth(QPainter& p)
{
    // Render hints belong to the painter and not to its image, so each painter opened here needs
    // them set again.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

double direction(const QPointF& newer, const QPointF& older)
{
    // Degrees with y pointing down, brought into 0 to 360: moving from (0,0) to (0,10) gives 90,
    // to (0,-10) gives -90 and so 270.
    double a = std::atan2(newer.y() - older.y(), newer.x() - older.x()) * 180.0 / M_PI;
    if (a < 0)
        a += 360.0;
    return a;
}

// The largest run level up to p whose run from E still ends by end, 0 for none.
int fittingLevel(int p, double end, double E, double D)
{
    for (int c = p; c > 0; --c) {
        // A level c run holds 1 << c stamps, the last lying (1 << c) - 1 steps past E. With E = 2,
        // D = 3 and end = 12, level 2 reaches 11 and fits, while level 3 would reach 23.
        if (end >= ((1 << c) - 1) * D + E)
            return c;
    }
    return 0;
}

double meanAngle(double f, double g)
{
    // Averages across the seam at 360: 350 and 20 give (370 + 360) / 2 = 365, the same rotation as
    // 5, where a plain mean would give 185 and point backwards.
    return std::abs(f - g) <= 180.0 ? (f + g) / 2.0 : (f + g + 360.0) / 2.0;
}

int truncCount(double v)
{
    // NaN differs from itself; it is caught here because converting it to int is undefined.
    if (!(v == v))
        return 0;
    // Limited before the cast, so a huge value cannot overflow the int: 2.9 gives 2, -3 gives 0
    // and 1e12 gives 64.
    return int(std::max(0.0, std::min(double(kMaxCount), std::trunc(v))));
}

QImage* imagePointer(const QVariant& v)
{
    // Command maps carry images as bare pointers, so the caller keeps ownership and the image must
    // outlive its use here. A missing entry gives null.
    return static_cast<QImage*>(v.value<void*>());
}

} // namespace

QPoint BrushDrawContext::pointAt(const QVariant& v)
{
    const QPointF p = v.toPointF();
    // NaN becomes 0, and the limit of 1e9 keeps the rounded value inside a 32-bit int, which ends
    // near 2.1e9.
    auto limit = [](double c) { return c == c ? std::max(-1e9, std::min(1e9, c)) : 0.0; };
    return QPoint(int(std::lround(limit(p.x()))), int(std::lround(limit(p.y()))));
}

// The jitter and the mask are built on the same random source, so m_randomSource must stay
// declared before them in the class: members are initialised in declaration order.
BrushDrawContext::BrushDrawContext(QObject* parent)
    : QObject(parent)
    , m_randomSource(new BrushDrawRandom(this))
    , m_jitter(new JitterVariable(m_randomSource, this))
    , m_mask(new BrushDrawMask(m_randomSource, this))
{
}

BrushDrawContext::~BrushDrawContext() = default;

void BrushDrawContext::setParameters(const QVariantMap& map)
{
    const BrushDrawParameters next = BrushDrawParameters::fromMap(map);
    // Compared before m_params is overwritten. Just these fields restart the image sequence and
    // clear the mask's images here; a new strength alone does not.
    const bool changed = next.mode != m_params.mode || next.path != m_params.path || next.color != m_params.color ||
                         next.radius != m_params.radius || next.angle != m_params.angle ||
                         next.aspect != m_params.aspect;
    m_params = next;
    // The jitter is loaded before the mask is set up, because the coverage and image order choices
    // below ask it; the other way round they would follow the previous parameters.
    m_jitter->setParameters(m_params.jitterParams);
    m_jitter->setHueRange(m_params.hueRange);
    if (changed) {
        m_mask->setSequenceIndex(0);
        m_mask->clearImages();
    }
    m_mask->setCoverageOnly(!(m_jitter->hasColourJitter() && m_params.paintMode()));
    // "init" does not pass the picture size on, so a source image set there reaches the mask with
    // the next call of this method.
    m_mask->setSourceSize(m_sourceImage ? m_sourceImage->size() : QSize());
    m_mask->setRandomOrder(m_jitter->isEmpty(JitterVariable::ImageOrder) ? 0 : m_jitter->imageOrder());
    // The mask reads the checked values, so an odd saved map cannot reach its tip sizes.
    m_mask->setParameters(m_params.toMap());
}

// Handles "init", "pressed" and "resetRandom" and ignores other commands. The pointers stored by
// "init" are used by later calls, so those images must stay alive until they are replaced.
void BrushDrawContext::processCommand(const QVariantMap& command)
{
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    if (cmd == QLatin1String("init")) {
        m_sourceImage = imagePointer(command.value(QStringLiteral("sourceImage")));
        m_resultImage = imagePointer(command.value(QStringLiteral("resultImage")));
        if (m_params.usesStrokeLayer() && m_sourceImage) {
            // A layer that already fits keeps its pixels here; "pressed" is what clears it for a
            // new stroke.
            if (m_strokeLayer.isNull() || m_strokeLayer.size() != m_sourceImage->size()) {
                m_strokeLayer = QImage(m_sourceImage->size(), QImage::Format_ARGB32_Premultiplied);
                m_strokeLayer.fill(Qt::transparent);
            }
        }
    } else if (cmd == QLatin1String("pressed")) {
        // Parameters go first, since the stroke layer test and the follow mode below read them.
        setParameters(command.value(QStringLiteral("parameters")).toMap());
        if (m_params.usesStrokeLayer() && m_sourceImage) {
            if (m_strokeLayer.isNull() || m_strokeLayer.size() != m_sourceImage->size())
                m_strokeLayer = QImage(m_sourceImage->size(), QImage::Format_ARGB32_Premultiplied);
            // Needed for a new layer as well as a reused one, because a fresh QImage has undefined
            // pixels.
            m_strokeLayer.fill(Qt::transparent);
        }
        QImage* result = imagePointer(command.value(QStringLiteral("resultImage")));
        if (!result) {
            m_workingCopy = QImage();
        } else if (m_workingCopy.size() == result->size() && m_workingCopy.format() == result->format() &&
                   m_workingCopy.bytesPerLine() == result->bytesPerLine() && m_workingCopy.isDetached()) {
            // Same picture as the last stroke: refill the buffer instead of faulting in a new one.
            std::memcpy(m_workingCopy.bits(), result->constBits(), size_t(result->sizeInBytes()));
        } else {
            m_workingCopy = result->copy();
        }
        m_followMode = m_jitter->isFollow();
        // -1000 lies outside the angles direction() can give and marks that no follow angle is
        // known yet; followDirections tests for it and takes the angle from the first points.
        m_dabAngle = m_followMode ? -1000.0 : 0.0;
        m_strokeLength = 0.0;
    } else if (cmd == QLatin1String("resetRandom")) {
        m_randomSource->reset();
    }
}

double BrushDrawContext::spacedInterval() const
{
    // The tip never grows past the mask's largest radius, and neither does its spacing unit.
    BrushDrawParameters p = m_params;
    p.radius = std::min(p.radius, BrushDrawMask::kMaxRadius);
    const double d = p.interval();
    // 0 is kept as the sign for no spacing, apart from a merely tiny interval: 0.002 becomes 0.01,
    // while 0, a negative value or NaN gives 0.
    return d > 0.0 ? std::max(d, kMinInterval) : 0.0;
}

int BrushDrawContext::runLevel(double end, double E, double D, const QPointF& v) const
{
    const double len = std::hypot(v.x(), v.y());
    const QPointF dir = len > 0.0 ? v / len : QPointF(1.0, 0.0);
    const QSize ts = m_mask->tipSize();
    for (int q = 3; q > 0; --q) {
        if (end < ((1 << q) - 1) * D + E)
            continue;
        const double span = D * ((1 << q) - 1);
        // Estimates the run image as the offset from first to last stamp plus one tip and 2
        // pixels. Along x with D = 2, level 3 and a 20 pixel tip, the span is 14 and the image 36
        // by 22, or 792 pixels. Too large an image drops to the next lower level.
        const double w = std::abs(dir.x()) * span + ts.width() + 2.0;
        const double h = std::abs(dir.y()) * span + ts.height() + 2.0;
        if (w * h <= double(kMaxRunPixels))
            return q;
    }
    return 0;
}

// The index is clamped: with three tips, -1 gives the first and 7 the last. With no tips the
// result is a null image. Do not hold the reference across a change to the mask's images.
const QImage& BrushDrawContext::tip(int index) const
{
    static const QImage none;
    const QList<QImage>& tips = m_mask->images();
    if (tips.isEmpty())
        return none;
    return tips[std::max(0, std::min(index, tips.size() - 1))];
}

bool BrushDrawContext::visibleRange(const QPointF& p0, const QPointF& v, double L, double margin, double* lo,
                                    double* hi) const
{
    *lo = 0.0;
    *hi = L;
    if (!m_sourceImage || m_sourceImage->isNull())
        return true;
    const double w = m_sourceImage->width(), h = m_sourceImage->height();
    // Ordinary segments keep every position; only a segment far longer than the picture is cut.
    if (L <= 2.0 * (w + h) + 4.0 * margin)
        return true;
    // Clips the segment to the picture grown by the margin, with t running from 0 at the start to
    // 1 at the end. For a 100 by 100 picture, margin 10, start (-990,50) and v (2000,0), the left
    // edge gives t = 0.49 and the right 0.55, so lo = 980 and hi = 1100.
    const double x0 = -margin, y0 = -margin, x1 = w + margin, y1 = h + margin;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-v.x(), v.x(), -v.y(), v.y()};
    const double q[4] = {p0.x() - x0, x1 - p0.x(), p0.y() - y0, y1 - p0.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is wholly outside when q is negative, and
        // otherwise the edge sets no limit. This also avoids dividing by zero.
        if (p[i] == 0.0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    // It would leave before it enters, so the segment misses the grown picture; lo and hi still
    // hold 0 and L.
    if (t0 > t1)
        return false;
    *lo = t0 * L;
    *hi = t1 * L;
    return true;
}

// Takes newer and older points in pairs and returns one angle per pair, the mean of its direction
// and the one before: after 0, a turn to 90 gives 45 first and then 90. The angles are members, so
// smoothing carries on into the next call.
QList<double> BrushDrawContext::followDirections(const QVariantList& points)
{
    const int n = points.size() / 2;
    QList<double> out;
    out.reserve(n);
    double a = m_dabAngle;
    int first = 0;
    auto pairDir = [&](int j) { return direction(QPointF(pointAt(points[2 * j])), QPointF(pointAt(points[2 * j + 1]))); };
    if (a <= -1000.0) {
        if (n < 2) {
            m_currentAngle = 0.0;
            a = 0.0;
        } else if (n == 2) {
            m_currentAngle = pairDir(1);
            a = m_currentAngle;
        } else {
            m_previousAngle = pairDir(1);
            m_currentAngle = pairDir(2);
            a = meanAngle(m_previousAngle, m_currentAngle);
        }
        // The first pairs, up to three, share the starting angle, so the stroke does not begin
        // with a twist.
        first = std::min(n, 3);
        for (int j = 0; j < first; ++j)
            out.append(a);
    }
    for (int j = first; j < n; ++j) {
        const QPoint newer = pointAt(points[2 * j]);
        const QPoint older = pointAt(points[2 * j + 1]);
        // Equal points have no direction, and direction() would report 0 for them, so the last
        // angle is kept.
        if (newer != older) {
            m_previousAngle = m_currentAngle;
            m_currentAngle = pairDir(j);
            a = meanAngle(m_previousAngle, m_currentAngle);
        }
        out.append(a);
    }
    m_dabAngle = a;
    return out;
}

// Walks along the segment by E, the distance from its start. Jittered dabs differ from one another
// and are made singly; otherwise neighbouring stamps are grouped into runs. maskRequest is then
// filled with what the run images are to be built from, and a run dab refers to its image by
// indexStr and level. It stays untouched if no run fits.
QVariantList BrushDrawContext::generateDabs(const QPoint& to, const QPoint& from, const QString& indexStr,
                                            QVariantMap& maskRequest)
{
    QVariantList dabs;
    const int count = truncCount(m_jitter->valueInt(JitterVariable::Count, 1));
    const QPointF p0(from), p1(to);
    const QPointF v = p1 - p0;
    const double L = std::hypot(v.x(), v.y());
    const double D = spacedInterval();
    // Written as !(L > 0.0) so that NaN is caught too. A click has no length and still gets its
    // dabs, at the end point; the stroke length does not advance.
    if (!(L > 0.0) || !std::isfinite(L) || !m_params.useSpacing || D <= 0.0) {
        for (int i = 0; i < count; ++i)
            dabs.append(makeDab(p1.x(), p1.y(), v, false, 0, QString()));
        return dabs;
    }
    // Distance to the next stamp: with D = 10 and 23 already travelled, E = 7, so the stamp falls
    // at 30. At exactly 20 it is 10 and not 0, since the segment before already stamped its end.
    double E = D - std::fmod(m_strokeLength, D);
    const QSize ts = m_mask->tipSize();
    const double margin =
        std::hypot(ts.width(), ts.height()) + std::min(kMaxReach, double(m_jitter->reachMargin(m_params.radius)));
    double lo = 0.0, hi = L;
    if (!visibleRange(p0, v, L, margin, &lo, &hi)) {
        // A segment outside the picture still counts, or the spacing would shift when the stroke
        // returns.
        m_strokeLength += L;
        return dabs;
    }
    // Skips whole steps so that stamps keep their rhythm: E = 7, D = 10 and lo = 32 give three
    // steps and E = 37.
    if (lo > E)
        E += std::ceil((lo - E) / D) * D;
    const double end = std::min(L, hi);
    auto at = [&](double e) { return p0 + v * (e / L); };
    if (m_jitter->hasJitter()) {
        for (; E <= end && dabs.size() < kMaxDabsPerSegment; E += D) {
            const QPointF k = at(E);
            for (int i = 0; i < count; ++i)
                dabs.append(makeDab(k.x(), k.y(), v, false, 0, QString()));
            if (isCancelRequested())
                break;
        }
    } else {
        const int p = runLevel(end, E, D, v);
        if (p > 0) {
            maskRequest.insert(QStringLiteral("direction"), v);
            maskRequest.insert(QStringLiteral("interval"), D);
            maskRequest.insert(QStringLiteral("level"), p);
            maskRequest.insert(QStringLiteral("indexStr"), indexStr);
        }
        while (E <= end && dabs.size() < kMaxDabsPerSegment) {
            const QPointF k = at(E);
            // The level falls towards the end. With D = 1, E = 1, end = 12 and p = 3, a level 3
            // run covers 1 to 8, then a level 2 run covers 9 to 12.
            const int q = fittingLevel(p, end, E, D);
            if (q == 0) {
                dabs.append(makeDab(k.x(), k.y(), v, false, 0, QString()));
                E += D;
            } else {
                // Images are drawn centred, so a run goes midway between its first and last stamp:
                // 4.5 for positions 1 to 8.
                const QPointF mid = (k + at(E + ((1 << q) - 1) * D)) / 2.0;
                dabs.append(makeDab(mid.x(), mid.y(), v, true, q, indexStr));
                E += (1 << q) * D;
            }
            if (isCancelRequested())
                break;
        }
    }
    // A cancelled segment also adds its full length, though it returns just the dabs made so far.
    m_strokeLength += L;
    return dabs;
}

// Jitter values are settled here and stored, so dabRect and drawDab can read the same dab
// repeatedly with equal results. Keep the order of the jitter calls: they rest on one random
// source, and a different order could change a repeated stroke.
QVariantMap BrushDrawContext::makeDab(double x, double y, const QPointF& direction, bool useFast, int fastIndex,
                                      const QString& indexStr)
{
    QVariantMap dab;
    const int i = m_mask->nextImageIndex();
    const QSize size = tip(i).size();
    dab.insert(QStringLiteral("imageIndex"), i);
    dab.insert(QStringLiteral("imageSize"), size);
    dab.insert(QStringLiteral("useFast"), useFast);
    dab.insert(QStringLiteral("fastindex"), fastIndex);
    if (useFast) {
        dab.insert(QStringLiteral("direction"), direction);
        dab.insert(QStringLiteral("indexStr"), indexStr);
    }
    dab.insert(QStringLiteral("point"), m_jitter->jitterPosition(QPointF(x, y), QSizeF(size)));
    if (m_jitter->hasColourJitter())
        dab.insert(QStringLiteral("color"), m_jitter->jitterColor(m_params.color));
    // Opacity jitter counts from 0 to 255: 128 with strength 0.5 gives about 0.25. At 255 the
    // strength passes unchanged, even a negative one, which drawDab replaces with the mask's own.
    dab.insert(QStringLiteral("strength"), m_jitter->valueInt(JitterVariable::Opacity, 255) * m_params.strength / 255.0);
    // Scale, like angle below, is stored just when it has an effect; readers take a missing key as
    // no scaling or no rotation.
    if (!m_jitter->isEmpty(JitterVariable::Scale)) {
        const double k = m_jitter->valueReal(JitterVariable::Scale, 1);
        if (k != 1.0)
            dab.insert(QStringLiteral("scale"), k);
    }
    double a = m_dabAngle;
    if (!m_jitter->isEmpty(JitterVariable::Angle))
        a += m_jitter->valueInt(JitterVariable::Angle, 0);
    if (a != 0.0)
        dab.insert(QStringLiteral("angle"), a);
    return dab;
}

QRectF BrushDrawContext::dabRect(const QVariantMap& dab, const QVariantMap& fastImages) const
{
    const QPointF c = dab.value(QStringLiteral("point")).toPointF();
    const double k = std::max(1.0, dab.contains(QStringLiteral("scale")) ? dab.value(QStringLiteral("scale")).toDouble() : 1.0);
    const QSize s = dab.value(QStringLiteral("imageSize")).toSize();
    // The diagonal covers the tip at any rotation: 30 by 40 gives a box of 50 by 50. Scales under
    // 1 count as 1, so a shrunken dab gets a box larger than it needs.
    const double d = std::hypot(s.width(), s.height());
    double w = d, h = d;
    const int fi = dab.value(QStringLiteral("fastindex")).toInt();
    if (dab.value(QStringLiteral("useFast")).toBool() && fi > 0) {
        const QVariantList runs = fastImages.value(dab.value(QStringLiteral("indexStr")).toString()).toList();
        if (fi - 1 < runs.size()) {
            const QSize R = runs[fi - 1].value<QImage>().size();
            // Adds what the run has beyond one tip: a 30 by 40 tip with a 44 by 40 run gives 50 +
            // 14 = 64 wide and 50 high.
            w = std::max(d, d + R.width() - s.width());
            h = std::max(d, d + R.height() - s.height());
        }
    }
    return QRectF(c.x() - w * k / 2.0, c.y() - h * k / 2.0, w * k, h * k);
}

// Draws with the caller's painter, whose top left corner shows the picture at origin. The
// painter's transform is replaced, and its transform and opacity are left as set here.
void BrushDrawContext::drawDab(QPainter* painter, const QVariantMap& dab, const QPointF& origin,
                               const QVariantMap& fastImages, TintCache* tints) const
{
    // The step added last acts first on the image: it is centred on zero, scaled, rotated and then
    // moved to its point. Centring any earlier would turn it about its corner.
    QTransform t;
    t.translate(dab.value(QStringLiteral("point")).toPointF().x() - origin.x(), dab.value(QStringLiteral("point")).toPointF().y() - origin.y());
    if (dab.contains(QStringLiteral("angle")))
        t.rotate(dab.value(QStringLiteral("angle")).toDouble());
    if (dab.contains(QStringLiteral("scale"))) {
        const double k = dab.value(QStringLiteral("scale")).toDouble();
        t.scale(k, k);
    }
    QSizeF frame = dab.value(QStringLiteral("imageSize")).toSize();
    QImage run;
    const int fi = dab.value(QStringLiteral("fastindex")).toInt();
    if (dab.value(QStringLiteral("useFast")).toBool() && fi > 0) {
        const QVariantList runs = fastImages.value(dab.value(QStringLiteral("indexStr")).toString()).toList();
        if (fi - 1 < runs.size()) {
            run = runs[fi - 1].value<QImage>();
            frame = run.size();
        }
    }
    t.translate(-frame.width() / 2.0, -frame.height() / 2.0);
    painter->setTransform(t);
    const int index = dab.value(QStringLiteral("imageIndex")).toInt();
    const QImage& img = tip(index);
    double strength = dab.value(QStringLiteral("strength")).toDouble();
    if (strength < 0)
        strength = m_mask->strength();
    const auto colour = dab.constFind(QStringLiteral("color"));
    if (colour != dab.constEnd() && m_params.paintMode()) {
        painter->setOpacity(strength);
        const QColor c = colour->value<QColor>();
        if (!tints) {
            painter->drawImage(0, 0, colourise(img, c));
        } else {
            // colourise() reads only the colour's rgba.
            const QRgb rgba = c.isValid() ? c.rgba() : 0u;
            // The cache is the caller's, as this method is const and band jobs share the context.
            // Its key is the tip index and not the pixels, so a cache must not be kept when the
            // mask's tips change.
            if (tints->tip != index || tints->colour != rgba || tints->image.isNull()) {
                tints->image = colourise(img, c);
                tints->tip = index;
                tints->colour = rgba;
            }
            painter->drawImage(0, 0, tints->image);
        }
    } else if (!run.isNull()) {
        // The dab's strength is not applied to a run; it counts only if the run's pixels already
        // hold it.
        painter->setOpacity(1.0);
        painter->drawImage(0, 0, run);
    } else {
        painter->setOpacity(strength);
        const QList<QImage>& fast = m_mask->paintTips();
        const int i = dab.value(QStringLiteral("imageIndex")).toInt();
        const QPaintDevice* device = painter->device();
        // The device type is tested before the cast, which would be undefined for a device that is
        // not a QImage. paintTips serves just this target format, and its index is checked because
        // it is not clamped as in tip().
        const bool wide = device && device->devType() == QInternal::Image &&
                          static_cast<const QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied;
        if (wide && i >= 0 && i < fast.size())
            painter->drawImage(0, 0, fast[i]);
        else
            painter->drawImage(0, 0, img);
    }
}

QImage BrushDrawContext::colourise(const QImage& coverage, const QColor& colour)
{
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    if (coverage.isNull())
        return out;
    const bool wide = coverage.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage cov = wide || coverage.format() == QImage::Format_Alpha8
                           ? coverage
                           : coverage.convertToFormat(QImage::Format_Alpha8);
    const QRgb c = colour.isValid() ? colour.rgba() : 0u;
    const int r = qRed(c), g = qGreen(c), b = qBlue(c), a = qAlpha(c);
    // One table per colour: coverage level to the premultiplied pixel.
    QRgb table[256];
    // Adding 127 rounds to the nearest level: alpha 128 at coverage 129 is 64.75 and gives 65,
    // where plain division would give 64. An invalid colour gives a fully transparent table.
    for (int v = 0; v < 256; ++v)
        table[v] = qPremultiply(qRgba(r, g, b, (a * v + 127) / 255));
    for (int y = 0; y < cov.height(); ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (wide) {
            const QRgb* s = reinterpret_cast<const QRgb*>(cov.constScanLine(y));
            for (int x = 0; x < cov.width(); ++x)
                d[x] = table[qAlpha(s[x])];
        } else {
            const uchar* s = cov.constScanLine(y);
            for (int x = 0; x < cov.width(); ++x)
                d[x] = table[s[x]];
        }
    }
    return out;
}

QRect BrushDrawContext::drawSegmentsSync(const QVariantMap& request)
{
    QRect rect;
    const QVariantList pts = request.value(QStringLiteral("pointList")).toList();
    const int n = pts.size() / 2;
    QList<double> angles;
    // Angles for the whole list are worked out before drawing, because followDirections leaves the
    // last one in m_dabAngle; the loop then sets each segment's own.
    if (m_followMode)
        angles = followDirections(pts);
    for (int j = 0; j < n; ++j) {
        if (m_followMode && j < angles.size())
            m_dabAngle = angles[j];
        rect |= drawSegment(pointAt(pts[2 * j]), pointAt(pts[2 * j + 1]), request);
        if (isCancelRequested())
            break;
    }
    return rect;
}

QRect BrushDrawContext::drawSegment(const QPoint& to, const QPoint& from, const QVariantMap& request)
{
    QImage* target = imagePointer(request.value(QStringLiteral("resultImage")));
    if (!target || target->isNull())
        return QRect();
    // 64-bit sums, so a margin added to coordinates near 1e9 cannot overflow an int.
    const qint64 m = m_jitter->reachMargin(m_params.radius);
    const qint64 left = std::max<qint64>(0, std::min<qint64>(from.x(), to.x()) - m);
    const qint64 top = std::max<qint64>(0, std::min<qint64>(from.y(), to.y()) - m);
    const qint64 right = std::min<qint64>(std::max<qint64>(from.x(), to.x()) + m, target->width() - 1);
    const qint64 bottom = std::min<qint64>(std::max<qint64>(from.y(), to.y()) + m, target->height() - 1);
    const QPointF v = QPointF(to) - QPointF(from);
    const double L = std::hypot(v.x(), v.y());
    const double D = spacedInterval();
    // Runs are used for closely packed stamps: at radius 20 the limit is 5, so a spacing of 4 uses
    // runs and 5 does not.
    if (L > 0.0 && D > 0.0 && D < m_params.radius * 0.25 && !m_jitter->hasJitter())
        drawSegmentRuns(to, from, *target);
    else
        drawPoints(dabPoints(to, from), *target);
    // Tested after drawing and not before, because drawing also moves the stroke length on for
    // segments that miss the picture.
    if (right < left || bottom < top)
        return QRect();
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

// Makes the same walk as generateDabs but returns bare positions for drawPoints, dropping those
// more than one tip size outside the picture.
QVariantList BrushDrawContext::dabPoints(const QPoint& to, const QPoint& from)
{
    QVariantList out;
    const QImage& first = tip(0);
    QRectF visible = m_sourceImage ? QRectF(QPointF(0, 0), QSizeF(m_sourceImage->size())) : QRectF();
    visible.adjust(-first.width(), -first.height(), first.width(), first.height());
    const QPointF p0(from), p1(to);
    const QPointF v = p1 - p0;
    const double L = std::hypot(v.x(), v.y());
    const double D = spacedInterval();
    if (!(L > 0.0) || !std::isfinite(L) || !m_params.useSpacing || D <= 0.0) {
        if (visible.contains(p1))
            out.append(p1);
        return out;
    }
    double E = D - std::fmod(m_strokeLength, D);
    double lo = 0.0, hi = L;
    if (visibleRange(p0, v, L, std::hypot(first.width(), first.height()), &lo, &hi)) {
        if (lo > E)
            E += std::ceil((lo - E) / D) * D;
        const double end = std::min(L, hi);
        for (; E <= end && out.size() < kMaxDabsPerSegment; E += D) {
            const QPointF k = p0 + v * (E / L);
            if (visible.contains(k))
                out.append(k);
        }
    }
    m_strokeLength += L;
    return out;
}

void BrushDrawContext::drawPoints(const QVariantList& points, QImage& target)
{
    const int count = truncCount(m_jitter->valueInt(JitterVariable::Count, 1));
    const double strength = m_params.strength < 0 ? m_mask->strength() : m_params.strength;
    // With colour jitter each dab has its own colour and must be painted onto the target by
    // itself.
    if (m_jitter->hasColourJitter()) {
        QPainter p(&target);
        smooth(p);
        for (const QVariant& pv : points) {
            const QPointF pt = pv.toPointF();
            for (int i = 0; i < count; ++i) {
                const QImage& t = tip(m_mask->nextImageIndex());
                const QImage coloured = colourise(t, m_jitter->jitterColor(m_params.color));
                m_jitter->applyTransform(&p, pt, QSizeF(t.size()), m_dabAngle);
                p.setOpacity(strength);
                p.drawImage(0, 0, coloured);
                if (isCancelRequested())
                    return;
            }
        }
        return;
    }
    // Dabs of one colour are merged as coverage and coloured once: two overlapping dabs at half
    // opacity give 0.5 + 0.5 * 0.5 = 0.75.
    QImage coverage(target.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        smooth(p);
        const QSizeF ts(m_mask->tipSize());
        const QRectF bounds(QPointF(0, 0), QSizeF(target.size()));
        bool stop = false;
        for (const QVariant& pv : points) {
            const QPointF pt = pv.toPointF();
            for (int i = 0; i < count && !stop; ++i) {
                // Called even for a dab that is then skipped, since it returns the jittered centre
                // that the test needs. A skipped dab takes no opacity value and no image index.
                const QPointF c = m_jitter->applyTransform(&p, pt, ts, m_dabAngle);
                if (QRectF(c.x() - ts.width() / 2.0, c.y() - ts.height() / 2.0, ts.width(), ts.height())
                        .intersects(bounds)) {
                    double o = m_params.strength;
                    if (!m_jitter->isEmpty(JitterVariable::Opacity))
                        o = m_jitter->valueInt(JitterVariable::Opacity, 255) * m_params.strength / 255.0;
                    if (o < 0)
                        o = m_mask->strength();
                    const QImage& t = tip(m_mask->nextImageIndex());
                    p.setOpacity(o);
                    // The transform is laid out for a frame of the size ts, so a smaller tip is
                    // centred in it: 30 in a frame of 40 is offset by 5.
                    p.drawImage(QPointF((ts.width() - t.width()) / 2.0, (ts.height() - t.height()) / 2.0), t);
                }
                stop = isCancelRequested();
            }
            if (stop)
                break;
        }
    }
    QPainter p(&target);
    smooth(p);
    p.drawImage(0, 0, colourise(coverage, m_params.color));
}

// The counterpart of the run branch in generateDabs, with run images built on the spot and stamped
// into one coverage image.
void BrushDrawContext::drawSegmentRuns(const QPoint& to, const QPoint& from, QImage& target)
{
    QImage coverage(target.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    const QPointF p0(from), p1(to);
    const QPointF v = p1 - p0;
    const double L = std::hypot(v.x(), v.y());
    const double D = spacedInterval();
    if (!(L > 0.0) || !std::isfinite(L) || D <= 0.0)
        return;
    double E = D - std::fmod(m_strokeLength, D);
    const QSize ts = m_mask->tipSize();
    double lo = 0.0, hi = L;
    const bool any = visibleRange(p0, v, L, std::hypot(ts.width(), ts.height()), &lo, &hi);
    if (any) {
        if (lo > E)
            E += std::ceil((lo - E) / D) * D;
        const double end = std::min(L, hi);
        const int p = runLevel(end, E, D, v);
        const QVariantList runs = p > 0 ? m_mask->buildRunImages(v, D, p) : QVariantList();
        auto at = [&](double e) { return p0 + v * (e / L); };
        const QRectF bounds(QPointF(0, 0), QSizeF(target.size()));
        QPainter painter(&coverage);
        smooth(painter);
        long stamps = 0;
        while (E <= end && stamps++ < kMaxDabsPerSegment) {
            const QPointF k = at(E);
            const int q = fittingLevel(p, end, E, D);
            // When fewer run images come back than were asked for, the walk falls back to single
            // stamps and one step.
            if (q > 0 && q - 1 < runs.size()) {
                const QImage run = runs[q - 1].value<QImage>();
                const QPointF mid = (k + at(E + ((1 << q) - 1) * D)) / 2.0;
                if (QRectF(mid.x() - run.width() / 2.0, mid.y() - run.height() / 2.0, run.width(), run.height())
                        .intersects(bounds))
                    m_mask->stamp(mid.x(), mid.y(), &painter, 1.0, run);
                E += (1 << q) * D;
            } else {
                if (QRectF(k.x() - ts.width() / 2.0, k.y() - ts.height() / 2.0, ts.width(), ts.height())
                        .intersects(bounds))
                    m_mask->stamp(k.x(), k.y(), &painter, -1.0);
                E += D;
            }
            if (isCancelRequested())
                break;
        }
    }
    QPainter p(&target);
    smooth(p);
    // Coverage gathered before a cancel is still painted. If the segment missed the picture, the
    // coverage is all zero and just the stroke length changes.
    p.drawImage(0, 0, colourise(coverage, m_params.color));
    m_strokeLength += L;
}
