/*
 * Paints light effects onto the caller's painter: fans and hoops of short coloured gradient
 * strokes, and glowing discs darkened by wedges between rays. Settings come from an attribute map
 * and scatter from a seeded generator, so the number and order of random draws decide the picture.
 * For the discs the light goes down first, then the ray mask, then the black arc. A mask starts as
 * a conical gradient, is reduced to a table of alphas, laid into an image row by row and cleared
 * towards its centre; the last gradient is shared between calls under a lock. The painters leave
 * their composition mode, pen and brush set on the painter.
 */
#include "editor/render/LightChromaticPainters.h"

#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightObjectState.h"
#include "editor/render/LightRasterHelpers.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// An infinite or NaN attribute falls back to the default, so the geometry below starts from finite
// numbers.
double real(const QVariantMap& map, const char* key, double defaultValue)
{
    const double v = lightAttrReal(QLatin1String(key), map, defaultValue);
    return std::isfinite(v) ? v : defaultValue;
}

double imageScale(const QVariantMap& map)
{
    // Zero and negative scales count as 1, and large ones stop at 1000.
    const double s = real(map, "imageScale", 1);
    return s > 0 ? std::min(s, 1e3) : 1.0;
}

bool flag(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    // QVariant's own conversion would take a text such as "no" as true. Here a text has to be
    // "true" or a whole number other than 0.
    if (value.type() == QVariant::String)
        return value.toString().trimmed() == QLatin1String("true") || value.toString().trimmed().toInt() != 0;
    return value.toBool();
}

void reseed(const QVariantMap& map, LightRandom& random)
{
    // Without the attribute the generator carries on from its present state.
    if (map.contains(QStringLiteral("random")))
        random.seed(quint32(lightAttrInt(QStringLiteral("random"), map, 0)));
}

QPointF rotated(double degrees, const QPointF& v)
{
    // With y pointing down, positive degrees turn clockwise on screen: (0, -1) turned by 90
    // becomes (1, 0).
    const double a = degrees * M_PI / 180;
    return QPointF(v.x() * std::cos(a) - v.y() * std::sin(a), v.x() * std::sin(a) + v.y() * std::cos(a));
}

