/*
 * Paints an image as flat coloured cells with blended seams, deciding a pixel's colour from the
 * seed points nearest to it. pixelAt converts the pixel to cell units, findNearest collects the
 * three closest points through evalCell, and the gap between the two smallest distances sets the
 * share of seam colour. The setters belong before generate, with setNumber ahead of setRandom,
 * because generate builds the jitter table for the current layout, amplitude and cell size. Cell
 * indices carry an offset of 1000, which jitter removes to address that table.
 */
#include "editor/kernels/FilterStainedGlassEngine.h"

#include "editor/kernels/FilterPerlinNoiseEngine.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The cell offset keeps coordinates positive, so truncation is the floor.
constexpr double CellOffset = 1000.0;

struct Point {
    double x, y, weight;
};

// A 15-bit generator seeded per cell, so a cell's random points do not depend on the band.
class CellRandom {
public:
    explicit CellRandom(quint32 seed) : m_state(seed) {}
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7fff);
    }

private:
    quint32 m_state;
};

int channel(quint32 p, int shift)
{
    return int((p >> shift) & 0xff);
}

// The thread's own generator: the patterns are meant to differ from run to run.
void seedThread(uint seed)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(seed);
    QT_WARNING_POP
}

int threadRandom()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

// Base points k = 0..3 of the layouts that jitter them by noise.
struct BasePoint {
    int k;
    double x, y;
};

// a + (b - a) t per colour, truncated and limited to b's alpha; the alpha is b's.
quint32 mixArgb(double t, quint32 a, quint32 b)
{
    const int alpha = int(b >> 24);
    quint32 out = quint32(alpha) << 24;
    for (int shift : {16, 8, 0}) {
        const int ca = channel(a, shift), cb = channel(b, shift);
        // Going from 200 to 100 with t = 0.25 gives 175. The clamp matters when a has more alpha
        // than b, since its colours could then exceed the alpha written out.
        const int v = std::clamp(int(ca + (cb - ca) * t), 0, alpha);
        out |= quint32(v) << shift;
    }
    return out;
}

// A cell takes its colour from the single source pixel under its seed point: X = 1006.5 with
// 16-pixel cells reads column 104. Points beyond an edge take the edge pixel. Width and height
// must be at least 1 or the clamp bounds would cross; pixelAt checks this first.
quint32 pixelUnder(double X, double Y, double size, const quint32* source, int width, int height)
{
    // Clamped before the conversion: a huge cell would overflow an int.
    const int x = int(std::clamp((X - CellOffset) * size, 0.0, double(width - 1)));
    const int y = int(std::clamp((Y - CellOffset) * size, 0.0, double(height - 1)));
    return source[qsizetype(y) * width + x];
}

} // namespace

FilterStainedGlassEngine::FilterStainedGlassEngine(float cellSize, int number, bool border)
    : m_layout(layoutForNumber(number)),
      // Below one pixel the cells would divide by nothing.
      m_cellSize(std::isfinite(cellSize) ? std::max(cellSize, 1.0f) : 16.0f), m_mixBorder(!border)
{
    // Points per random cell: Poisson with mean 2.5 over 8192 entries.
    int begin = 0;
    double term = std::exp(-2.5), cumulative = 0.0;
    for (int k = 0; k < 8; ++k) {
        cumulative += term;
        term *= 2.5 / (k + 1);
        // Each k gets a run of entries as long as its probability: k = 0 ends at 672 and k = 1 at
        // 2353. Stopping at k = 7 keeps the counts written here within evalCell's eight points.
        const int end = int(std::floor(float(cumulative) * 8192.0f));
        std::fill(m_counts.begin() + begin, m_counts.begin() + std::min(end, 8192), uchar(k));
        begin = std::max(begin, end);
    }
}

FilterStainedGlassEngine::~FilterStainedGlassEngine() = default;

FilterStainedGlassEngine::Layout FilterStainedGlassEngine::layoutForNumber(int number)
{
    switch (number) {
    case 4:
        return Square;
    case 6:
        return Hexagon;
    case 8:
        return Octagon;
    case 3:
        return Triangle;
    default:
        return Random;
    }
}

void FilterStainedGlassEngine::setNumber(int number)
{
    m_layout = layoutForNumber(number);
}

void FilterStainedGlassEngine::setRandom(bool random)
{
    // The amplitude is chosen for the layout set at this moment. Zero makes generate leave the
    // jitter table empty, which keeps the layout regular.
    m_amplitude = !random ? 0.0f : (m_layout == Square || m_layout == Hexagon) ? 0.4f : 0.3f;
}

void FilterStainedGlassEngine::setCellSize(float cellSize)
{
    m_cellSize = std::isfinite(cellSize) ? std::max(cellSize, 1.0f) : 16.0f;
}

