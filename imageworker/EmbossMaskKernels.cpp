/*
 * Colours the pixels of shapes by how far and in which direction the nearest outline lies, then
 * patches those left without a direction. The first pass breaks paths into lines and cubics,
 * measures them against the pixel centre and turns distance and direction into a premultiplied
 * colour through a tone curve. Where the fallback search ends on a curve's end, it clears the
 * pixel and marks it in the mask. The second pass fills marked pixels from their neighbours, so it
 * needs the first pass finished on the rows around its band.
 */
#include "imageworker/EmbossMaskKernels.h"

#include "common/pickers/Lut.h"
#include "imageworker/ImagePointer.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct CubicSegment {
    QPointF p0, c1, c2, p1;
    QPointF pointAt(double t) const
    {
        const double u = 1 - t;
        return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p1 * (t * t * t);
    }
};

inline double squared(const QPointF& a, const QPointF& b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

// Distance along a cubic can dip more than once, so eleven even samples choose the dip first and a
// shrinking step then walks down it.
double nearestCubicParameter(const QPointF& p, const CubicSegment& s)
{
    double t = 0, h = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= 10; ++i) {
        const double ti = i / 10.0;
        const double d = squared(s.pointAt(ti), p);
        if (d < h) {
            h = d;
            t = ti;
        }
    }
    double w = 0.02;
    // An improving step is repeated at the same size; only when neither side is nearer is it
    // halved, from 0.01 down to about 0.00008. The strict comparison stops the walk at 0 and 1,
    // where the clamped step gains nothing.
    while (w > 0.0001) {
        const double e = w / 2;
        const double down = std::max(0.0, t - e);
        const double dd = squared(s.pointAt(down), p);
        if (dd < h) {
            t = down, h = dd;
            continue;
        }
        const double up = std::min(1.0, t + e);
        const double du = squared(s.pointAt(up), p);
        if (du < h) {
            t = up, h = du;
            continue;
        }
        w = e;
    }
    return t;
}

// One line or cubic of a path with its nearest point to P.
struct SegmentHit {
    double distance = 0; // squared
    QPointF vector;      // nearest - P
    QPointF nearest;
    // For a curve this is the direction of its chord; nearestPointOriented replaces it by the
    // tangent.
    double angle = 0;
    double t = 0;
    bool atEnd = false;
    bool curve = false;
    int subpath = 0;
    CubicSegment cubic;
};

// Every segment of the path against P, in element order.
std::vector<SegmentHit> segmentHits(const QPointF& p, const QPainterPath& path)
{
    std::vector<SegmentHit> hits;
    QPointF current;
    int subpath = -1;
    bool moving = false;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (!moving)
                ++subpath;
            moving = true;
            current = e;
            continue;
        }
        moving = false;
        SegmentHit h;
        h.subpath = std::max(0, subpath);
        if (e.isLineTo()) {
            const QPointF a = current, b = e;
            const QPointF ab = b - a;
            const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
            // t is the projection scaled by the squared length. A line of no length gives t = 0
            // and takes the first branch, so it never reaches the division. From (0, 0) to (10, 0)
            // with P at (3, 4), t is 30 of 100 and the nearest point (3, 0).
            const double t = QPointF::dotProduct(p - a, ab);
            if (t <= 0) {
                h.nearest = a;
                h.atEnd = true;
            } else if (t >= len2) {
                h.nearest = b;
                h.atEnd = true;
            } else {
                h.nearest = a + ab * (t / len2);
            }
            h.angle = std::atan2(ab.y(), ab.x());
            current = b;
        } else if (e.isCurveTo() && i + 2 < n) {
            h.curve = true;
            // Qt stores a cubic as three elements, so the end point lies two further on and the
            // index must skip both.
            h.cubic = {current, e, path.elementAt(i + 1), path.elementAt(i + 2)};
            h.t = nearestCubicParameter(p, h.cubic);
            h.nearest = h.cubic.pointAt(h.t);
            h.atEnd = h.t < 0.001 || h.t > 0.999;
            const QPointF chord = h.cubic.p1 - h.cubic.p0;
            h.angle = std::atan2(chord.y(), chord.x());
            current = h.cubic.p1;
            i += 2;
        } else {
            current = e;
            continue;
        }
        h.vector = h.nearest - p;
        h.distance = squared(h.nearest, p);
        hits.push_back(h);
    }
    return hits;
}

