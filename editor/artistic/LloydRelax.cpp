/*
 * Moves the points of a Delaunay mesh towards the centroids of their Voronoi cells and can split
 * heavy cells to add points. relaxMesh() drives LloydRelax: relaxOnce() computes circumcentres,
 * builds and clips a polygon around each vertex, measures it (with CellRasterizer given a weight
 * image, with polygonCentroid otherwise) and replaces the mesh by a new triangulation of the
 * results. Old vertices and triangles are deleted in each pass, so pointers to them and the
 * circumcentre table are good for one pass. Splitting draws on the random state that seedRandom()
 * sets for the current thread.
 */
#include "editor/artistic/LloydRelax.h"

#include "editor/artistic/DelaunayMesh.h"
#include "editor/artistic/RobustPredicates.h"
#include "editor/filter/FilterWorker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace OGF {

namespace {

// Kept per thread, so runs on different threads cannot disturb each other's sequence. A repeatable
// run has to seed and draw on the same thread.
thread_local unsigned randomState = 1;

// neighbours[i] lies across from corners[i], so this index also selects the two edges that meet at
// v. The result is -1 when v is not a corner of t.
int cornerIndex(const MeshTriangle* t, const MeshVertex* v)
{
    for (int i = 0; i < 3; ++i)
        if (t->corners[i] == v)
            return i;
    return -1;
}

// Turning counter-clockwise about v crosses the edge opposite the corner after v.
const MeshTriangle* turnCcw(const MeshTriangle* t, const MeshVertex* v)
{
    const int k = cornerIndex(t, v);
    return k < 0 ? nullptr : t->neighbours[(k + 1) % 3];
}

// Mirror of turnCcw: crosses the edge from v to the corner after it, which lies opposite the
// corner before v. Null means that the hull was reached or that v is not a corner of t.
const MeshTriangle* turnCw(const MeshTriangle* t, const MeshVertex* v)
{
    const int k = cornerIndex(t, v);
    return k < 0 ? nullptr : t->neighbours[(k + 2) % 3];
}

// Whether the fan about v is open (v on the hull); fanStart is then its last triangle clockwise.
bool hullFan(const MeshVertex* v, const MeshTriangle** fanStart, size_t cap)
{
    // v must have a triangle; both callers test that first. The cap, one more than the number of
    // triangles, ends the turn even if the links do not lead back to the start.
    const MeshTriangle* start = v->triangle;
    const MeshTriangle* t = start;
    bool hull = false;
    for (size_t step = 0; step < cap; ++step) {
        t = turnCcw(t, v);
        if (!t) {
            hull = true;
            break;
        }
        if (t == start)
            break;
    }
    *fanStart = start;
    if (!hull)
        return false;
    // The counter-clockwise turn ran into the hull, so go back clockwise to the other end. From
    // there cellPolygon can sweep the whole fan in one direction.
    const MeshTriangle* f = start;
    for (size_t step = 0; step < cap; ++step) {
        const MeshTriangle* next = turnCw(f, v);
        if (!next)
            break;
        f = next;
    }
    *fanStart = f;
    return true;
}

QPointF position(const MeshVertex* v)
{
    return QPointF(v->x, v->y);
}

// A point a thousand edge lengths outside the hull edge p → q, perpendicular to it.
QPointF farPoint(const QPointF& p, const QPointF& q)
{
    // The point lies to the right of p → q with y pointing up, which is outside when the hull is
    // followed counter-clockwise; swapped arguments would put it inside. For (0, 0) → (10, 0) it
    // is (5, -10000).
    const float mx = float((p.x() + q.x()) / 2), my = float((p.y() + q.y()) / 2);
    const float dx = float(q.x() - p.x()), dy = float(q.y() - p.y());
    return QPointF(mx + 1000.0f * dy, my - 1000.0f * dx);
}

// One side of an axis-parallel line: the part of the polygon where the coordinate is at least
// (or at most) the value. Pixel squares need nothing more than this.
void clipAxis(const std::vector<QPointF>& in, std::vector<QPointF>& out, bool useX, double value, bool keepAbove)
{
    // Input and output must be different vectors, because the output is emptied before the input
    // is read.
    out.clear();
    if (in.empty())
        return;
    auto inside = [&](const QPointF& p) {
        const double c = useX ? p.x() : p.y();
        return keepAbove ? c >= value : c <= value;
    };
    const QPointF* previous = &in.back();
    bool previousIn = inside(*previous);
    for (const QPointF& point : in) {
        const bool pointIn = inside(point);
        if (pointIn != previousIn) {
            const double a = useX ? previous->x() : previous->y();
            const double b = useX ? point.x() : point.y();
            // One end is inside and the other is not, so a and b differ and the division is
            // defined. The crossing then takes the exact value as its coordinate, so rounding
            // cannot push it off the line.
            const double t = (value - a) / (b - a);
            const QPointF hit(previous->x() + t * (point.x() - previous->x()),
                              previous->y() + t * (point.y() - previous->y()));
            out.push_back(useX ? QPointF(value, hit.y()) : QPointF(hit.x(), value));
        }
        if (pointIn)
            out.push_back(point);
        previous = &point;
        previousIn = pointIn;
    }
}

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

void seedRandom(unsigned seed)
{
    randomState = seed;
}

int nextRandom()
{
    // The unsigned product wraps modulo 2^32, and bits 16 to 30 form the result, 0 to 32767. Seed
    // 1 leads to state 2745024 and returns 41.
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 0x7fff);
}

