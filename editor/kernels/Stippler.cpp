/*
 * Scatters dots by rejection sampling against a darkness map, then moves them to the weighted
 * centres of their Voronoi cells. The constructor prepares the working image, the darkness bytes
 * and the first positions. An iteration builds the diagram from the current positions, copies its
 * cells and writes positions and radii back. relaxOnce does this in one call; in the split form
 * buildCells comes first, relaxCell then runs per index and addDisplacement collects the
 * distances. exportDots reads the positions and radii and adds colours from the picture.
 */
#include "editor/kernels/Stippler.h"

#include "editor/kernels/VoronoiBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

IStippler::~IStippler() = default;

namespace {

// Site (3, 2) gives 200003 and comes before (0, 3) at 300000. Dots on the very same point share a
// key, and so one cell.
double siteKey(float x, float y)
{
    // Cells come out ordered by the site's row, then its column.
    return double(y) * 100000.0 + double(x);
}

bool zeroLength(float x1, float y1, float x2, float y2)
{
    return std::abs(x1 - x2) < FLT_EPSILON && std::abs(y1 - y2) < FLT_EPSILON;
}

// Bilinear weights around (x, y) on a w x h grid; a neighbour beyond the last column or row
// has no weight and is not read.
struct Bilinear {
    int x0 = 0, y0 = 0;
    float fx = 0, fy = 0;
    bool right = false, down = false;
};

// On a grid 4 wide, x = 2.25 gives column 2 with weight 0.25 for column 3; x = 3 gives column 3
// and no right neighbour. NaN fails the comparison with 0, so it lands on index 0 with weight 0.
Bilinear bilinearAt(float x, float y, int w, int h)
{
    Bilinear b;
    const float fx = std::floor(x), fy = std::floor(y);
    // Positions stay on the picture; a stray one is pulled to its edge.
    b.x0 = fx >= 0 ? (fx < float(w - 1) ? int(fx) : w - 1) : 0;
    b.y0 = fy >= 0 ? (fy < float(h - 1) ? int(fy) : h - 1) : 0;
    b.fx = std::isfinite(x) ? std::clamp(x - float(b.x0), 0.0f, 1.0f) : 0.0f;
    b.fy = std::isfinite(y) ? std::clamp(y - float(b.y0), 0.0f, 1.0f) : 0.0f;
    b.right = b.x0 + 1 < w;
    b.down = b.y0 + 1 < h;
    return b;
}

} // namespace

// The displacement starts at FLT_MAX, so it cannot pass for a settled result before the first
// iteration. Premultiplied colour makes fully transparent pixels count as black.
Stippler::Stippler(const StippleSettings& settings)
    : m_x(settings.count, 0.0f)
    , m_y(settings.count, 0.0f)
    , m_radius(settings.count, 0.0f)
    , m_displacement(FLT_MAX)
    , m_image(settings.image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
    , m_settings(settings)
{
    m_settings.image = m_image;
    const int w = m_image.width(), h = m_image.height();
    m_darkness.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(m_image.constScanLine(y));
        uchar* out = m_darkness.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const quint32 p = row[x];
            const float lum = std::ceil(0.299f * float((p >> 16) & 0xff) + 0.587f * float((p >> 8) & 0xff) +
                                        0.114f * float(p & 0xff));
            const int v = std::clamp(int(lum / 255.0f * 215.0f + 20.0f), 0, 255);
            // No pixel is without darkness, so white areas get dots too.
            out[x] = uchar(255 - v);
        }
    }
    // A picture without pixels leaves every dot at the origin.
    if (w < 1 || h < 1)
        return;
    quint32 placed = 0;
    // A try is kept when the darkness reaches a random threshold from 0 to 255, so black (235)
    // passes about 92% of tries and white (20) about 8%. Were white 0, an all-white picture could
    // keep this loop running almost forever. Each try draws x, y and the threshold in that order;
    // changing this changes the pattern for a given seed.
    while (placed < m_settings.count) {
        const float x = float(qrand() % 32767) / 32767.0f * float(w - 1);
        const float y = float(qrand() % 32767) / 32767.0f * float(h - 1);
        const float d = darknessAt(x, y);
        const float t = std::ceil(float(qrand() % 32767) / 32767.0f * 255.0f);
        if (d >= t) {
            m_x[placed] = x;
            m_y[placed] = y;
            ++placed;
        }
    }
}

Stippler::~Stippler() = default;

float Stippler::darknessAt(float x, float y) const
{
    const int w = m_image.width(), h = m_image.height();
    if (w < 1 || h < 1)
        return 0.0f;
    const Bilinear b = bilinearAt(x, y, w, h);
    const uchar* row = m_darkness.data() + size_t(b.y0) * size_t(w);
    float value = (1 - b.fx) * (1 - b.fy) * row[b.x0];
    if (b.right)
        value += b.fx * (1 - b.fy) * row[b.x0 + 1];
    if (b.down) {
        const uchar* next = row + w;
        value += (1 - b.fx) * b.fy * next[b.x0];
        if (b.right)
            value += b.fx * b.fy * next[b.x0 + 1];
    }
    return value;
}