struct Candidate {
    double distance; // squared
    double angle;
};

// Fails with the outputs untouched when the path has no segments or P lies almost on a curve; the
// caller then tries the oriented search. On success distance is squared and direction points from
// P to the outline.
bool nearestPointInside(const QPointF& p, const QPainterPath& path, double* distance, double* direction,
                        std::vector<Candidate>* candidates)
{
    const std::vector<SegmentHit> hits = segmentHits(p, path);
    if (hits.empty())
        return false;
    size_t best = 0;
    for (size_t i = 1; i < hits.size(); ++i)
        if (hits[i].distance < hits[best].distance)
            best = i;
    const SegmentHit& b = hits[best];
    // 0.36 is 0.6 pixels squared; a vector this short gives no steady angle on an approximated
    // curve point.
    if (b.curve && b.distance < 0.36)
        return false;
    const double k = std::atan2(b.vector.y(), b.vector.x());
    const double bestLength = std::sqrt(b.distance);
    const int n = int(hits.size());
    for (int i = 0; i < n; ++i) {
        const SegmentHit& h = hits[size_t(i)];
        if (!(std::abs(std::sqrt(h.distance) - bestLength) < 1) || h.vector == b.vector)
            continue;
        // Segments two or more apart in the ring of n qualify at once; with n = 4 and best 0,
        // index 3 is a neighbour because n - u is 1. A neighbour needs its nearest point away from
        // its ends and an angle difference above -60 degrees.
        const int u = std::abs(i - int(best));
        if (u == 0 || !((u > 1 && n - u > 1) || (b.angle - h.angle > -kPi / 3 && !h.atEnd)))
            continue;
        const double a = std::atan2(h.vector.y(), h.vector.x());
        if (std::abs(a - k) >= kPi / 4)
            candidates->push_back({h.distance, a});
    }
    *distance = b.distance;
    *direction = k;
    return true;
}

// False when the nearest point is the end of a curve.
bool nearestPointOriented(const QPointF& p, const QPainterPath& path, const QList<bool>& orients, double* distance,
                          double* normal, bool* found)
{
    const std::vector<SegmentHit> hits = segmentHits(p, path);
    *found = !hits.empty();
    if (hits.empty())
        return true;
    size_t best = 0;
    for (size_t i = 1; i < hits.size(); ++i)
        if (hits[i].distance < hits[best].distance)
            best = i;
    // The distance is written even when the result is false, because the caller must know whether
    // the failed path is the nearest one.
    const SegmentHit& b = hits[best];
    *distance = b.distance;
    if (b.curve && (b.t < 0.001 || b.t > 0.999))
        return false;
    double angle = b.angle;
    if (b.curve) {
        const QPointF tangent =
                b.cubic.pointAt(std::min(1.0, b.t + 0.001)) - b.cubic.pointAt(std::max(0.0, b.t - 0.001));
        angle = std::atan2(tangent.y(), tangent.x());
    }
    // The normal is the outline's direction turned by a quarter. A subpath without an entry counts
    // as false, so a short or empty list is accepted.
    const bool flag = b.subpath < orients.size() && orients.at(b.subpath);
    *normal = angle + (flag ? -kPi / 2 : kPi / 2);
    return true;
}

struct EmbossStyle {
    double length;
    double light; // radians
    QRgb highlight, shadow;
    const uchar* curve;
};

struct Colour {
    double a, r, g, b;
};