// Starts at the midpoint of ab and follows the perpendicular of ab until it meets the
// perpendicular bisector of ac. For (0, 0), (4, 0), (0, 2) t is 2 / 8 = 0.25 and the centre (2,
// 1). The divisor is twice the triangle's signed area, so corners on one line give a result that
// is not finite.
QPointF circumcenter(const QPointF& a, const QPointF& b, const QPointF& c)
{
    const QPointF m((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    const QPointF n((a.x() + c.x()) / 2, (a.y() + c.y()) / 2);
    const double dx = -(b.y() - a.y()), dy = b.x() - a.x();
    const double ex = c.x() - a.x(), ey = c.y() - a.y();
    const double t = ((n.x() - m.x()) * ex + (n.y() - m.y()) * ey) / (dx * ex + dy * ey);
    return QPointF(m.x() + t * dx, m.y() + t * dy);
}

// Shoelace sum, positive for counter-clockwise order with y pointing up. Callers that need a size
// take the absolute value.
double signedArea(const Polygon& polygon)
{
    double sum = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF& p = polygon[i];
        const QPointF& q = polygon[(i + 1) % n];
        sum += p.x() * q.y() - q.x() * p.y();
    }
    return sum / 2;
}

QPointF polygonCentroid(const Polygon& polygon)
{
    if (polygon.empty())
        return QPointF();
    const double area = signedArea(polygon);
    // A polygon shrunk to a line or a point has no usable area to divide by, so its first corner
    // stands in. Otherwise the sign of the area cancels against that of the cross products, and
    // both windings give the same centroid.
    if (std::fabs(area) < 1e-30)
        return polygon.front();
    double cx = 0, cy = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF& p = polygon[i];
        const QPointF& q = polygon[(i + 1) % n];
        const double cross = p.x() * q.y() - q.x() * p.y();
        cx += (p.x() + q.x()) * cross;
        cy += (p.y() + q.y()) * cross;
    }
    return QPointF(cx / (6 * area), cy / (6 * area));
}

bool intersectSegmentLine(const QPointF& a, const QPointF& b, const QPointF& p, const QPointF& q, QPointF* hit)
{
    // Both pairs are treated as endless lines and t is not limited to 0..1; clipByHalfPlane calls
    // this just for ends that lie strictly on opposite sides. Parallel lines return false and
    // leave hit untouched.
    const double rx = b.x() - a.x(), ry = b.y() - a.y();
    const double sx = q.x() - p.x(), sy = q.y() - p.y();
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return false;
    const double t = ((p.x() - a.x()) * sy - (p.y() - a.y()) * sx) / denominator;
    *hit = QPointF(a.x() + t * rx, a.y() + t * ry);
    return true;
}