QPen gradientStroke(const QGradient& gradient, double width)
{
    return QPen(QBrush(gradient), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QGradientStops withAlpha(const QGradientStops& stops, double alpha)
{
    // Works on a copy, as one fringe serves all the rays of an element.
    QGradientStops out = stops;
    for (QGradientStop& s : out)
        s.second = withLightAlpha(s.second, alpha);
    return out;
}

// One segment of a fan ray: the fringe along it at the segment's alpha.
void drawPiece(QPainter* painter, const QPointF& from, const QPointF& to, const QGradientStops& stops, double width)
{
    // The gradient runs over just this piece, so the whole fringe repeats in every cycle.
    QLinearGradient gradient(from, to);
    gradient.setStops(stops);
    painter->setPen(gradientStroke(gradient, width));
    painter->drawLine(from, to);
}

void drawFanRay(QPainter* painter, const QPointF& s, const QPointF& t, int cycles, const QGradientStops& stops,
                double e, double width)
{
    for (int j = 0; j < cycles; ++j) {
        const QPointF p0 = s + (t - s) * (double(j) / cycles);
        const QPointF p1 = s + (t - s) * (double(j + 1) / cycles);
        // Inner ends reach a quarter of a segment into the neighbour, so that the pieces overlap.
        // For a ray from 0 to 100 in two cycles the pieces run 0 to 62.5 and 37.5 to 100.
        const QPointF from = j > 0 ? p0 - (p1 - p0) * 0.25 : p0;
        const QPointF to = j < cycles - 1 ? p0 + (p1 - p0) * 1.25 : p1;
        // Three cycles: 3/4, 2/4 and 1/4 of the ray's alpha, the first segment brightest.
        drawPiece(painter, from, to, withAlpha(stops, int((cycles - j) * e / (cycles + 1))), width);
    }
}

double fraction(int v)
{
    return v / 32767.0;
}

// The cover of the arc: black over the conical span about the left.
void coverArc(QPainter* painter, const QPointF& centre, double radius, double arc, double padding)
{
    if (arc == 0 || !std::isfinite(arc) || !(lightLength(radius) > 0))
        return;
    QConicalGradient cover(centre, 0);
    // The span is measured in turns and centred on 0.5, the left. An arc of 0.5 gives b = 0.25 and
    // covers 0.25 to 0.75, the left half.
    const double b = arc / 2, c1 = 0.5 + b;
    if (padding != 0 && std::isfinite(padding)) {
        // The fades lie inside the span. With arc 0.5 and padding 0.25, o is 0.0625: black rises
        // from 0.25 to 0.3125 and falls from 0.6875 to 0.75. The 51 stops follow the curve, since
        // a gradient is straight between stops.
        const double o = b * padding;
        const QEasingCurve in(QEasingCurve::InQuad), out(QEasingCurve::OutQuad);
        for (int j = 0; j <= 50; ++j)
            setLightStop(&cover, j * o / 50 + (0.5 - b), QColor(0, 0, 0, int(in.valueForProgress(j / 50.0) * 255)));
        for (int j = 0; j <= 50; ++j)
            setLightStop(&cover, c1 - o + j * o / 50, QColor(0, 0, 0, int((1 - out.valueForProgress(j / 50.0)) * 255)));
    } else {
        // Without padding the edges are steps, made of two stops 0.0001 of a turn apart.
        setLightStop(&cover, 0.5 - b - 0.0001, QColor(0, 0, 0, 0));
        setLightStop(&cover, 0.5 - b, QColor(0, 0, 0, 255));
        setLightStop(&cover, c1, QColor(0, 0, 0, 255));
        setLightStop(&cover, c1 + 0.0001, QColor(0, 0, 0, 0));
    }
    // The glow was painted in a mode that adds light, where black would darken nothing.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(Qt::NoPen);
    painter->setBrush(cover);
    painter->drawEllipse(centre, radius, radius);
}

// The conical gradient of a ray mask: its stops are tens of thousands for a complex mask, and
// building them is the mask's longest step. A canvas painted in row strips asks for the same
// mask in every strip, so the last one built is kept with the generator's state after it, and
// with the alphas of Qt's colour table for those stops.
struct RayMaskKey {
    // The generator's state after reseeding, from which the mask's draws start.
    quint32 state = 0;
    // Both come through real() and are finite; a NaN would never equal itself and so never match
    // the kept mask.
    double complexity = 0, detail = 0;
    QSize base;
    bool operator==(const RayMaskKey& o) const
    {
        return state == o.state && complexity == o.complexity && detail == o.detail && base == o.base;
    }
};

struct RayMask {
    QGradientStops stops;
    // One alpha per entry of the gradient table; this is what the mask's pixels are looked up in.
    QVector<uchar> alphas;
};

RayMask rayMaskGradient(const QVariantMap& attributes, const QSize& base, LightRandom& random)
{
    static std::mutex lock;
    static RayMaskKey lastKey;
    static RayMask last;
    static quint32 lastAfter = 0;
    static bool built = false;
    // Has to come before the key is taken, as the key holds the state the draws begin from.
    reseed(attributes, random);
    const RayMaskKey key{random.state(), real(attributes, "complexity", 0.5), real(attributes, "detail", 0.5), base};
    // Held while building as well, so a second thread after the same mask waits and then finds it
    // ready.
    std::lock_guard<std::mutex> hold(lock);
    if (built && key == lastKey) {
        // Leaves the generator where a build would have left it, so later draws are the same
        // whether or not the mask was kept.
        random.seed(lastAfter);
        return last;
    }
    const QVector<double> angles = lightRayMaskAngles(key.complexity, random);
    QEasingCurve easing(QEasingCurve::BezierSpline);
    easing.addCubicBezierSegment(QPointF(0, 0), QPointF(0.4, 1), QPointF(1, 1));
    // With a seed given, the wedge depths start again from it and do not depend on how many draws
    // the angles took.
    reseed(attributes, random);
    QConicalGradient mask(QPointF(0, 0), 0);
    const double detail = key.detail * 0.3;
    // Angle to a position on the gradient. One wrap is enough, as x passes 0 or 360 by at most
    // 47.5 degrees: 370 becomes about 0.028 and -10 about 0.972.
    const auto position = [](double x) {
        double p = x / 360;
        if (p > 1)
            p -= 1;
        if (p < 0)
            p += 1;
        return p;
    };
    // The easing at the 20 steps a wedge side takes.
    double eased[20];
    // Steps are 2.5 degrees apart, so the curve reaches its end at step 9, 22.5 degrees from the
    // ray.
    for (int k = 0; k < 20; ++k)
        eased[k] = easing.valueForProgress(k / 9.0);
    for (int j = 0; j < angles.size(); ++j) {
        // The list is a circle: the first angle has the last one as its neighbour.
        const double before = angles.at(j == 0 ? angles.size() - 1 : j - 1), at = angles.at(j);
        // r0 and r1 are the darkness at the two rays, r2 that in the middle of the wedge, at least
        // 0.07 above their mean for a detail of 0 or more. The three draws must keep this order.
        const double r0 = random.next() * detail / 32767, r1 = random.next() * detail / 32767;
        const double r2 = random.next() * detail / 32767 + (r0 + r1) / 2 + 0.07;
        double gap = at - before;
        // Between 350 and 10 the difference is -340, which becomes 20; each side then gets 10
        // degrees.
        if (gap < 0)
            gap += 360;
        gap /= 2;
        for (int k = 0; k < 20; ++k) {
            const double x = before + 2.5 * k;
            // This side stops short of the middle and the other includes it, so the middle is set
            // once. For rays at 0 and 20: 0 to 7.5 here, then 20 down to 10.
            if (!(x < before + gap))
                break;
            // The detail attribute has no upper or lower bound, so the alpha is held within 0 to
            // 255 before it becomes a colour.
            const double alpha = std::min(255.0, std::trunc((eased[k] * (r2 - r0) + r0) * 255));
            setLightStop(&mask, position(x), QColor(0, 0, 0, int(std::max(0.0, alpha))));
        }
        for (int k = 0; k < 20; ++k) {
            const double x = at - 2.5 * k;
            if (!(x >= at - gap))
                break;
            const double alpha = std::min(255.0, std::trunc((eased[k] * (r2 - r1) + r1) * 255));
            setLightStop(&mask, position(x), QColor(0, 0, 0, int(std::max(0.0, alpha))));
        }
    }
    // Key, mask and end state are replaced together under the lock; a hit relies on all three
    // belonging to one build.
    lastKey = key;
    last.stops = mask.stops();
    last.alphas = lightGradientAlphas(last.stops);
    lastAfter = random.state();
    built = true;
    return last;
}

// The ray mask over the glow: dark wedges between the rays, clear at the centre. Black laid
// over opaque black changes nothing, so the mask is made only within reach of the centre, where
// the glow under it lies.
void drawRayMask(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                 LightRandom& random, double reach)
{
    const double radius = std::min(base.width(), base.height()) / 2.0;
    if (!(radius > 0))
        return;
    // Fetched before the clip is looked at, so the generator moves on equally for a strip that
    // shows none of the mask.
    const RayMask mask = rayMaskGradient(attributes, base, random);
    const QPointF middle(base.width() / 2.0, base.height() / 2.0);
    // Only the rows of the mask that reach the painter's clip are made.
    const int r = int(std::ceil(std::min(reach, radius))) + 4;
    const QRect near(int(std::floor(middle.x())) - r, int(std::floor(middle.y())) - r, 2 * r + 2, 2 * r + 2);
    const QRect rows = lightClippedRows(painter, centre - middle, base) & near;
    if (rows.isEmpty())
        return;
    QImage layer(rows.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    // Fill first, then shape: the second step scales the alphas that the first one writes.
    fillLightRayMask(&layer, rows.topLeft(), middle, radius, mask.alphas);
    shapeLightRayMask(&layer, rows.topLeft(), middle, radius);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Shifted so that the mask's middle falls on the light's centre.
    painter->drawImage(centre - middle + QPointF(rows.topLeft()), layer);
}

void fillCore(QPainter* painter, const QPointF& centre, double radius, const QColor& color, QEasingCurve::Type type,
              double peak)
{
    if (!(lightLength(radius) > 0))
        return;
    const QEasingCurve easing(type);
    QRadialGradient gradient(centre, radius);
    // Alpha falls from peak at the centre to 0 at the rim, in 51 stops that follow the easing.
    for (int e = 0; e <= 50; ++e)
        gradient.setColorAt(e / 50.0, withLightAlpha(color, int((1 - easing.valueForProgress(e / 50.0)) * peak)));
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, radius, radius);
}

} // namespace

QVector<uchar> lightGradientAlphas(const QGradientStops& stops)
{
    // Pixel x of a linear fill from 0.5 to 1023.5 takes entry x of the table.
    QImage strip(LightGradientTableSize, 1, QImage::Format_ARGB32_Premultiplied);
    strip.fill(0);
    {
        QLinearGradient gradient(QPointF(0.5, 0), QPointF(LightGradientTableSize - 0.5, 0));
        gradient.setStops(stops);
        // The painter lives in this inner block so that it has finished before the pixels are
        // read.
        QPainter p(&strip);
        // Source writes the gradient's alpha as it is, with no blending.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(strip.rect(), gradient);
    }
    QVector<uchar> alphas(LightGradientTableSize);
    const QRgb* line = reinterpret_cast<const QRgb*>(strip.constScanLine(0));
    for (int i = 0; i < LightGradientTableSize; ++i)
        alphas[i] = uchar(qAlpha(line[i]));
    return alphas;
}

namespace {

// The table entry a conical brush at angle 0 takes for a pixel centre at (rx, ry) from its
// centre, as Qt works it out: repeating, from the angle's turn.
inline int conicalEntry(double rx, double ry)
{
    const double inv2pi = 0.5 / M_PI;
    // Half is added to round. Straight down (0, 1) is 0.75 turn, 767.75, entry 767; straight up is
    // 1.25 turns, 1279.25, which wraps to entry 255.
    const int at = int((1 - std::atan2(ry, rx) * inv2pi) * (LightGradientTableSize - 1) + 0.5) % LightGradientTableSize;
    return at < 0 ? at + LightGradientTableSize : at;
}

inline uint coveredAlpha(uint a, uint c)
{
    if (c == 255)
        return a;
    // The blend's multiply by coverage, rounded as it rounds.
    const uint t = a * c;
    // Divides by 255 without a division: a = 200 and c = 128 give t = 25600, then 25828 >> 8 =
    // 100.
    return (t + (t >> 8) + 0x80) >> 8;
}

void rayMaskRowPlain(QRgb* row, int width, double rx0, double ry, const uchar* alphas)
{
    for (int x = 0; x < width; ++x) {
        // On entry the alpha is the disc's coverage, on return the mask's own alpha over black.
        // Pixels outside the disc are skipped and stay clear.
        const uint c = qAlpha(row[x]);
        if (c != 0)
            row[x] = coveredAlpha(alphas[conicalEntry(rx0 + x, ry)], c) << 24;
    }
}

bool hasAvx2Fma()
{
    // The vector routine is compiled for these instructions whatever the build's target, so it
    // must not be entered on a processor without them. The answer is worked out once.
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// Four angles at a time from an arctangent series good to 1e-12 radians; a pixel whose entry
// lies within 1e-7 of a step between entries (or at the centre) takes the exact road, so every
// entry is the one the exact angle gives.
__attribute__((target("avx2,fma"))) void rayMaskRowAvx2(QRgb* row, int width, double rx0, double ry,
                                                       const uchar* alphas)
{
    // Only the sign bit is set: and-not with it gives the absolute value, xor flips the sign.
    const __m256d signMask = _mm256_set1_pd(-0.0);
    const __m256d vy = _mm256_set1_pd(ry);
    const __m256d ay = _mm256_andnot_pd(signMask, vy);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d tanPi8 = _mm256_set1_pd(0.41421356237309503);
    const __m256d quarter = _mm256_set1_pd(M_PI / 4), half = _mm256_set1_pd(M_PI / 2), pi = _mm256_set1_pd(M_PI);
    // The formula of conicalEntry multiplied out, so that one multiply-add turns an angle into a
    // table position.
    const __m256d scale = _mm256_set1_pd(-(LightGradientTableSize - 1) * (0.5 / M_PI));
    const __m256d offset = _mm256_set1_pd((LightGradientTableSize - 1) + 0.5);
    const __m256d margin = _mm256_set1_pd(1e-7);
    const bool below = ry < 0;
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i cover = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), 24);
        // Four pixels outside the disc need no angle.
        if (_mm_testz_si128(cover, cover))
            continue;
        // The set call lists its highest lane first, so lane i belongs to pixel x + i.
        const __m256d vx = _mm256_add_pd(_mm256_set1_pd(rx0 + x), _mm256_set_pd(3, 2, 1, 0));
        const __m256d ax = _mm256_andnot_pd(signMask, vx);
        const __m256d big = _mm256_max_pd(ax, ay), small = _mm256_min_pd(ax, ay);
        // Folded into the first eighth of a turn, t lies in 0 to 1. At the exact centre it is 0/0,
        // a NaN, which the test on big below catches.
        const __m256d t = _mm256_div_pd(small, big);
        // Past tan(pi/8) the series runs on (t - 1)/(t + 1) about pi/4.
        const __m256d far = _mm256_cmp_pd(t, tanPi8, _CMP_GT_OQ);
        const __m256d u = _mm256_blendv_pd(t, _mm256_div_pd(_mm256_sub_pd(t, one), _mm256_add_pd(t, one)), far);
        const __m256d u2 = _mm256_mul_pd(u, u);
        // atan u = u (1 - u^2/3 + u^4/5 - ...), |u| <= tan(pi/8): the terms to u^29.
        __m256d p = _mm256_set1_pd(1.0 / 29);
        // Horner's scheme from the highest power down, with alternating signs: -1/27, +1/25, and
        // so on to -1/3.
        for (int k = 27; k >= 3; k -= 2)
            p = _mm256_fmadd_pd(p, u2, _mm256_set1_pd(((k - 1) / 2 % 2 ? -1.0 : 1.0) / k));
        p = _mm256_fmadd_pd(p, u2, one);
        __m256d angle = _mm256_add_pd(_mm256_mul_pd(p, u), _mm256_and_pd(far, quarter));
        // The folding is undone in this order: swapped axes, then left half, then upper half. For
        // (-1, -2), 0.4636 becomes 1.1072, then 2.0344, then -2.0344.
        angle = _mm256_blendv_pd(angle, _mm256_sub_pd(half, angle), _mm256_cmp_pd(ay, ax, _CMP_GT_OQ));
        angle = _mm256_blendv_pd(angle, _mm256_sub_pd(pi, angle), _mm256_cmp_pd(vx, _mm256_setzero_pd(), _CMP_LT_OQ));
        if (below)
            angle = _mm256_xor_pd(angle, signMask);
        const __m256d at = _mm256_fmadd_pd(angle, scale, offset);
        const __m256d step = _mm256_round_pd(at, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        // The entry changes where the position crosses a whole number, so nearness to one is what
        // makes it doubtful. The series error, scaled by about 163, stays far below the margin.
        const __m256d doubtful = _mm256_or_pd(
            _mm256_cmp_pd(_mm256_andnot_pd(signMask, _mm256_sub_pd(at, step)), margin, _CMP_LT_OQ),
            _mm256_cmp_pd(big, _mm256_setzero_pd(), _CMP_EQ_OQ));
        const int doubt = _mm256_movemask_pd(doubtful);
        alignas(16) int entry[4];
        // The mask does the work of a modulo and is right only while the table size is a power of
        // two.
        _mm_store_si128(reinterpret_cast<__m128i*>(entry),
                        _mm_and_si128(_mm256_cvttpd_epi32(_mm256_floor_pd(at)), _mm_set1_epi32(LightGradientTableSize - 1)));
        for (int i = 0; i < 4; ++i) {
            const uint c = qAlpha(row[x + i]);
            if (c == 0)
                continue;
            const int e = doubt & (1 << i) ? conicalEntry(rx0 + x + i, ry) : entry[i];
            row[x + i] = coveredAlpha(alphas[e], c) << 24;
        }
    }
    // The last pixels, three at most, take the plain routine, which starts at their own offset.
    rayMaskRowPlain(row + x, width - x, rx0 + x, ry, alphas);
}

} // namespace