// theta is the outline's direction minus the light's, and distance is in pixels, not squared. The
// colour is premultiplied, with no channel above alpha.
Colour embossColor(const EmbossStyle& s, double theta, double distance)
{
    double g = std::fmod(theta * 57.29577951308232, 360.0);
    if (g < 0)
        g += 360;
    // w is the shadow's share: 1 up to 55 degrees either side of 0, falling evenly to 0 at 125, so
    // 90 degrees gives 35 / 70 = 0.5.
    double w;
    if ((g >= 0 && g <= 55) || (g > 305 && g < 360))
        w = 1;
    else if (g > 55 && g <= 125)
        w = (125 - g) / 70;
    else if (g > 235 && g <= 305)
        w = (g - 235) / 70;
    else
        w = 0;
    // The level is 255 on the outline and 0 at length pixels; with length 20, a distance of 5
    // gives 191. An infinite distance gives 0, and the clamp before qRound keeps large values
    // within int.
    const double level = s.length != 0 ? (s.length - distance) / s.length * 255 : 0;
    const int e = std::clamp(std::isfinite(level) ? qRound(std::clamp(level, -1.0e6, 1.0e6)) : 0, 0, 255);
    const double d = s.curve[e] / 255.0;
    const double sa = qAlpha(s.shadow) / 255.0, ha = qAlpha(s.highlight) / 255.0;
    const int alpha = std::clamp(qRound((sa * w + ha * (1 - w)) * d * 255), 0, 255);
    const auto channel = [&](int sc, int hc) {
        return std::clamp(qRound((sa * sc * w + ha * hc * (1 - w)) * d), 0, alpha);
    };
    return {double(alpha), double(channel(qRed(s.shadow), qRed(s.highlight))),
            double(channel(qGreen(s.shadow), qGreen(s.highlight))), double(channel(qBlue(s.shadow), qBlue(s.highlight)))};
}

} // namespace

// Marks are only set, never cleared, so the mask has to be zero beforehand. src is selector and
// target at once: its zero pixels are skipped and the others overwritten.
void imageKernelEmbossMask(const QVariantMap& band)
{
    auto* src = variantPointer<QImage>(band.value(QStringLiteral("src")));
    auto* mask = variantPointer<QImage>(band.value(QStringLiteral("mask")));
    const auto* paths = variantPointer<const QList<QPainterPath>>(band.value(QStringLiteral("paths")));
    const auto* bounds = variantPointer<const QList<QRectF>>(band.value(QStringLiteral("bounds")));
    const auto* orients = variantPointer<const QList<QList<bool>>>(band.value(QStringLiteral("orients")));
    const auto* curve = variantPointer<const Lut>(band.value(QStringLiteral("curve")));
    if (!src || !mask || !paths || !bounds || !orients || !curve || src->depth() != 32 || mask->depth() != 8)
        return;
    const EmbossStyle style{band.value(QStringLiteral("length")).toDouble(),
                            band.value(QStringLiteral("angle")).toDouble() * kPi / 180.0,
                            QRgb(band.value(QStringLiteral("highlightColor")).toUInt()),
                            QRgb(band.value(QStringLiteral("shadowColor")).toUInt()), curve->table(0)};
    const int width = std::min({band.value(QStringLiteral("width")).toInt(), src->width(), mask->width()});
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min({band.value(QStringLiteral("endN")).toInt(), src->height(), mask->height()});
    std::vector<Candidate> candidates;
    for (int y = start; y < end; ++y) {
        auto* row = reinterpret_cast<quint32*>(src->scanLine(y));
        uchar* marks = mask->scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0)
                continue;
            const QPointF p(x + 0.5, y + 0.5);
            candidates.clear();
            double distance = 0, k = 0;
            bool inside = false;
            // The first path containing the pixel decides alone; if its search fails, the loop
            // still stops and the oriented search takes over.
            for (const QPainterPath& path : *paths) {
                if (path.contains(p)) {
                    inside = nearestPointInside(p, path, &distance, &k, &candidates);
                    break;
                }
            }
            if (!inside) {
                candidates.clear();
                bool searched = false, invalid = false;
                double best = std::numeric_limits<double>::infinity(), normal = 0;
                for (int i = 0; i < paths->size() && i < bounds->size(); ++i) {
                    if (!bounds->at(i).contains(p))
                        continue;
                    double d = 0, a = 0;
                    bool found = false;
                    const bool valid = nearestPointOriented(p, paths->at(i), orients->value(i), &d, &a, &found);
                    if (!found)
                        continue;
                    searched = true;
                    // Only the nearest path decides about invalid; a failure on a farther one does
                    // not count.
                    if (d < best) {
                        best = d;
                        normal = a;
                        invalid = !valid;
                    }
                }
                if (searched && invalid) {
                    row[x] = 0;
                    marks[x] = 255;
                    continue;
                }
                // With no path searched, the infinite distance leads to entry 0 of the curve, and
                // the pixel is not marked.
                distance = searched ? best : std::numeric_limits<double>::infinity();
                k = searched ? normal : 0;
            }
            const double length = std::sqrt(distance);
            const Colour c = embossColor(style, k - style.light, length);
            double ch[4] = {c.a, c.r, c.g, c.b};
            for (const Candidate& cand : candidates) {
                const double dj = std::sqrt(cand.distance);
                // A rival at the same distance weighs 0.5 and one 0.4 pixels farther 0.3. Rivals
                // are less than one pixel farther than the best, so the weight stays above 0.
                const double w = (1 - std::abs(dj - length)) * 0.5;
                const Colour cj = embossColor(style, cand.angle - style.light, dj);
                const double other[4] = {cj.a, cj.r, cj.g, cj.b};
                for (int i = 0; i < 4; ++i)
                    ch[i] = (1 - w) * ch[i] + w * other[i];
            }
            const int alpha = std::clamp(qRound(ch[0]), 0, 255);
            const auto limited = [alpha](double v) { return std::clamp(qRound(v), 0, alpha); };
            row[x] = qRgba(limited(ch[1]), limited(ch[2]), limited(ch[3]), alpha);
        }
    }
}