void FilterStainedGlassEngine::generate(int width, int height)
{
    FilterPerlinNoiseEngine noise;
    // These draws continue the thread's qrand sequence as it stands on entry. The reseeding below
    // replaces that sequence, so a caller that depends on it must seed again afterwards.
    noise.init();
    // A width of 100 with 16-pixel cells gives 6 whole columns, yet pixels also fall in the
    // partial column 6 and findNearest looks one cell further each way. The table therefore spans
    // -1..7, which is m_columns + 3 columns.
    m_columns = std::max(1, int(std::min(double(std::max(width, 0)) / m_cellSize, 1e9)));
    m_rows = std::max(1, int(std::min(double(std::max(height, 0)) / m_cellSize, 1e9)));
    m_jitter.clear();
    seedThread(uint(QTime::currentTime().msecsSinceStartOfDay()));
    const int base = threadRandom() % 100;
    if (m_amplitude == 0.0f || m_layout == Random)
        return;
    // Cells of at least one pixel keep the table within a few floats per pixel.
    m_jitter.assign(size_t(m_columns + 3) * size_t(m_rows + 3) * 8, 0.0f);
    std::vector<BasePoint> points;
    switch (m_layout) {
    case Square:
        points = {{0, 0.5, 0.5}};
        break;
    case Hexagon:
        points = {{0, 0.75, 0.0}, {1, 0.75, 0.5}};
        break;
    case Triangle:
        points = {{0, 0.25, 0.35}, {1, 0.75, 0.35}, {2, 0.75, 0.65}, {3, 0.25, 0.65}};
        break;
    default:
        break;
    }
    const float a = m_amplitude;
    for (int r = -1; r <= m_rows + 1; ++r) {
        for (int c = -1; c <= m_columns + 1; ++c) {
            float* cell = m_jitter.data() + 8 * (size_t(r + 1) * size_t(m_columns + 3) + size_t(c + 1));
            if (m_layout == Octagon) {
                seedThread(uint(base + 593406 + 23 * (r + 1) + 571 * (c + 1)));
                // Slots 0 and 2 are the ones evalCell reads for the octagon's two points.
                for (int k : {0, 2}) {
                    cell[2 * k] = float((threadRandom() % 10000 / 10000.0 - 0.5) * a);
                    cell[2 * k + 1] = float((threadRandom() % 10000 / 10000.0 - 0.5) * a);
                }
                continue;
            }
            for (const BasePoint& p : points) {
                const float nx = float((c + 1000 + p.x) * 271), ny = float((r + 1000 + p.y) * 271);
                cell[2 * p.k] = noise.noise2(nx, ny) * a;
                // The whole-number shift keeps the place within the noise lattice cell but picks
                // other gradients, so the y offset does not simply copy the x offset.
                cell[2 * p.k + 1] = noise.noise2(nx + 89, ny + 137) * a;
            }
        }
    }
}

void FilterStainedGlassEngine::jitter(int X, int Y, int k, double* x, double* y) const
{
    const qint64 c = qint64(X) - 1000, r = qint64(Y) - 1000;
    // Without a table, or outside its range, the point stays at its regular place.
    if (m_jitter.empty() || c < -1 || r < -1 || c > m_columns + 1 || r > m_rows + 1)
        return;
    const float* cell = m_jitter.data() + 8 * (size_t(r + 1) * size_t(m_columns + 3) + size_t(c + 1));
    *x += cell[2 * k];
    *y += cell[2 * k + 1];
}

// fx and fy are measured from the corner of cell (X, Y), so they lie outside 0..1 when a neighbour
// is examined. Finds are merged into n, which keeps those of earlier cells; weights affect the
// distances but not the stored positions.
void FilterStainedGlassEngine::evalCell(double fx, double fy, int X, int Y, Nearest* n) const
{
    Point points[8];
    int count = 0;
    switch (m_layout) {
    case Square:
        points[count++] = {0.5, 0.5, 1.0};
        jitter(X, Y, 0, &points[0].x, &points[0].y);
        break;
    case Hexagon:
        points[count++] = {0.75, X % 2 == 0 ? 0.0 : 0.5, 1.0};
        jitter(X, Y, X % 2 == 0 ? 0 : 1, &points[0].x, &points[0].y);
        break;
    case Octagon:
        // The heavier second point makes the small cells between the large ones.
        points[count++] = {0.207, 0.207, 1.0};
        points[count++] = {0.707, 0.707, 1.6};
        jitter(X, Y, 0, &points[0].x, &points[0].y);
        jitter(X, Y, 2, &points[1].x, &points[1].y);
        break;
    case Triangle:
        if (Y % 2 == 0) {
            points[count++] = {0.25, 0.35, 1.0};
            points[count++] = {0.75, 0.65, 1.0};
        } else {
            points[count++] = {0.75, 0.35, 1.0};
            points[count++] = {0.25, 0.65, 1.0};
        }
        // Even rows use base points 0 and 2, odd rows 1 and 3, so the coordinates above must stay
        // in step with generate's list.
        jitter(X, Y, Y % 2 == 0 ? 0 : 1, &points[0].x, &points[0].y);
        jitter(X, Y, Y % 2 == 0 ? 2 : 3, &points[1].x, &points[1].y);
        break;
    case Random: {
        // The seed depends on the cell alone, so all pixels that visit it find the same points.
        // Drawing the count first, then x and y per point, is part of the pattern.
        CellRandom random(quint32(X) * 571u + quint32(Y) * 23u);
        const int pointCount = m_counts[size_t(random.next() & 0x1fff)];
        for (int i = 0; i < pointCount; ++i) {
            const double x = (random.next() % 10000) / 10000.0;
            const double y = (random.next() % 10000) / 10000.0;
            points[count++] = {x, y, 1.0};
        }
        break;
    }
    }
    for (int i = 0; i < count; ++i) {
        const double dx = (fx - points[i].x) * points[i].weight, dy = (fy - points[i].y) * points[i].weight;
        const double d = std::sqrt(dx * dx + dy * dy);
        const double px = X + points[i].x, py = Y + points[i].y;
        // Three nearest, sorted; ties keep the earlier point.
        int slot = d < n->distance[0] ? 0 : d < n->distance[1] ? 1 : d < n->distance[2] ? 2 : 3;
        if (slot == 3)
            continue;
        // Moves the farther finds back: with distances 0.2, 0.5, 0.9 and d = 0.3, the slot is 1
        // and the result is 0.2, 0.3, 0.5.
        for (int s = 2; s > slot; --s) {
            n->distance[s] = n->distance[s - 1];
            n->x[s] = n->x[s - 1];
            n->y[s] = n->y[s - 1];
        }
        n->distance[slot] = d;
        n->x[slot] = px;
        n->y[slot] = py;
    }
}