void fillLightRayMask(QImage* layer, const QPoint& origin, const QPointF& middle, double radius,
                      const QVector<uchar>& alphas, bool vector)
{
    layer->fill(0);
    // With a table of another size the lookups could leave it; the layer then stays clear.
    if (alphas.size() != LightGradientTableSize || !(radius > 0))
        return;
    // Qt's own rim: a solid disc leaves each pixel's coverage in its alpha.
    {
        QPainter p(layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0));
        p.translate(-origin.x(), -origin.y());
        p.drawEllipse(middle, radius, radius);
    }
    // With vector false the plain routine runs on any processor; both pick the same entries.
    const bool wide = vector && hasAvx2Fma();
    // Distances are taken from pixel centres, hence the half.
    const double rx0 = origin.x() + 0.5 - middle.x();
    for (int y = 0; y < layer->height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer->scanLine(y));
        const double ry = y + origin.y() + 0.5 - middle.y();
        if (wide)
            rayMaskRowAvx2(row, layer->width(), rx0, ry, alphas.constData());
        else
            rayMaskRowPlain(row, layer->width(), rx0, ry, alphas.constData());
    }
}

bool cutLightConicalDisc(QPainter* painter, const QPointF& centre, double radius, const QGradientStops& stops,
                         const QRect& area)
{
    // True for whole and half coordinates: 10 and 10.5 pass, 10.25 does not.
    const auto half = [](double v) { return std::isfinite(v) && v * 2 == std::floor(v * 2) && std::abs(v) < 1e7; };
    // The layer is made in device pixels, so a transformed painter is turned down. False means
    // that nothing was painted.
    if (!painter->transform().isIdentity() || !half(centre.x()) || !half(centre.y()) || !(radius > 0) ||
        !std::isfinite(radius) || !painter->device())
        return false;
    const QSize device(painter->device()->width(), painter->device()->height());
    const QRect part = lightClippedRows(painter, QPointF(0, 0), device) & area;
    // Nothing of the disc can show, which counts as done.
    if (part.isEmpty())
        return true;
    QImage layer(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return false;
    fillLightRayMask(&layer, part.topLeft(), centre, radius, lightGradientAlphas(stops));
    // Out by the layer's alpha is out by the brush's alpha times the rim's coverage, rounded
    // the same way.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter->drawImage(part.topLeft(), layer);
    painter->restore();
    return true;
}

double lightOutQuint(double t)
{
    // QEasingCurve::OutQuint's own steps, without a call through the curve per pixel.
    t = std::max(0.0, std::min(t, 1.0)) - 1;
    // At t = 0.5 the shifted value is -0.5 and the result 1 - 0.03125 = 0.96875.
    return t * t * t * t * t + 1;
}

void shapeLightRayMask(QImage* layer, const QPoint& origin, const QPointF& middle, double radius)
{
    // Clear at the centre, full strength from half the radius. The easing is 1 from 0.52 of the
    // radius out, where a pixel keeps its alpha: the curve is worked out only within that (and
    // two pixels more).
    const int width = layer->width();
    const double full = 0.52 * radius + 2;
    for (int y = 0; y < layer->height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer->scanLine(y));
        const double dy = y + origin.y() + 0.5 - middle.y();
        const double reach = full * full - dy * dy;
        // The half width of this row within the circle of radius full. For a row beyond it, -4
        // puts the right end left of the left end, and the max below makes the span empty.
        const double hx = reach > 0 ? std::sqrt(reach) : -4;
        const double at = middle.x() - origin.x() - 0.5;
        const int x0 = int(std::clamp(std::floor(at - hx) - 1, 0.0, double(width)));
        const int x1 = std::max(x0, int(std::clamp(std::ceil(at + hx) + 2, 0.0, double(width))));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0)
                continue;
            // Past the curve's reach the alpha stays as it is, with no square root per pixel.
            if (x < x0 || x >= x1) {
                row[x] = qRgba(0, 0, 0, alpha);
                continue;
            }
            const double d = std::hypot(x + origin.x() + 0.5 - middle.x(), dy) / radius;
            // (d - 0.02) * 2 reaches 1 at d = 0.52. At d = 0.27 the factor is 0.96875, so an alpha
            // of 100 becomes 96.
            const int shaped = d <= 0.02 ? 0 : int(lightOutQuint((d - 0.02) * 2) * alpha);
            row[x] = qRgba(0, 0, 0, std::clamp(shaped, 0, 255));
        }
    }
}