// Keeps the points for which orientation() against p → q is at most 0. A crossing is added when
// the signs are strictly opposite; a point exactly on the line is kept as it is, so it does not
// appear a second time as a crossing.
Polygon clipByHalfPlane(const Polygon& subject, const QPointF& p, const QPointF& q)
{
    Polygon out;
    if (subject.empty())
        return out;
    out.reserve(subject.size() + 2);
    const QPointF* previous = &subject.back();
    int previousSide = orientation(p.x(), p.y(), q.x(), q.y(), previous->x(), previous->y());
    for (const QPointF& point : subject) {
        const int side = orientation(p.x(), p.y(), q.x(), q.y(), point.x(), point.y());
        if (side * previousSide < 0) {
            QPointF hit;
            if (intersectSegmentLine(*previous, point, p, q, &hit))
                out.push_back(hit);
        }
        if (side <= 0)
            out.push_back(point);
        previous = &point;
        previousSide = side;
    }
    return out;
}

// Cuts by one clip edge after another, so the clip polygon must be convex and wound with its
// inside where orientation() is at most 0, as m_clip is.
Polygon clipPolygon(const Polygon& subject, const Polygon& clip)
{
    Polygon result = subject;
    const size_t n = clip.size();
    for (size_t i = 0; i < n && !result.empty(); ++i)
        result = clipByHalfPlane(result, clip[i], clip[(i + 1) % n]);
    return result;
}

// ---- CellRasterizer ----

CellRasterizer::CellRasterizer() = default;

// The image is held by pointer and must stay alive while cells are measured. The coverage raster
// of the same size holds doubles, and the span arrays have room for an entry per row. Null resets
// the rasterizer, after which integrate() does nothing but empty its queue.
void CellRasterizer::setImage(const Image* image)
{
    m_image = image;
    m_width = image ? image->width() : 0;
    m_height = image ? image->height() : 0;
    m_data = image ? image->data() : nullptr;
    m_bytesPerPixel = image ? image->bytesPerPixel() : 0;
    const size_t spans = size_t(std::max(m_width, m_height)) + 1;
    m_left.assign(spans, 0);
    m_right.assign(spans, 0);
    m_coverage.reset(image ? new Image(8, m_width, m_height, image->depth()) : nullptr);
}

void CellRasterizer::setPolygon(const std::vector<int>& xs, const std::vector<int>& ys)
{
    m_xs = xs;
    m_ys = ys;
}

void CellRasterizer::addPoint(int x, int y)
{
    m_xs.push_back(x);
    m_ys.push_back(y);
}

void CellRasterizer::clearMoments()
{
    m_mass = 0;
    m_sumX = 0;
    m_sumY = 0;
}

