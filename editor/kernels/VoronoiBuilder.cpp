/*
 * Computes a Voronoi diagram by moving a sweep line through the sites in rising y. sweep() merges
 * two streams of events: the sorted sites, and the circle events in a bucketed priority queue. The
 * beach line is a linked list of half-edges between two sentinels, with a bucket table over x as a
 * shortcut into it. Each edge is a line a*x + b*y = c whose ends are filled in as vertices are
 * found; clipLine() then cuts it to the box and appends it to m_edges. Nodes refer to each other
 * by raw pointer, so their containers must not move them during a sweep.
 */
#include "editor/kernels/VoronoiBuilder.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The range is tested while the value is still a double, because converting one that does not fit
// an int is undefined. With size 8, 7.3 gives 7 and -2 gives 0.
int clampBucket(double value, int size)
{
    // NaN and values far off the range land in the end buckets.
    if (!(value >= 0))
        return 0;
    if (value >= size - 1)
        return size - 1;
    return int(value);
}

} // namespace

bool VoronoiBuilder::build(const float* xs, const float* ys, std::size_t count, double minX, double maxX,
                           double minY, double maxY, double minSiteDistance)
{
    m_edges.clear();
    try {
        m_sites.clear();
        m_sites.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // A NaN would also break the ordering that std::sort relies on.
            if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
                continue;
            Site s;
            s.x = xs[i];
            s.y = ys[i];
            s.index = int(i);
            m_sites.push_back(s);
        }
        // The sweep takes sites in this order, and its tie rule for events uses the same y, then
        // x. Sorting also brings equal positions together for std::unique.
        std::sort(m_sites.begin(), m_sites.end(),
                  [](const Site& a, const Site& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
        // Two sites at one position would give a bisector of no direction.
        m_sites.erase(std::unique(m_sites.begin(), m_sites.end(),
                                  [](const Site& a, const Site& b) { return a.x == b.x && a.y == b.y; }),
                      m_sites.end());
        // Fewer than two sites have no edge between them; that is a success with an empty result.
        if (m_sites.size() < 2)
            return true;
        m_xmin = m_xmax = m_sites.front().x;
        for (const Site& s : m_sites) {
            m_xmin = std::min(m_xmin, s.x);
            m_xmax = std::max(m_xmax, s.x);
        }
        m_ymin = m_sites.front().y;
        m_ymax = m_sites.back().y;
        // Both spans are divisors in the bucket formulas, so sites all in one column or row get a
        // span of 1.
        m_deltaX = m_xmax - m_xmin > 0 ? m_xmax - m_xmin : 1;
        m_deltaY = m_ymax - m_ymin > 0 ? m_ymax - m_ymin : 1;
        m_boxMinX = minX;
        m_boxMaxX = maxX;
        m_boxMinY = minY;
        m_boxMaxY = maxY;
        m_minSiteDistance = minSiteDistance;
        m_nextSite = 0;
        sweep();
    } catch (const std::bad_alloc&) {
        m_edges.clear();
        m_edges.shrink_to_fit();
        return false;
    }
    return true;
}

VoronoiBuilder::Site* VoronoiBuilder::nextSite()
{
    // Hands out pointers into m_sites, which therefore must not grow or be reordered once the
    // sweep has begun.
    return m_nextSite < m_sites.size() ? &m_sites[m_nextSite++] : nullptr;
}

VoronoiBuilder::Site* VoronoiBuilder::newVertex(double x, double y)
{
    m_vertexBlocks.emplace_back();
    Site* v = &m_vertexBlocks.back();
    v->x = x;
    v->y = y;
    return v;
}

// The perpendicular bisector of two sites, scaled so that the larger coefficient is 1. For (0,0)
// and (4,2), c starts as 20 / 2 = 10, and dividing by dx = 4 gives x + 0.5y = 2.5, which holds at
// the midpoint (2,1). The sites must differ, or the divisor is 0. Callers pass the upper site
// second, since other methods read regions[1] as the top one.
VoronoiBuilder::Edge* VoronoiBuilder::bisect(Site* s1, Site* s2)
{
    m_edgeBlocks.emplace_back();
    Edge* e = &m_edgeBlocks.back();
    e->regions[0] = s1;
    e->regions[1] = s2;
    const double dx = s2->x - s1->x, dy = s2->y - s1->y;
    e->c = s1->x * dx + s1->y * dy + (dx * dx + dy * dy) * 0.5;
    if (std::abs(dx) > std::abs(dy)) {
        e->a = 1.0;
        e->b = dy / dx;
        e->c /= dx;
    } else {
        // With dx == dy this branch yields a = b = 1, which later tests of a == 1.0 take for a
        // steep edge; the line can be solved for either coordinate then.
        e->b = 1.0;
        e->a = dx / dy;
        e->c /= dy;
    }
    return e;
}

VoronoiBuilder::Site* VoronoiBuilder::intersect(HalfEdge* h1, HalfEdge* h2)
{
    Edge* e1 = h1->edge;
    Edge* e2 = h2->edge;
    // Sentinels have no edge and deleted half-edges carry the marker; neither can meet anything.
    if (!e1 || !e2 || e1 == &m_deleted || e2 == &m_deleted)
        return nullptr;
    if (e1->regions[1] == e2->regions[1])
        return nullptr;
    const double d = e1->a * e2->b - e1->b * e2->a;
    if (-1.0e-10 < d && d < 1.0e-10)
        return nullptr;
    // Cramer's rule: x = 2 and y = 3 give d = 1 and the point (2,3). Nearly parallel lines were
    // turned away above, before this division.
    const double xint = (e1->c * e2->b - e2->c * e1->b) / d;
    const double yint = (e2->c * e1->a - e1->c * e2->a) / d;
    HalfEdge* h;
    Edge* e;
    const Site* r1 = e1->regions[1];
    const Site* r2 = e2->regions[1];
    // The lines cross, but a half-edge covers only one side of its top site. The edge with the
    // lower top site decides whether the crossing lies on the covered side.
    if (r1->y < r2->y || (r1->y == r2->y && r1->x < r2->x)) {
        h = h1;
        e = e1;
    } else {
        h = h2;
        e = e2;
    }
    const bool rightOfSite = xint >= e->regions[1]->x;
    if ((rightOfSite && h->side == Left) || (!rightOfSite && h->side == Right))
        return nullptr;
    return newVertex(xint, yint);
}

// Whether the point lies right of the half-edge's piece of the beach line.
bool VoronoiBuilder::rightOf(HalfEdge* h, double px, double py) const
{
    // Reads the edge and its sites without a check, so h must not be a sentinel.
    const Edge* e = h->edge;
    const Site* top = e->regions[1];
    const bool rightOfSite = px > top->x;
    if (rightOfSite && h->side == Left)
        return true;
    if (!rightOfSite && h->side == Right)
        return false;
    bool above;
    if (e->a == 1.0) {
        const double dyp = py - top->y;
        const double dxp = px - top->x;
        // Set when the cheap comparison already settles the answer; otherwise the full parabola
        // test below decides.
        bool fast = false;
        if ((!rightOfSite && e->b < 0.0) || (rightOfSite && e->b >= 0.0)) {
            above = dyp >= e->b * dxp;
            fast = above;
        } else {
            above = px + py * e->b > e->c;
            if (e->b < 0.0)
                above = !above;
            if (!above)
                fast = true;
        }
        if (!fast) {
            const double dxs = top->x - e->regions[0]->x;
            above = e->b * (dxp * dxp - dyp * dyp) < dxs * dyp * (1.0 + 2.0 * dxp / dxs + e->b * e->b);
            if (e->b < 0.0)
                above = !above;
        }
    } else {
        // Compares the sweep line's distance from the edge point at px with that point's distance
        // to the top site, both squared to avoid a root. For sites (0,0) and (0,2) the edge is y =
        // 1; the point (3,5) gives 16 > 9 + 1, so it lies left of the Right half-edge, whose break
        // is at x = 3.87.
        const double yl = e->c - e->a * px;
        const double t1 = py - yl;
        const double t2 = px - top->x;
        const double t3 = yl - top->y;
        above = t1 * t1 > t2 * t2 + t3 * t3;
    }
    return h->side == Left ? above : !above;
}

void VoronoiBuilder::endpoint(Edge* e, int side, Site* s)
{
    e->ends[side] = s;
    // Left and Right are 0 and 1, so Right - side is the other end. The edge is finished once both
    // are known.
    if (!e->ends[Right - side])
        return;
    clipLine(e);
}

void VoronoiBuilder::clipLine(Edge* e)
{
    if (e->written)
        return;
    // An edge can have both halves on the beach line at the end and would be written twice. The
    // mark is set before the tests below, so a rejected edge is not tried again either.
    e->written = true;
    const Site* a = e->regions[0];
    const Site* b = e->regions[1];
    const double sdx = b->x - a->x, sdy = b->y - a->y;
    if (std::sqrt(sdx * sdx + sdy * sdy) < m_minSiteDistance)
        return;
    const double pxmin = m_boxMinX, pxmax = m_boxMaxX, pymin = m_boxMinY, pymax = m_boxMaxY;
    const Site* s1;
    const Site* s2;
    // Orders the ends so that s1 has the smaller y on a steep edge and the smaller x on a flat
    // one. A null end means the edge runs on to the box.
    if (e->a == 1.0 && e->b >= 0.0) {
        s1 = e->ends[1];
        s2 = e->ends[0];
    } else {
        s1 = e->ends[0];
        s2 = e->ends[1];
    }
    double x1, y1, x2, y2;
    // Steep edges are cut in y first, then in x. In a box of 0..10, x + 0.5y = 2.5 without ends
    // starts as (2.5,0) to (-2.5,10); the second point is moved to x = 0, y = 2.5 / 0.5 = 5.
    if (e->a == 1.0) {
        y1 = pymin;
        if (s1 && s1->y > pymin)
            y1 = s1->y;
        if (y1 > pymax)
            y1 = pymax;
        x1 = e->c - e->b * y1;
        y2 = pymax;
        if (s2 && s2->y < pymax)
            y2 = s2->y;
        if (y2 < pymin)
            y2 = pymin;
        x2 = e->c - e->b * y2;
        // Also keeps the divisions below from a zero b: a vertical edge has x1 == x2, so if one
        // lies outside, both do and it leaves here.
        if ((x1 > pxmax && x2 > pxmax) || (x1 < pxmin && x2 < pxmin))
            return;
        if (x1 > pxmax) {
            x1 = pxmax;
            y1 = (e->c - x1) / e->b;
        }
        if (x1 < pxmin) {
            x1 = pxmin;
            y1 = (e->c - x1) / e->b;
        }
        if (x2 > pxmax) {
            x2 = pxmax;
            y2 = (e->c - x2) / e->b;
        }
        if (x2 < pxmin) {
            x2 = pxmin;
            y2 = (e->c - x2) / e->b;
        }
    } else {
        x1 = pxmin;
        if (s1 && s1->x > pxmin)
            x1 = s1->x;
        if (x1 > pxmax)
            x1 = pxmax;
        y1 = e->c - e->a * x1;
        x2 = pxmax;
        if (s2 && s2->x < pxmax)
            x2 = s2->x;
        if (x2 < pxmin)
            x2 = pxmin;
        y2 = e->c - e->a * x2;
        // The same guard for a horizontal edge, where a is 0 and y1 equals y2.
        if ((y1 > pymax && y2 > pymax) || (y1 < pymin && y2 < pymin))
            return;
        if (y1 > pymax) {
            y1 = pymax;
            x1 = (e->c - y1) / e->a;
        }
        if (y1 < pymin) {
            y1 = pymin;
            x1 = (e->c - y1) / e->a;
        }
        if (y2 > pymax) {
            y2 = pymax;
            x2 = (e->c - y2) / e->a;
        }
        if (y2 < pymin) {
            y2 = pymin;
            x2 = (e->c - y2) / e->a;
        }
    }
    // An edge beyond the box's top or bottom (left or right) comes out squeezed onto that side.
    if (float(x1) == float(x2) && float(y1) == float(y2))
        return;
    VoronoiEdge out;
    out.x1 = float(x1);
    out.y1 = float(y1);
    out.x2 = float(x2);
    out.y2 = float(y2);
    out.siteAX = float(a->x);
    out.siteAY = float(a->y);
    out.siteBX = float(b->x);
    out.siteBY = float(b->y);
    m_edges.push_back(out);
}

VoronoiBuilder::HalfEdge* VoronoiBuilder::newHalfEdge(Edge* e, int side)
{
    m_halfEdgeBlocks.emplace_back();
    HalfEdge* h = &m_halfEdgeBlocks.back();
    h->edge = e;
    h->side = side;
    return h;
}

void VoronoiBuilder::listInsert(HalfEdge* after, HalfEdge* h)
{
    h->left = after;
    h->right = after->right;
    // The old right neighbour is reached through after->right, so it must be relinked before that
    // pointer changes.
    after->right->left = h;
    after->right = h;
}

VoronoiBuilder::HalfEdge* VoronoiBuilder::hashed(int bucket)
{
    // Out-of-range buckets give null, which lets leftBound() search outwards on both sides without
    // its own bounds checks.
    if (bucket < 0 || bucket >= int(m_listHash.size()))
        return nullptr;
    HalfEdge* h = m_listHash[size_t(bucket)];
    if (!h || h->edge != &m_deleted)
        return h;
    // The bucket still points at a deleted half-edge: forget it.
    m_listHash[size_t(bucket)] = nullptr;
    --h->refs;
    return nullptr;
}

// The half-edge immediately left of the point on the beach line.
VoronoiBuilder::HalfEdge* VoronoiBuilder::leftBound(double px, double py)
{
    const int size = int(m_listHash.size());
    // Maps px to a bucket: with m_xmin 0, a span of 100 and 8 buckets, 30 gives 2.4, so bucket 2.
    // The entry is only a starting point for the walk below.
    const int bucket = clampBucket((px - m_xmin) / m_deltaX * size, size);
    HalfEdge* h = hashed(bucket);
    if (!h) {
        // This search ends with a half-edge, because the first and last buckets keep the
        // sentinels, which are never marked deleted.
        for (int i = 1; i < size; ++i) {
            if ((h = hashed(bucket - i)) != nullptr)
                break;
            if ((h = hashed(bucket + i)) != nullptr)
                break;
        }
    }
    // Walks right past each half-edge the point is right of, then one step back; otherwise walks
    // left to the first such one. The sentinel tests come before rightOf(), which would
    // dereference their null edge.
    if (h == m_leftEnd || (h != m_rightEnd && rightOf(h, px, py))) {
        do {
            h = h->right;
        } while (h != m_rightEnd && rightOf(h, px, py));
        h = h->left;
    } else {
        do {
            h = h->left;
        } while (h != m_leftEnd && !rightOf(h, px, py));
    }
    // Remembers the result as a hint for later lookups nearby. The end buckets are left out so
    // that they go on holding the sentinels.
    if (bucket > 0 && bucket < size - 1) {
        if (m_listHash[size_t(bucket)])
            --m_listHash[size_t(bucket)]->refs;
        m_listHash[size_t(bucket)] = h;
        ++h->refs;
    }
    return h;
}

void VoronoiBuilder::listDelete(HalfEdge* h)
{
    h->left->right = h->right;
    h->right->left = h->left;
    // Buckets may still point here, so the node stays readable and the marker tells hashed() to
    // drop it. The edge pointer is lost, so callers must use it beforehand.
    h->edge = &m_deleted;
}

VoronoiBuilder::Site* VoronoiBuilder::leftRegion(HalfEdge* h) const
{
    // Beyond the sentinels lies the region of the lowest site, the one the sweep starts with.
    if (!h->edge)
        return m_bottomSite;
    return h->side == Left ? h->edge->regions[Left] : h->edge->regions[Right];
}

VoronoiBuilder::Site* VoronoiBuilder::rightRegion(HalfEdge* h) const
{
    if (!h->edge)
        return m_bottomSite;
    return h->side == Left ? h->edge->regions[Right] : h->edge->regions[Left];
}

// The bucket never falls as ystar rises, so the first filled bucket holds the earliest event.
// m_queueMin is lowered here whenever an event lands before it.
int VoronoiBuilder::queueBucket(const HalfEdge* h)
{
    const int size = int(m_queueHash.size());
    const int bucket = clampBucket((h->ystar - m_ymin) / m_deltaY * size, size);
    if (bucket < m_queueMin)
        m_queueMin = bucket;
    return bucket;
}

void VoronoiBuilder::queueInsert(HalfEdge* h, Site* v, double offset)
{
    h->vertex = v;
    ++v->refs;
    // The circle event falls due when the sweep line reaches the top of the circle around v: a
    // vertex at y = 4 with radius 5 is due at 9.
    h->ystar = v->y + offset;
    HalfEdge* last = &m_queueHash[size_t(queueBucket(h))];
    HalfEdge* next;
    // Each bucket entry is the head of a list kept sorted by ystar, then by the vertex's x.
    while ((next = last->next) != nullptr &&
           (h->ystar > next->ystar || (h->ystar == next->ystar && v->x > next->vertex->x)))
        last = next;
    h->next = last->next;
    last->next = h;
    ++m_queueCount;
}

void VoronoiBuilder::queueDelete(HalfEdge* h)
{
    // A null vertex means not queued, so callers need not check. An extracted half-edge keeps its
    // vertex and must not be passed here, as the search below would not find it.
    if (!h->vertex)
        return;
    HalfEdge* last = &m_queueHash[size_t(queueBucket(h))];
    while (last->next != h)
        last = last->next;
    last->next = h->next;
    --m_queueCount;
    --h->vertex->refs;
    h->vertex = nullptr;
}

void VoronoiBuilder::queueMin(double* x, double* y)
{
    // Needs a non-empty queue, or the scan would run past the last bucket. It also leaves
    // m_queueMin on the bucket that queueExtractMin() reads, so it has to run before each
    // extraction.
    while (!m_queueHash[size_t(m_queueMin)].next)
        ++m_queueMin;
    const HalfEdge* first = m_queueHash[size_t(m_queueMin)].next;
    *x = first->vertex->x;
    *y = first->ystar;
}

VoronoiBuilder::HalfEdge* VoronoiBuilder::queueExtractMin()
{
    HalfEdge* current = m_queueHash[size_t(m_queueMin)].next;
    m_queueHash[size_t(m_queueMin)].next = current->next;
    --m_queueCount;
    return current;
}

void VoronoiBuilder::sweep()
{
    // Table sizes grow with the square root of the site count: 12 sites give root 4, so 16 queue
    // buckets and 8 list buckets.
    const int root = int(std::sqrt(double(m_sites.size()) + 4));
    m_queueHash.assign(size_t(4 * root), HalfEdge());
    m_queueCount = 0;
    m_queueMin = 0;
    m_listHash.assign(size_t(2 * root), nullptr);
    m_leftEnd = newHalfEdge(nullptr, Left);
    m_rightEnd = newHalfEdge(nullptr, Left);
    m_leftEnd->right = m_rightEnd;
    m_rightEnd->left = m_leftEnd;
    m_listHash.front() = m_leftEnd;
    m_listHash.back() = m_rightEnd;

    // The lowest site begins as the whole beach line and makes no edge until the next one arrives.
    m_bottomSite = nextSite();
    Site* site = nextSite();
    double eventX = 0, eventY = 0;
    for (;;) {
        if (!queueEmpty())
            queueMin(&eventX, &eventY);
        // The earlier event goes first, in y and then x. eventX and eventY are stale while the
        // queue is empty, so that test precedes their use.
        if (site && (queueEmpty() || site->y < eventY || (site->y == eventY && site->x < eventX))) {
            // A site event: the new arc splits the arc above it.
            HalfEdge* lbnd = leftBound(site->x, site->y);
            HalfEdge* rbnd = lbnd->right;
            Site* bot = rightRegion(lbnd);
            Edge* e = bisect(bot, site);
            // The new edge enters as two half-edges, Left then Right, with the new site's arc
            // between them.
            HalfEdge* bisector = newHalfEdge(e, Left);
            listInsert(lbnd, bisector);
            if (Site* p = intersect(lbnd, bisector)) {
                // A half-edge holds one queued vertex at a time, so the meeting with its former
                // neighbour is removed before the new one goes in.
                queueDelete(lbnd);
                queueInsert(lbnd, p, std::hypot(p->x - site->x, p->y - site->y));
            }
            lbnd = bisector;
            bisector = newHalfEdge(e, Right);
            listInsert(lbnd, bisector);
            if (Site* p = intersect(bisector, rbnd))
                queueInsert(bisector, p, std::hypot(p->x - site->x, p->y - site->y));
            site = nextSite();
        } else if (!queueEmpty()) {
            // A circle event: an arc vanishes and its two edges meet in a vertex.
            HalfEdge* lbnd = queueExtractMin();
            HalfEdge* llbnd = lbnd->left;
            HalfEdge* rbnd = lbnd->right;
            HalfEdge* rrbnd = rbnd->right;
            Site* bot = leftRegion(lbnd);
            Site* top = rightRegion(rbnd);
            Site* v = lbnd->vertex;
            // Both ends are recorded while the half-edges still point at their edges; listDelete()
            // replaces those pointers.
            endpoint(lbnd->edge, lbnd->side, v);
            endpoint(rbnd->edge, rbnd->side, v);
            listDelete(lbnd);
            queueDelete(rbnd);
            listDelete(rbnd);
            int side = Left;
            // bisect() needs the upper site second. Swapping the two also changes which half of
            // the new edge continues along the beach line.
            if (bot->y > top->y) {
                std::swap(bot, top);
                side = Right;
            }
            Edge* e = bisect(bot, top);
            HalfEdge* bisector = newHalfEdge(e, side);
            listInsert(llbnd, bisector);
            // The new edge starts at v, so that end is known at once; the half-edge just inserted
            // will supply the other.
            endpoint(e, Right - side, v);
            if (Site* p = intersect(llbnd, bisector)) {
                queueDelete(llbnd);
                queueInsert(llbnd, p, std::hypot(p->x - bot->x, p->y - bot->y));
            }
            if (Site* p = intersect(bisector, rrbnd))
                queueInsert(bisector, p, std::hypot(p->x - bot->x, p->y - bot->y));
        } else {
            break;
        }
    }
    // Half-edges still on the beach line belong to edges lacking at least one end; clipLine() runs
    // those out to the box.
    for (HalfEdge* h = m_leftEnd->right; h != m_rightEnd; h = h->right)
        clipLine(h->edge);
}