QVector<double> lightRayMaskAngles(double complexity, LightRandom& random)
{
    const double c = std::isfinite(complexity) ? std::clamp(complexity, 0.0, 1.0) : 0.5;
    // From 1 to 61 groups of eight angles: complexity 0.5 gives 31 groups, 248 angles.
    const int n = int(c * 60 + 1);
    QVector<double> angles;
    angles.reserve(8 * n);
    // 45 degrees give or take 22.5, for generator values from 0 to 32767.
    const auto draw = [&random]() { return 45 + (fraction(random.next()) - 0.5) * 45; };
    for (int i = 0; i < n; ++i) {
        // Drawn in separate statements, as their order fixes which draw becomes which angle.
        const double s1 = draw();
        const double s2 = draw();
        const double b = draw();
        // Four pairs a quarter turn apart, with opposite pairs equally wide. The largest sum is
        // 405, so taking off 360 once is enough.
        for (double a : {b, b + s1, b + 90, b + 90 + s2, b + 180, b + 180 + s1, b + 270, b + 270 + s2})
            angles.append(a > 360 ? a - 360 : a);
    }
    // The mask builder treats neighbours in the list as neighbours on the circle.
    std::sort(angles.begin(), angles.end());
    return angles;
}

void paintChromafan(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                    LightRandom& random)
{
    reseed(attributes, random);
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    const double arc = real(attributes, "arc", 0);
    // The fan's width in degrees. An arc other than 0 replaces the spread: arc 0.25 and spread 0.5
    // both give 90.
    const double g = arc != 0 ? arc * 360 : real(attributes, "spread", 0.5) * 180;
    const double density = std::clamp(real(attributes, "density", 0), -1.0, 100.0);
    // Density 0 gives 56 rays and 1 gives 504, up to the cap. With no rays the loop is skipped,
    // and with it the divisions by n.
    const int n = std::clamp(int((density * 16 + 2) * 28), 0, MaxChromaRays);
    const int cycles = std::clamp(lightAttrInt(QStringLiteral("cycles"), attributes, 1), 1, MaxChromaCycles);
    const QGradientStops stops = chromaticStops(real(attributes, "chroma", 0.5));
    const double a = std::min(base.width(), base.height()) / 2.0;
    const double k = (real(attributes, "offset", 0.75) - 0.25) * 0.5 * a;
    const double noise = real(attributes, "noise", 0.5);
    const bool taper = flag(attributes, "taper");
    const double width = imageScale(attributes);
    for (int i = 0; i < n; ++i) {
        // Even steps from -g/2, pushed on by up to 3 * noise steps. For g = 90, n = 56 and noise
        // 0.5 a step is about 1.6 degrees and the push at most 2.4.
        const double phi = random.next() * (g / n * 3 * noise) / 32767 + (i * g / n - g / 2);
        double e = 255;
        // Strength climbs from 0 at the fan's edge to 255 in the middle and back: ray 14 of 56
        // gets 127.
        if (taper)
            e = i <= n / 2 ? int(i * 255 / (n / 2.0)) : int((n - i) * 255 / (n / 2.0));
        drawFanRay(painter, centre + rotated(phi, QPointF(0, -k)), centre + rotated(phi, QPointF(0, -k - a / 2)), cycles,
                   stops, e, width);
        // Without an arc the ray is mirrored through the centre at the same angle, with no further
        // draw.
        if (arc == 0)
            drawFanRay(painter, centre + rotated(phi, QPointF(0, k)), centre + rotated(phi, QPointF(0, k + a / 2)),
                       cycles, stops, e, width);
    }
}