// Shares left by the last integrate() call; pixels outside that polygon's bounding box still hold
// older values. Outside the raster the answer is 0.
double CellRasterizer::coverage(int x, int y) const
{
    if (!m_coverage || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return *reinterpret_cast<const double*>(m_coverage->pixel(x, y));
}

// No bounds check here: integrate() clamps the vertices first, and the edge walks stay between
// them.
double& CellRasterizer::cover(int x, int y)
{
    return *reinterpret_cast<double*>(m_coverage->pixel(x, y));
}

// Walks the pixels crossed by the line between two pixel centres and takes from each the share
// outside the polygon, starting from the 1 that integrate() has set. It also records the outermost
// pixel per row in m_left or m_right. A slanted edge does not charge its first pixel but does
// charge its last; both are vertices, whose share integrate() overwrites afterwards.
void CellRasterizer::scanEdge(int x0, int y0, int x1, int y1, double orientation)
{
    // The line runs through the pixel centres, so half of each pixel is outside. A horizontal edge
    // belongs to neither side, which is why both spans are widened.
    if (y0 == y1) {
        const int lo = std::min(x0, x1), hi = std::max(x0, x1);
        m_left[size_t(y0)] = std::min(m_left[size_t(y0)], lo);
        m_right[size_t(y0)] = std::max(m_right[size_t(y0)], hi);
        for (int x = lo; x <= hi; ++x)
            cover(x, y0) -= 0.5;
        return;
    }
    // The outside of the polygon lies to the right of a right-span edge and to the left of a
    // left-span one.
    const bool rightSide = (y1 < y0) == (orientation < 0);
    std::vector<int>& span = rightSide ? m_right : m_left;
    const int sy = y1 > y0 ? 1 : -1;
    if (x0 == x1) {
        for (int y = y0;; y += sy) {
            cover(x0, y) -= 0.5;
            span[size_t(y)] = x0;
            if (y == y1)
                break;
        }
        return;
    }
    const int sx = x1 > x0 ? 1 : -1;
    const double dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // The error term is twice the offset of the pixel's forward corner from the line: below 0
    // the line leaves through the side, above through the top. F is the part of the entered
    // pixel on the corner's side of the line after a column step, on the far side after a row
    // step; the flag says whether that part is outside.
    const bool flag = (rightSide && sx < 0) || (!rightSide && sx > 0);
    // Edge (0, 0) → (4, 2): dx = 4, dy = 2, d8 = 64, D = -2. The column step to (1, 0) has E = 2
    // and F = 4 / 64 = 0.0625. The row step to (1, 1) has E = -6 and again F = 0.0625. The next
    // column step, to (2, 1), has E = -2 and F = 8 / 16 = 0.5, as the line passes through that
    // pixel's centre.
    const double d8 = 8 * dx * dy;
    double D = dy - dx;
    int x = x0, y = y0;
    auto columnStep = [&]() {
        // With E at or below 0 the line leaves through the side again and F is a trapezoid.
        // Otherwise it leaves through the top and F is a triangle with legs |D| / (2 dx) and |D| /
        // (2 dy).
        const double E = D + 2 * dy;
        const double F = E <= 0 ? -(D + E) / (4 * dx) : D * D / d8;
        x += sx;
        cover(x, y) -= flag ? F : 1 - F;
        D = E;
    };
    // With the flag set, the outermost pixel of a row is the one where the walk enters it,
    // otherwise the one where it leaves. Hence the span is written after the row step in one case
    // and before it in the other.
    if (flag)
        span[size_t(y)] = x;
    for (;;) {
        // D = 0 means that the line passes exactly through a pixel corner. The flag then picks the
        // step whose pixel lies inside the polygon; F is 0 there, so nothing is taken off.
        while (x != x1 && (D < 0 || (D == 0 && flag)))
            columnStep();
        if (y == y1)
            break;
        if (!flag)
            span[size_t(y)] = x;
        const double E = D - 2 * dx;
        const double F = E <= 0 ? D * D / d8 : (D * D - E * E) / d8;
        y += sy;
        cover(x, y) -= flag ? 1 - F : F;
        D = E;
        if (flag)
            span[size_t(y)] = x;
    }
    while (x != x1)
        columnStep();
    if (!flag)
        span[size_t(y1)] = x1;
}

// Adds weight times coverage over the queued polygon to the mass and the first moments, then
// empties the queue. The sums carry over between calls, so clearMoments() has to come before a new
// cell. An empty queue or a missing image leaves them unchanged.
void CellRasterizer::integrate()
{
    const size_t n = std::min(m_xs.size(), m_ys.size());
    if (n == 0 || !m_image || m_width <= 0 || m_height <= 0) {
        m_xs.clear();
        m_ys.clear();
        return;
    }
    int x0 = m_width - 1, x1 = 0, y0 = m_height - 1, y1 = 0;
    for (size_t i = 0; i < n; ++i) {
        // Vertices come clamped; this keeps a stray one from reaching outside the rasters.
        m_xs[i] = std::clamp(m_xs[i], 0, m_width - 1);
        m_ys[i] = std::clamp(m_ys[i], 0, m_height - 1);
        x0 = std::min(x0, m_xs[i]);
        x1 = std::max(x1, m_xs[i]);
        y0 = std::min(y0, m_ys[i]);
        y1 = std::max(y1, m_ys[i]);
    }
    // Coverage starts at 1 for the edge walks to subtract from. The spans start reversed, left at
    // the last column and right at 0, so the min and max taken by a horizontal edge work on first
    // touch.
    for (int y = y0; y <= y1; ++y) {
        m_left[size_t(y)] = m_width - 1;
        m_right[size_t(y)] = 0;
        for (int x = x0; x <= x1; ++x)
            cover(x, y) = 1;
    }
    const double orientation =
            n >= 3 ? double(m_xs[1] - m_xs[0]) * double(m_ys[2] - m_ys[0]) -
                             double(m_xs[2] - m_xs[0]) * double(m_ys[1] - m_ys[0])
                   : 0.0;
    // The integer vertices are pixel centres: the polygon runs half a pixel into the squares.
    Polygon& centres = m_centres;
    centres.clear();
    for (size_t k = 0; k < n; ++k) {
        const size_t j = (k + 1) % n;
        scanEdge(m_xs[k], m_ys[k], m_xs[j], m_ys[j], orientation);
        centres.emplace_back(m_xs[k] + 0.5, m_ys[k] + 0.5);
    }
    // Where the edges meet, the walks' estimates overlap: those pixels take their exact share.
    for (size_t k = 0; k < n; ++k) {
        // Clips the polygon to the vertex's pixel square, switching buffers so that the result
        // ends in m_clipB. A square from (2, 2) to (6, 6) gets 0.25 at its 4 vertices, 0.5 on 12
        // edge pixels and 1 on the 9 inside: 1 + 6 + 9 = 16, its true area.
        const double px = m_xs[k], py = m_ys[k];
        clipAxis(centres, m_clipA, true, px, true);
        clipAxis(m_clipA, m_clipB, true, px + 1, false);
        clipAxis(m_clipB, m_clipA, false, py, true);
        clipAxis(m_clipA, m_clipB, false, py + 1, false);
        cover(m_xs[k], m_ys[k]) = std::fabs(signedArea(m_clipB));
    }
    for (int y = y0; y <= y1; ++y) {
        const int left = std::max(x0, m_left[size_t(y)]), right = std::min(x1, m_right[size_t(y)]);
        for (int x = left; x <= right; ++x) {
            const float weight = *reinterpret_cast<const float*>(m_data + size_t(m_bytesPerPixel) *
                                                                                  (size_t(y) * size_t(m_width) + size_t(x)));
            // In a thin cell two edges can cross the same pixel and together take off more than 1,
            // for example 0.7 and 0.6. The max stops that from counting as negative weight.
            const double w = double(weight) * std::max(0.0, cover(x, y));
            m_mass += w;
            m_sumX += x * w;
            m_sumY += y * w;
        }
    }
    if (m_mass != 0) {
        m_centroid[0] = m_sumX / m_mass;
        m_centroid[1] = m_sumY / m_mass;
    }
    m_xs.clear();
    m_ys.clear();
}

// ---- LloydRelax ----

LloydRelax::LloydRelax(DelaunayMesh* mesh)
    : m_front(new DelaunayShewchuk(mesh))
    , m_mesh(mesh)
{
    // Bounds are taken once, from the vertices present now; neither setMesh() nor relaxOnce()
    // renews them. The mesh should therefore already reach the picture's far corner.
    if (mesh)
        for (const MeshVertex* v : mesh->vertices) {
            m_maxX = std::max(m_maxX, v->x);
            m_maxY = std::max(m_maxY, v->y);
        }
    // The order of the corners matters: it puts the inside where clipByHalfPlane keeps points.
    // Reversed, clipping would discard the cells.
    m_clip = {QPointF(0, 0), QPointF(0, m_maxY), QPointF(m_maxX, m_maxY), QPointF(m_maxX, 0)};
}

LloydRelax::~LloydRelax()
{
    delete m_front;
}

void LloydRelax::setMesh(DelaunayMesh* mesh)
{
    m_mesh = mesh;
}

// Just encoding 7, float pixels, is accepted. With null or another encoding the cells use their
// geometric centroids. The image is not copied and must outlive the passes.
void LloydRelax::setWeightImage(const Image* image)
{
    m_weight = image && image->encoding() == 7 ? image : nullptr;
    m_rasterizer.setImage(m_weight);
}

// Keyed by triangle address, so it has to run again before cells are built on a new triangulation;
// relaxOnce() starts with it.
void LloydRelax::updateCircumcenters()
{
    m_circumcenters.clear();
    m_circumcenters.reserve(m_mesh->triangles.size());
    for (const MeshTriangle* t : m_mesh->triangles)
        m_circumcenters[t] =
                circumcenter(position(t->corners[0]), position(t->corners[1]), position(t->corners[2]));
}

// An inner vertex gets the circumcentres of the triangles around it, in counter-clockwise order. A
// hull vertex has an open cell, closed by a far point beyond each of its two hull edges: with two
// triangles it has four corners. A vertex without a triangle gives an empty polygon and stays
// where it is.
Polygon LloydRelax::cellPolygon(const MeshVertex* vertex) const
{
    Polygon cell;
    if (!vertex->triangle)
        return cell;
    const size_t cap = m_mesh->triangles.size() + 1;
    auto centre = [&](const MeshTriangle* t) {
        const auto it = m_circumcenters.find(t);
        return it != m_circumcenters.end() ? it->second : QPointF(vertex->x, vertex->y);
    };
    const MeshTriangle* first = nullptr;
    if (!hullFan(vertex, &first, cap)) {
        const MeshTriangle* t = first;
        for (size_t step = 0; step < cap; ++step) {
            cell.push_back(centre(t));
            t = turnCcw(t, vertex);
            if (!t || t == first)
                break;
        }
        return cell;
    }
    const int k = cornerIndex(first, vertex);
    cell.push_back(farPoint(position(vertex), position(first->corners[(k + 1) % 3])));
    const MeshTriangle* t = first;
    const MeshTriangle* last = first;
    for (size_t step = 0; step < cap && t; ++step) {
        cell.push_back(centre(t));
        last = t;
        t = turnCcw(t, vertex);
    }
    const int j = cornerIndex(last, vertex);
    cell.push_back(farPoint(position(last->corners[(j + 2) % 3]), position(vertex)));
    return cell;
}

// Finds where a vertex moves and how heavy its cell is. The clipped polygon supplies centroid,
// mass and radius, while the raw one decides whether the vertex is held on the border.
CellRecord LloydRelax::computeCell(MeshVertex* vertex)
{
    CellRecord record;
    record.vertex = vertex;
    const Polygon raw = cellPolygon(vertex);
    const Polygon clipped = clipPolygon(raw, m_clip);
    if (!clipped.empty() && m_weight) {
        m_rasterizer.clearMoments();
        const int w = m_weight->width(), h = m_weight->height();
        for (const QPointF& p : clipped) {
            // NaN reads as 0 before it becomes an int.
            const double px = std::isfinite(p.x()) ? std::clamp(p.x(), 0.0, double(w - 1)) : 0.0;
            const double py = std::isfinite(p.y()) ? std::clamp(p.y(), 0.0, double(h - 1)) : 0.0;
            // The rasterizer takes pixel centres as corners, so coordinates are rounded to whole
            // pixels: 12.5 becomes 13.
            m_rasterizer.addPoint(roundHalfUp(px), roundHalfUp(py));
        }
        m_rasterizer.integrate();
        const double mass = m_rasterizer.mass();
        record.mass = mass;
        if (mass != 0) {
            record.x = m_rasterizer.momentX() / mass;
            record.y = m_rasterizer.momentY() / mass;
        }
        // A cell whose rounded polygon covers nothing keeps its geometric centroid rather than
        // jumping to the origin.
        if (mass == 0 || !std::isfinite(record.x) || !std::isfinite(record.y)) {
            const QPointF c = polygonCentroid(clipped);
            record.x = c.x();
            record.y = c.y();
        }
    } else if (!clipped.empty()) {
        const QPointF c = polygonCentroid(clipped);
        record.x = c.x();
        record.y = c.y();
    } else {
        record.x = vertex->x;
        record.y = vertex->y;
    }
    // The radius is the distance from the centroid to the farthest corner of the clipped cell;
    // relaxOnce() places the two halves of a split with it.
    if (record.mass > 0) {
        float radius = 0;
        for (const QPointF& p : clipped) {
            const float dx = float(p.x() - record.x), dy = float(p.y() - record.y);
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy));
        }
        record.radius = radius;
    }
    // A raw cell that reaches a side of the rectangle pins its vertex to that side. Hull cells do
    // so through their far points, which keeps the mesh's outline from shrinking towards the
    // centroids; the corner vertices are held in both directions. A pinned vertex gives up its
    // right to split.
    bool snapped = false;
    for (const QPointF& p : raw) {
        if (p.x() <= 0) {
            record.x = 0;
            snapped = true;
        } else if (p.x() >= m_maxX) {
            record.x = m_maxX;
            snapped = true;
        }
        if (p.y() <= 0) {
            record.y = 0;
            snapped = true;
        } else if (p.y() >= m_maxY) {
            record.y = m_maxY;
            snapped = true;
        }
    }
    if (snapped)
        record.flags &= ~CellRecord::MaySplit;
    return record;
}

