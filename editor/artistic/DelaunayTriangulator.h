#pragma once

#include <vector>

namespace OGF {

// The triangulation engine behind the low-poly mesh's front end: the Delaunay triangulation of a
// point set, by incremental insertion with exact predicates. It answers in the form the front end
// reads: three point indices per triangle, counter-clockwise (y upward), and per triangle three
// neighbour indices, neighbour i across the edge opposite corner i, -1 on the hull.
// Of points at identical positions one is used; points that are not finite are left out, and so
// is everything when all points lie on one line.
struct DelaunayTriangulation {
    std::vector<int> triangles;
    std::vector<int> neighbours;
    int triangleCount() const { return int(triangles.size() / 3); }
};

// xy holds x, y pairs.
DelaunayTriangulation triangulate(const std::vector<double>& xy);

} // namespace OGF