void paintChromahoop(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                     LightRandom& random)
{
    int n = 60;
    // Density 0.1 gives 60 + 84 = 144 strokes. The inner clamp keeps the cast to int in range.
    if (attributes.contains(QStringLiteral("density")))
        n = std::clamp(60 - int(std::trunc(std::clamp(-840 * real(attributes, "density", 0), -1e6, 1e6))), 0,
                       MaxChromaRays);
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    const QGradientStops stops = chromaticStops(real(attributes, "chroma", 0.5));
    const double u = (1 - real(attributes, "arc", 0)) * 360;
    const double w = base.width();
    double softness = real(attributes, "softness", 1.01);
    // At exactly 1 both ends of every stroke would coincide and the gradient would have no length.
    if (softness == 1)
        softness = 1.01;
    const double apogee = real(attributes, "apogee", 0);
    const double noise = real(attributes, "noise", 0.5);
    const double d1 = (1 - apogee) * (w / 5) * (1 - softness);
    double s = apogee * 0.75 * w / 5;
    if (softness > 1)
        s += (apogee + softness - 1) * 0.5 * w / 5;
    const double width = imageScale(attributes);
    for (int i = 0; i < n; ++i) {
        double theta = random.next() * (u / n * 3 * noise) / 32767 + i * u / n;
        // The second half jumps over the opening. With arc 0.25, u is 270: before scatter, the
        // strokes cover 0 to 135 and 225 to 360, leaving a gap about 180, the top.
        if (i >= n / 2)
            theta += (180 - u / 2) * 2;
        // Stretches the hoop to one side: apogee 0.5 gives 1.5 at the bottom and 0.5 at the top.
        const double a = std::cos(theta * M_PI / 180) * apogee + 1;
        const QPointF p = centre + rotated(theta, QPointF(0, a * w / 5)) - QPointF(0, s);
        const QPointF q = centre + rotated(theta, QPointF(0, a * softness * w / 5)) - QPointF(0, s + d1);
        double h = 255;
        // Strokes fade towards the top: full at 90 degrees, 127 at 120, nothing from 150 to 210,
        // then back to full at 270.
        if (theta > 90 && theta <= 180)
            h = theta < 150 ? (150 - theta) * 255 / 60 : 0;
        else if (theta > 180 && theta < 270)
            h = theta > 210 ? (theta - 210) * 255 / 60 : 0;
        h = std::trunc(h);
        // A second fade by stroke number, from 1 at the first down to 0 at the middle one and up
        // again.
        const double f = i < n / 2 ? 1 - i / (n / 2.0) : (i - n / 2.0) / (n / 2.0);
        QLinearGradient gradient(p, q);
        gradient.setStops(withAlpha(stops, int(f * h)));
        painter->setPen(gradientStroke(gradient, width));
        // The line runs on past the gradient's end, where the last stop's colour continues.
        painter->drawLine(p, p + (q - p) * 1.4);
    }
}