void imageKernelEmbossMaskFill(const QVariantMap& band)
{
    const auto* mask = variantPointer<const QImage>(band.value(QStringLiteral("mask")));
    auto* dst = variantPointer<QImage>(band.value(QStringLiteral("dst")));
    if (!mask || !dst || mask->depth() != 8 || dst->depth() != 32)
        return;
    const int width = std::min({band.value(QStringLiteral("width")).toInt(), mask->width(), dst->width()});
    // This is the height of the whole picture, because neighbours are read one row beyond the
    // band.
    const int height = std::min({band.value(QStringLiteral("height")).toInt(), mask->height(), dst->height()});
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(height, band.value(QStringLiteral("endN")).toInt());
    for (int y = start; y < end; ++y) {
        const uchar* marks = mask->constScanLine(y);
        auto* out = reinterpret_cast<quint32*>(dst->scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (marks[x] == 0)
                continue;
            double sum[4] = {0, 0, 0, 0};
            int g = 0;
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
                const uchar* m = mask->constScanLine(ny);
                const auto* row = reinterpret_cast<const quint32*>(dst->constScanLine(ny));
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const quint32 v = row[nx];
                    // Marked neighbours are left out, the pixel itself among them, so a filled
                    // pixel never feeds another and the order of filling does not change the
                    // result.
                    if (v == 0 || qAlpha(v) == 0 || m[nx] != 0)
                        continue;
                    const int c[4] = {qAlpha(v), qRed(v), qGreen(v), qBlue(v)};
                    for (int i = 0; i < 4; ++i)
                        sum[i] += double(c[i]) * c[i];
                    ++g;
                }
            }
            // Neighbours of 100 and 200 give sqrt(50000 / 2), rounded to 158, where a plain mean
            // gives 150. With no usable neighbour the pixel keeps its value.
            if (g > 0) {
                int c[4];
                for (int i = 0; i < 4; ++i)
                    c[i] = std::clamp(qRound(std::sqrt(sum[i] / g)), 0, 255);
                out[x] = qRgba(c[1], c[2], c[3], c[0]);
            }
        }
    }
}