void Stippler::buildEdgeMap()
{
    const int w = m_image.width(), h = m_image.height();
    VoronoiBuilder builder;
    // A diagram that cannot be built leaves no cells, which ends the relaxation.
    const bool built = builder.build(m_x.data(), m_y.data(), m_x.size(), 0.0, double(std::max(0, w - 1)), 0.0,
                                     double(std::max(0, h - 1)), 0.0);
    // Cleared before the result is checked, so a failed build cannot leave the previous
    // iteration's cells behind.
    m_edgeMap.clear();
    if (!built)
        return;
    for (const VoronoiEdge& e : builder.edges()) {
        if (zeroLength(e.x1, e.y1, e.x2, e.y2))
            continue;
        // An edge borders two cells and is stored once for each, with that cell's own site.
        m_edgeMap[siteKey(e.siteAX, e.siteAY)].push_back({e.x1, e.y1, e.x2, e.y2, e.siteAX, e.siteAY});
        m_edgeMap[siteKey(e.siteBX, e.siteBY)].push_back({e.x1, e.y1, e.x2, e.y2, e.siteBX, e.siteBY});
    }
}

// Split form of the first half of relaxOnce. The sum must be 0 here because addDisplacement only
// adds to it.
void Stippler::buildCells()
{
    buildEdgeMap();
    m_displacement = 0.0f;
    m_cells.clear();
    m_cells.reserve(m_edgeMap.size());
    for (auto& entry : m_edgeMap)
        m_cells.push_back(entry.second);
}

// Samples the cell's bounding box on a grid and averages the points inside by darkness. The site
// itself is the fallback position, with radius 0, when the cell has no edges or no usable box.
Stippler::Centroid Stippler::weightedCentroid(float siteX, float siteY, const std::vector<CellEdge>& edges) const
{
    Centroid result;
    result.x = siteX;
    result.y = siteY;
    if (edges.empty())
        return result;
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    for (const CellEdge& e : edges) {
        minX = std::min({minX, e.x1, e.x2});
        maxX = std::max({maxX, e.x1, e.x2});
        minY = std::min({minY, e.y1, e.y2});
        maxY = std::max({maxY, e.y1, e.y2});
    }
    if (!(maxX >= minX) || !(maxY >= minY))
        return result;
    // Cells lie on the working picture, so the grid stays small; the bound only guards a broken box.
    const double k = double(std::max<quint32>(1, std::min<quint32>(m_settings.supersampling, 16)));
    const double spanX = std::min(double(std::ceil(maxX - minX)), 1.0e6);
    const double spanY = std::min(double(std::ceil(maxY - minY)), 1.0e6);
    const int cols = int(k * spanX), rows = int(k * spanY);

    struct HalfPlane {
        double a, b, c;
    };
    std::vector<HalfPlane> planes;
    planes.reserve(edges.size());
    for (const CellEdge& e : edges) {
        // An edge without length would give a = b = c = 0, and the strict test below would then
        // reject every sample.
        if (zeroLength(e.x1, e.y1, e.x2, e.y2))
            continue;
        // The line through both ends as ax + by + c = 0. Edge (4, 0)-(4, 6) gives 6, 0, -24: site
        // (1, 2) yields -18 and keeps the signs, site (7, 2) yields 18 and flips them.
        HalfPlane p{double(e.y2) - e.y1, double(e.x1) - e.x2,
                    (double(e.y1) - e.y2) * e.x1 - (double(e.x1) - e.x2) * e.y1};
        // The site's side is where the expression is 0 or less.
        if (p.a * siteX + p.b * siteY + p.c > 0) {
            p.a = -p.a;
            p.b = -p.b;
            p.c = -p.c;
        }
        planes.push_back(p);
    }

    double s = 0, sx = 0, sy = 0;
    qint64 inside = 0;
    if (cols > 0 && rows > 0) {
        const float dx = (maxX - minX) / float(cols), dy = (maxY - minY) / float(rows);
        for (int j = 0; j < rows; ++j) {
            const float y = minY + float(j) * dy;
            for (int i = 0; i < cols; ++i) {
                const float x = minX + float(i) * dx;
                bool in = true;
                for (const HalfPlane& p : planes) {
                    // Strictly inside only: a sample on a shared edge counts for neither
                    // neighbour. Written as a negation so that NaN is rejected too.
                    if (!(p.a * x + p.b * y + p.c < 0)) {
                        in = false;
                        break;
                    }
                }
                if (!in)
                    continue;
                const double w = darknessAt(x, y);
                s += w;
                sx += w * x;
                sy += w * y;
                ++inside;
            }
        }
    }
    if (s > FLT_EPSILON) {
        result.x = float(sx / s);
        result.y = float(sy / s);
    }
    if (inside == 0)
        return result;
    // Mean darkness as a fraction; an all-black cell gives 235 / 255, about 0.92, so the factor
    // stays below 1.
    const double mean = s / (255.0 * double(inside));
    double dmax = 0, dmin = FLT_MAX;
    const double cx = result.x, cy = result.y;
    for (const CellEdge& e : edges) {
        const double ex = double(e.x2) - e.x1, ey = double(e.y2) - e.y1;
        const double length = std::sqrt(ey * ey + ex * ex);
        // Distance from the new centre to the edge's line: the cross product over the edge length.
        const double d = std::abs((e.y1 - cy) * ex - (e.x1 - cx) * ey) / length;
        // A zero-length edge gives no line and no distance.
        if (!std::isfinite(d))
            continue;
        dmax = std::max(dmax, d);
        if (d != 0)
            dmin = std::min(dmin, d);
    }
    // With mean 0.5 and edges 2 and 6 away, the radius is 1 without overlap and 3 otherwise. The
    // nearest edge keeps the dot within its cell's lines.
    result.radius = float(mean * (m_settings.noOverlap ? dmin : dmax));
    return result;
}