// Measures the cells on the old mesh, marks splits, then triangulates the new positions. Measuring
// must be finished before anything is replaced, because neighbouring cells share the old
// triangles.
void LloydRelax::relaxOnce(int splitBudget)
{
    if (!m_mesh)
        return;
    updateCircumcenters();
    std::vector<CellRecord> records;
    records.reserve(m_mesh->vertices.size());
    double largest = 0;
    for (MeshVertex* v : m_mesh->vertices) {
        records.push_back(computeCell(v));
        largest = std::max(largest, records.back().mass);
    }

    if (splitBudget > 0 && largest > m_splitThreshold) {
        std::unordered_map<const MeshVertex*, size_t> byVertex;
        byVertex.reserve(records.size());
        // Heaviest first, so a small budget goes where the weight is. The index map is filled
        // after sorting, since it refers to the sorted order.
        std::sort(records.begin(), records.end(),
                  [](const CellRecord& a, const CellRecord& b) { return a.mass > b.mass; });
        for (size_t i = 0; i < records.size(); ++i)
            byVertex[records[i].vertex] = i;
        const size_t cap = m_mesh->triangles.size() + 1;
        int chosen = 0;
        for (size_t i = 0; i < records.size() && chosen < splitBudget; ++i) {
            CellRecord& r = records[i];
            if (r.mass < m_splitThreshold || !(r.flags & CellRecord::MaySplit))
                continue;
            r.flags |= CellRecord::Split;
            // One unit of budget per split, because two points replacing one add a single vertex.
            ++chosen;
            if (!r.vertex->triangle)
                continue;
            // Two corners of one triangle at the vertex may not split as well.
            const MeshTriangle* t = nullptr;
            hullFan(r.vertex, &t, cap);
            for (MeshVertex* other : t->corners) {
                if (other == r.vertex)
                    continue;
                const auto it = byVertex.find(other);
                if (it != byVertex.end())
                    records[it->second].flags &= ~CellRecord::MaySplit;
            }
        }
    }

    // Swapping empties the mesh for the new triangulation while the old objects stay reachable for
    // deletion. From here on just the values in the records are used, not their vertex pointers.
    std::vector<MeshVertex*> oldVertices;
    std::vector<MeshTriangle*> oldTriangles;
    oldVertices.swap(m_mesh->vertices);
    oldTriangles.swap(m_mesh->triangles);
    m_front->setMesh(m_mesh);
    m_front->beginInsert();
    const double w1 = m_weight ? m_weight->width() - 1 : 0, h1 = m_weight ? m_weight->height() - 1 : 0;
    for (const CellRecord& r : records) {
        if (r.flags & CellRecord::Split) {
            // The two points lie opposite each other across the centroid: x = 100, radius 5 and
            // angle 0 give 105 and 95. Clamping keeps them on the raster, since the radius can
            // reach past the border.
            const float angle = float(nextRandom()) / 32767.0f;
            const double cx = r.radius * std::cos(angle), cy = r.radius * std::sin(angle);
            m_front->addVertex(std::clamp(r.x + cx, 0.0, w1), std::clamp(r.y + cy, 0.0, h1));
            m_front->addVertex(std::clamp(r.x - cx, 0.0, w1), std::clamp(r.y - cy, 0.0, h1));
        } else {
            m_front->addVertex(r.x, r.y);
        }
    }
    for (MeshVertex* v : oldVertices)
        delete v;
    for (MeshTriangle* t : oldTriangles)
        delete t;
    m_front->endInsert();
}