void FilterStainedGlassEngine::findNearest(double px, double py, Nearest* n) const
{
    for (int i = 0; i < 3; ++i) {
        n->distance[i] = std::numeric_limits<double>::infinity();
        n->x[i] = n->y[i] = 0.0;
    }
    const int X = int(px), Y = int(py);
    const double fx = px - X, fy = py - Y;
    // The pixel's own cell goes first to shrink the third distance early. While fewer than three
    // points are known that distance is infinite and the neighbours are examined; at 0.25, a pixel
    // with fy = 0.3 skips the row above.
    evalCell(fx, fy, X, Y, n);
    // Neighbours only when the third distance still reaches them.
    if (fy < n->distance[2])
        evalCell(fx, fy + 1, X, Y - 1, n);
    if (1 - fy < n->distance[2])
        evalCell(fx, fy - 1, X, Y + 1, n);
    if (fx < n->distance[2]) {
        evalCell(fx + 1, fy, X - 1, Y, n);
        if (fy < n->distance[2])
            evalCell(fx + 1, fy + 1, X - 1, Y - 1, n);
        if (1 - fy < n->distance[2])
            evalCell(fx + 1, fy - 1, X - 1, Y + 1, n);
    }
    if (1 - fx < n->distance[2]) {
        evalCell(fx - 1, fy, X + 1, Y, n);
        if (fy < n->distance[2])
            evalCell(fx - 1, fy + 1, X + 1, Y - 1, n);
        if (1 - fy < n->distance[2])
            evalCell(fx - 1, fy - 1, X + 1, Y + 1, n);
    }
}

quint32 FilterStainedGlassEngine::pixelAt(int x, int y, const quint32* source, int width, int height) const
{
    if (!source || width <= 0 || height <= 0)
        return 0;
    const double s = m_cellSize;
    Nearest n;
    findNearest(x / s + CellOffset, y / s + CellOffset, &n);
    // Random cells may leave no point in reach: the pixel keeps its own colour.
    if (!std::isfinite(n.distance[0]))
        return source[qsizetype(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
    const quint32 cell = pixelUnder(n.x[0], n.y[0], s, source, width, height);
    double t = 1.0;
    if (std::isfinite(n.distance[1])) {
        // t is the share of the cell's own colour, and the seam covers gaps below 0.16 cell units.
        // A gap of 0.08 gives m = 0.2 and u = 0.5, hence t = 0.5 for cells under 25 pixels but
        // about 0.008 for 50-pixel cells.
        const double m = (n.distance[1] - n.distance[0]) / 0.4;
        if (m < 0.0) {
            t = 0.0;
        } else if (m < 0.4) {
            const double u = m / 0.4;
            // Large cells keep their seams narrow in pixels.
            t = s < 25.0 ? u * u * (3.0 - 2.0 * u) : std::pow(u * u * u * u, s / 25.0) * (3.0 - 2.0 * u);
        }
    }
    quint32 border = m_borderColor;
    // The seam colour is halfway between the two nearest cells' colours. With equal alpha both
    // sides of a seam work out the same value, so they meet without a step.
    if (m_mixBorder && std::isfinite(n.distance[1]))
        border = mixArgb(0.5, pixelUnder(n.x[1], n.y[1], s, source, width, height), cell);
    return mixArgb(t, border, cell);
}