void paintShimmer(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                  LightRandom& random)
{
    const double r = std::min(base.width(), base.height()) / 2.0;
    const QColor color = lightAttrColor(QStringLiteral("color"), attributes, Qt::white);
    painter->setCompositionMode(QPainter::CompositionMode_Screen);
    // Glow and core come before the mask and the arc, whose black has to lie over them.
    drawSoftDisc(painter, centre, r, color, real(attributes, "curve", 0.5));
    fillCore(painter, centre, r / 2, color, QEasingCurve::OutQuint, 164);
    drawRayMask(painter, attributes, base, centre, random, r);
    coverArc(painter, centre, r, real(attributes, "arc", 0), real(attributes, "padding", 0.25));
}

void paintSunray(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre,
                 LightRandom& random)
{
    const double r = std::min(base.width(), base.height()) / 2.0;
    const QColor color = lightAttrColor(QStringLiteral("color"), attributes, Qt::white);
    fillCore(painter, centre, r / 2, color, QEasingCurve::OutQuad, 128);
    // The core is the sole light here and ends at r / 2, so the mask need reach no further; the
    // arc still covers the full radius.
    drawRayMask(painter, attributes, base, centre, random, r / 2);
    coverArc(painter, centre, r, real(attributes, "arc", 0), real(attributes, "padding", 0.25));
}