// Triangulates the same points again in sorted order, so the order of insertion follows from
// position and no longer from the mass sorting in relaxOnce(). The coordinates are copied out
// before the vertices are deleted.
void LloydRelax::rebuildSorted()
{
    if (!m_mesh)
        return;
    std::vector<QPointF> points;
    points.reserve(m_mesh->vertices.size());
    for (const MeshVertex* v : m_mesh->vertices)
        points.push_back(position(v));
    // Plain (x, y) order: a tolerance in the comparison would not be a strict ordering.
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    for (MeshVertex* v : m_mesh->vertices)
        delete v;
    for (MeshTriangle* t : m_mesh->triangles)
        delete t;
    m_mesh->vertices.clear();
    m_mesh->triangles.clear();
    m_front->setMesh(m_mesh);
    m_front->beginInsert();
    for (const QPointF& p : points)
        m_front->addVertex(p.x(), p.y());
    m_front->endInsert();
}

// Runs the given number of passes and one more without splitting. The mesh stays the caller's.
// Cancellation is looked at between passes, when the triangulation is complete again, and leaves
// as RelaxCancelled. Without a weight image, threshold and budget are not applied.
void relaxMesh(DelaunayMesh* mesh, FilterWorker* worker, int progressFrom, int progressTo, int iterations,
               const Image* weight, double splitThreshold, int vertexBudget)
{
    LloydRelax relax(mesh);
    if (weight) {
        relax.setWeightImage(weight);
        relax.setSplitThreshold(splitThreshold);
        relax.setVertexBudget(vertexBudget);
    }
    const int budget = relax.vertexBudget();
    auto count = [&]() { return int(std::min<size_t>(mesh->vertices.size(), size_t(1) << 30)); };
    // With 304 vertices, a budget of 3000 and 20 iterations, 2696 / 5 allows up to 539 splits in
    // iterations 0, 4, 8, 12 and 16; the last iteration may use whatever is left. The passes
    // between let new points settle. The inner max avoids a division by zero below four
    // iterations.
    const int perStep = std::max(0, budget - count()) / std::max(1, iterations / 4);
    for (int i = 0; i < iterations; ++i) {
        int split = 0;
        if (i == iterations - 1)
            split = std::max(0, budget - count());
        else if (i % 4 == 0)
            split = perStep;
        relax.relaxOnce(split);
        if (worker) {
            worker->setProgress(int(float(progressFrom) + float(i) * float(progressTo - progressFrom) / float(iterations)));
            if (worker->isCanceled())
                throw RelaxCancelled();
        }
    }
    // The last iteration may just have split cells, so this pass spreads those points before the
    // final rebuild.
    relax.relaxOnce(0);
    relax.rebuildSorted();
    if (worker) {
        worker->setProgress(progressTo);
        if (worker->isCanceled())
            throw RelaxCancelled();
    }
}

} // namespace OGF
