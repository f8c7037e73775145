/*
 * Builds a Delaunay triangulation by adding one point at a time. run drops non-finite points,
 * sorts the rest along a Hilbert curve, seeds one triangle ringed by three ghost triangles and
 * then inserts the other points. insert has locate walk to a triangle near the point, grows the
 * cavity of conflicting triangles from there and fans new triangles from the point to the cavity's
 * rim. Freed slots are reused, so a triangle number only has meaning while that triangle is alive;
 * run renumbers the finite survivors for the caller.
 */
#include "editor/artistic/DelaunayTriangulator.h"

#include "editor/artistic/RobustPredicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace OGF {

namespace {

// Triangles outside the hull join the hull edges to a vertex at infinity, so every point outside
// the hull falls into some triangle and the hull needs no special case.
constexpr int Infinite = -1;

// n[i] is the triangle across the edge from v[(i+1)%3] to v[(i+2)%3], and that neighbour holds the
// same edge reversed. A linked triangle with the infinite vertex keeps it in v[2], which is where
// the ghost tests look.
struct Tri {
    int v[3];
    int n[3];
    bool alive;
};

// Goes from the top bit down, adding s*s cells for each quadrant passed and turning the frame to
// suit the curve's next level. Coordinates must stay below 65536: (0, 0) gives 0 and (65535, 0)
// gives the last index, 2^32 - 1.
uint64_t hilbertIndex(uint32_t x, uint32_t y)
{
    const uint32_t n = 1u << 16;
    uint64_t d = 0;
    for (uint32_t s = n / 2; s > 0; s /= 2) {
        const uint32_t rx = (x & s) ? 1 : 0;
        const uint32_t ry = (y & s) ? 1 : 0;
        d += uint64_t(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

class Builder {
public:
    explicit Builder(const std::vector<double>& xy)
        : m_xy(xy)
    {
    }

    DelaunayTriangulation run();

private:
    // Infinite has to be filtered out before asking for a coordinate: -1 would become a huge index
    // here.
    double X(int i) const { return m_xy[size_t(2 * i)]; }
    double Y(int i) const { return m_xy[size_t(2 * i + 1)]; }
    bool same(int a, int b) const { return X(a) == X(b) && Y(a) == Y(b); }
    int orient(int a, int b, int p) const { return orientation(X(a), Y(a), X(b), Y(b), X(p), Y(p)); }
    bool ghost(int t) const { return m_t[size_t(t)].v[2] == Infinite; }
    // p lies strictly inside the segment ab, given that the three are collinear.
    bool between(int a, int b, int p) const
    {
        if (X(a) != X(b))
            return std::min(X(a), X(b)) < X(p) && X(p) < std::max(X(a), X(b));
        return std::min(Y(a), Y(b)) < Y(p) && Y(p) < std::max(Y(a), Y(b));
    }
    bool conflicts(int t, int p) const;
    int newTri(int a, int b, int c);
    int locate(int p);
    int scanFor(int p) const;
    void insert(int p);
    void normalize(int t);

    const std::vector<double>& m_xy;
    std::vector<Tri> m_t;
    std::vector<int> m_free;
    std::vector<unsigned> m_mark;
    unsigned m_stamp = 0;
    int m_last = -1;
    uint32_t m_walkSeed = 12345;
};

// Tells whether adding p destroys triangle t. A finite triangle goes when p is strictly inside its
// circumcircle, so four points on one circle keep the diagonal they have. A ghost goes when p is
// strictly beyond its hull edge, or on that edge between its ends; without the second case a point
// on the edge would form a flat triangle with it.
bool Builder::conflicts(int t, int p) const
{
    const Tri& tri = m_t[size_t(t)];
    if (tri.v[2] == Infinite) {
        const int o = orient(tri.v[0], tri.v[1], p);
        return o > 0 || (o == 0 && between(tri.v[0], tri.v[1], p));
    }
    const int a = tri.v[0], b = tri.v[1], c = tri.v[2];
    return inCircle(X(a), Y(a), X(b), Y(b), X(c), Y(c), X(p), Y(p)) > 0;
}

// m_mark grows in step with m_t. The push may move m_t, so a Tri reference must not be held across
// a call.
int Builder::newTri(int a, int b, int c)
{
    Tri tri{{a, b, c}, {-1, -1, -1}, true};
    if (!m_free.empty()) {
        const int t = m_free.back();
        m_free.pop_back();
        m_t[size_t(t)] = tri;
        return t;
    }
    m_t.push_back(tri);
    m_mark.push_back(0);
    return int(m_t.size() - 1);
}

// Turns v and n together, which keeps n[i] opposite v[i] and the winding unchanged: (p, Infinite,
// e1) becomes (e1, p, Infinite).
void Builder::normalize(int t)
{
    Tri& tri = m_t[size_t(t)];
    while (tri.v[0] == Infinite || tri.v[1] == Infinite) {
        std::rotate(tri.v, tri.v + 1, tri.v + 3);
        std::rotate(tri.n, tri.n + 1, tri.n + 3);
    }
}

int Builder::scanFor(int p) const
{
    for (int t = 0; t < int(m_t.size()); ++t) {
        const Tri& tri = m_t[size_t(t)];
        if (!tri.alive)
            continue;
        if (tri.v[2] == Infinite) {
            if (conflicts(t, p))
                return t;
        } else if (orient(tri.v[1], tri.v[2], p) >= 0 && orient(tri.v[2], tri.v[0], p) >= 0 &&
                   orient(tri.v[0], tri.v[1], p) >= 0) {
            return t;
        }
    }
    return -1;
}

// Walks from m_last towards p, crossing an edge that has p strictly on its far side. The step cap
// grows with the slot count, 80 for the first four slots, and a walk that exhausts it falls back
// to a linear scan.
int Builder::locate(int p)
{
    int t = m_last;
    const size_t cap = 4 * m_t.size() + 64;
    for (size_t step = 0; step < cap && t >= 0; ++step) {
        const Tri& tri = m_t[size_t(t)];
        if (tri.v[2] == Infinite) {
            const int u = tri.v[0], w = tri.v[1];
            const int o = orient(u, w, p);
            if (o > 0)
                return t;
            if (o < 0) {
                // p is on the inner side of the hull edge, and n[2] is the triangle behind that
                // edge.
                t = tri.n[2];
                continue;
            }
            if (between(u, w, p))
                return t;
            // On the hull edge's line beyond one end: go along the hull towards it.
            const bool beyondW = X(u) != X(w) ? (X(w) > X(u) ? X(p) > X(w) : X(p) < X(w))
                                              : (Y(w) > Y(u) ? Y(p) > Y(w) : Y(p) < Y(w));
            t = beyondW ? tri.n[0] : tri.n[1];
            continue;
        }
        // The edge tried first varies from step to step, but the seed starts at a fixed value, so
        // equal input gives an equal walk.
        m_walkSeed = m_walkSeed * 1103515245u + 12345u;
        const int first = int((m_walkSeed >> 16) % 3);
        bool moved = false;
        for (int k = 0; k < 3; ++k) {
            const int i = (first + k) % 3;
            if (orient(tri.v[(i + 1) % 3], tri.v[(i + 2) % 3], p) < 0) {
                t = tri.n[i];
                moved = true;
                break;
            }
        }
        if (!moved)
            return t;
    }
    return scanFor(p);
}

void Builder::insert(int p)
{
    const int start = locate(p);
    if (start < 0)
        return;
    // The triangle found either contains p or is a ghost whose edge p lies beyond or on, so a
    // vertex already at p's position can only be one of these corners.
    for (int corner : m_t[size_t(start)].v)
        if (corner != Infinite && same(corner, p))
            return;

    struct Edge {
        int e0, e1, outer, inner;
    };
    // A new stamp unmarks all slots at once, without clearing m_mark.
    ++m_stamp;
    std::vector<int> cavity{start};
    std::vector<Edge> boundary;
    m_mark[size_t(start)] = m_stamp;
    for (size_t k = 0; k < cavity.size(); ++k) {
        const int c = cavity[k];
        for (int i = 0; i < 3; ++i) {
            const int nb = m_t[size_t(c)].n[i];
            // Links are always whole; this only keeps a broken one from reading outside.
            if (nb < 0 || m_mark[size_t(nb)] == m_stamp)
                continue;
            if (conflicts(nb, p)) {
                m_mark[size_t(nb)] = m_stamp;
                cavity.push_back(nb);
            } else {
                const Tri& tri = m_t[size_t(c)];
                boundary.push_back({tri.v[(i + 1) % 3], tri.v[(i + 2) % 3], nb, c});
            }
        }
    }
    // Freeing comes before building so that the fan reuses these slots: a cavity of one triangle
    // has three rim edges, so one new triangle takes the old slot and two are appended.
    for (int c : cavity) {
        m_t[size_t(c)].alive = false;
        m_free.push_back(c);
    }

    std::vector<std::pair<int, int>> byStart;
    byStart.reserve(boundary.size());
    std::vector<int> made;
    made.reserve(boundary.size());
    for (const Edge& e : boundary) {
        const int nt = newTri(p, e.e0, e.e1);
        // A freed slot may be reused at once: mark it as no part of this cavity.
        m_mark[size_t(nt)] = 0;
        m_t[size_t(nt)].n[0] = e.outer;
        Tri& outer = m_t[size_t(e.outer)];
        // The outer triangle still points at a freed slot. Its copy of the edge runs the other
        // way, e1 to e0, and that side is relinked to the new triangle.
        for (int j = 0; j < 3; ++j)
            if (outer.v[(j + 1) % 3] == e.e1 && outer.v[(j + 2) % 3] == e.e0)
                outer.n[j] = nt;
        byStart.push_back({e.e0, nt});
        made.push_back(nt);
    }
    // Around p, the triangle ending at e1 meets the one starting at e1. With p still in slot 0
    // their shared edge is opposite slot 1 here and slot 2 there, so normalize has to wait until
    // this loop is done.
    for (int nt : made) {
        const int e1 = m_t[size_t(nt)].v[2];
        for (const auto& s : byStart) {
            if (s.first == e1) {
                m_t[size_t(nt)].n[1] = s.second;
                m_t[size_t(s.second)].n[2] = nt;
                break;
            }
        }
    }
    for (int nt : made)
        normalize(nt);
    // The old m_last may have been freed, so the next walk starts from a triangle just made.
    m_last = made.empty() ? m_last : made.front();
}

DelaunayTriangulation Builder::run()
{
    DelaunayTriangulation out;
    const int count = int(m_xy.size() / 2);
    std::vector<int> order;
    order.reserve(size_t(count));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(X(i)) || !std::isfinite(Y(i)))
            continue;
        if (order.empty()) {
            minX = maxX = X(i);
            minY = maxY = Y(i);
        }
        minX = std::min(minX, X(i));
        maxX = std::max(maxX, X(i));
        minY = std::min(minY, Y(i));
        maxY = std::max(maxY, Y(i));
        order.push_back(i);
    }
    if (order.size() < 3)
        return out;

    // Inserting along a space-filling curve keeps every walk short.
    const double spanX = maxX - minX, spanY = maxY - minY;
    std::vector<uint64_t> keys(size_t(count), 0);
    for (int i : order) {
        const double fx = spanX > 0 ? (X(i) - minX) / spanX : 0.0;
        const double fy = spanY > 0 ? (Y(i) - minY) / spanY : 0.0;
        keys[size_t(i)] = hilbertIndex(uint32_t(std::clamp(fx, 0.0, 1.0) * 65535.0),
                                       uint32_t(std::clamp(fy, 0.0, 1.0) * 65535.0));
    }
    // Stable, so of points at one position the lowest input index comes first and is the one kept.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });

    // The seed needs three points that are not on one line. Points passed over while looking for b
    // and c are not lost: the insert loop below takes them with the rest.
    const int a = order[0];
    size_t bi = 1;
    while (bi < order.size() && same(order[bi], a))
        ++bi;
    if (bi == order.size())
        return out;
    const int b = order[bi];
    size_t ci = bi + 1;
    while (ci < order.size() && orient(a, b, order[ci]) == 0)
        ++ci;
    if (ci == order.size())
        return out;
    int c = order[ci];
    int bb = b;
    if (orient(a, bb, c) < 0)
        std::swap(bb, c);

    const int t0 = newTri(a, bb, c);
    // Each ghost carries an edge of t0 reversed, so that the positive side of the edge is the
    // outside.
    const int g[3] = {newTri(c, bb, Infinite), newTri(a, c, Infinite), newTri(bb, a, Infinite)};
    const int first[4] = {t0, g[0], g[1], g[2]};
    // Link the first four by their shared edges.
    for (int s : first)
        for (int i = 0; i < 3; ++i) {
            const int p = m_t[size_t(s)].v[(i + 1) % 3], q = m_t[size_t(s)].v[(i + 2) % 3];
            for (int o : first) {
                if (o == s)
                    continue;
                for (int j = 0; j < 3; ++j)
                    if (m_t[size_t(o)].v[(j + 1) % 3] == q && m_t[size_t(o)].v[(j + 2) % 3] == p)
                        m_t[size_t(s)].n[i] = o;
            }
        }
    m_last = t0;
    for (size_t k = 1; k < order.size(); ++k)
        if (k != bi && k != ci)
            insert(order[k]);

    // Dead slots and ghosts stay at -1, so a link to a ghost comes out as the hull's -1. With
    // three points, slots 0 to 3 map to 0, -1, -1, -1.
    std::vector<int> index(m_t.size(), -1);
    int n = 0;
    for (size_t t = 0; t < m_t.size(); ++t)
        if (m_t[t].alive && !ghost(int(t)))
            index[t] = n++;
    out.triangles.reserve(size_t(3 * n));
    out.neighbours.reserve(size_t(3 * n));
    for (size_t t = 0; t < m_t.size(); ++t) {
        if (index[t] < 0)
            continue;
        for (int i = 0; i < 3; ++i) {
            out.triangles.push_back(m_t[t].v[i]);
            const int nb = m_t[t].n[i];
            out.neighbours.push_back(nb < 0 ? -1 : index[size_t(nb)]);
        }
    }
    return out;
}

} // namespace

DelaunayTriangulation triangulate(const std::vector<double>& xy)
{
    return Builder(xy).run();
}

} // namespace OGF