// Reads the cell copy and writes only slot i of the position and radius arrays, which is why
// different indices can run at once.
double Stippler::relaxCell(int i)
{
    if (i < 0 || i >= cellCount() || size_t(i) >= m_x.size())
        return 0.0;
    const std::vector<CellEdge>& edges = m_cells[size_t(i)];
    if (edges.empty())
        return 0.0;
    // The old position comes from the edge, not from m_x[i]: cells are in key order, so slot i may
    // still hold another dot. Writing to slot i puts the dots into cell order.
    const float siteX = edges.front().siteX, siteY = edges.front().siteY;
    const Centroid c = weightedCentroid(siteX, siteY, edges);
    m_x[size_t(i)] = c.x;
    m_y[size_t(i)] = c.y;
    m_radius[size_t(i)] = c.radius;
    const double dx = double(c.x) - siteX, dy = double(c.y) - siteY;
    // Dividing here makes the sum over all cells a mean distance: 4 cells moving 2 pixels each
    // return 0.5 and add up to 2.
    return std::sqrt(dx * dx + dy * dy) / double(cellCount());
}

// A plain read and write of a float; two unguarded calls at once could lose one of the sums.
void Stippler::addDisplacement(double d)
{
    m_displacement += float(d);
}

void Stippler::moveToCentroids()
{
    double sum = 0;
    for (int i = 0; i < cellCount(); ++i)
        sum += relaxCell(i);
    // Assigned, not added, so relaxOnce needs no reset beforehand.
    m_displacement = float(sum);
}

void Stippler::relaxOnce()
{
    buildEdgeMap();
    m_cells.clear();
    m_cells.reserve(m_edgeMap.size());
    for (auto& entry : m_edgeMap)
        m_cells.push_back(entry.second);
    moveToCentroids();
}

// The array must hold one entry per dot, count() in all. Colours are blended from premultiplied
// pixels, so translucent areas give darker dots; without pixels the dots are black.
float Stippler::exportDots(StippleDot* dots) const
{
    const int w = m_image.width(), h = m_image.height();
    float largest = 0;
    for (size_t i = 0; i < m_x.size(); ++i) {
        StippleDot& dot = dots[i];
        dot.x = m_x[i];
        dot.y = m_y[i];
        dot.radius = m_radius[i];
        if (dot.radius > largest)
            largest = dot.radius;
        dot.red = dot.green = dot.blue = 0;
        if (w < 1 || h < 1)
            continue;
        const Bilinear b = bilinearAt(dot.x, dot.y, w, h);
        float channels[3] = {0, 0, 0};
        auto add = [&](int x, int y, float weight) {
            const quint32 p = reinterpret_cast<const quint32*>(m_image.constScanLine(y))[x];
            channels[0] += weight * float((p >> 16) & 0xff);
            channels[1] += weight * float((p >> 8) & 0xff);
            channels[2] += weight * float(p & 0xff);
        };
        add(b.x0, b.y0, (1 - b.fx) * (1 - b.fy));
        if (b.right)
            add(b.x0 + 1, b.y0, b.fx * (1 - b.fy));
        if (b.down) {
            add(b.x0, b.y0 + 1, (1 - b.fx) * b.fy);
            if (b.right)
                add(b.x0 + 1, b.y0 + 1, b.fx * b.fy);
        }
        dot.red = quint8(std::clamp(int(std::floor(channels[0])), 0, 255));
        dot.green = quint8(std::clamp(int(std::floor(channels[1])), 0, 255));
        dot.blue = quint8(std::clamp(int(std::floor(channels[2])), 0, 255));
    }
    return largest;
}
