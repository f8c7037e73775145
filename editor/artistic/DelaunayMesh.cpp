/*
 * Holds the low-poly mesh and fills it in batches. beginInsert rebuilds the mesh from copies of
 * its point positions, addVertex adds to both the mesh and the batch, and endInsert hands the
 * batch to triangulate and turns the returned indices into linked triangles. The calls belong in
 * that order: a second endInsert without a new beginInsert would add a second set of triangles.
 */
#include "editor/artistic/DelaunayMesh.h"

#include "editor/artistic/DelaunayTriangulator.h"

#include <utility>

DelaunayMesh::DelaunayMesh() = default;

DelaunayMesh::~DelaunayMesh()
{
    for (MeshVertex* v : vertices)
        delete v;
    for (MeshTriangle* t : triangles)
        delete t;
}

namespace OGF {

DelaunayShewchuk::DelaunayShewchuk(DelaunayMesh* mesh)
    : m_mesh(mesh)
{
}

DelaunayShewchuk::~DelaunayShewchuk() = default;

void DelaunayShewchuk::beginInsert()
{
    m_inserting = true;
    m_batchVertices.clear();
    m_batchTriangles.clear();
    if (!m_mesh)
        return;
    // Coordinates are copied out because the vertices are deleted next. MeshVertex and
    // MeshTriangle pointers taken from the mesh before this call dangle afterwards, though a point
    // keeps its place in the order.
    std::vector<std::pair<double, double>> positions;
    positions.reserve(m_mesh->vertices.size());
    for (const MeshVertex* v : m_mesh->vertices)
        positions.emplace_back(v->x, v->y);
    for (MeshVertex* v : m_mesh->vertices)
        delete v;
    for (MeshTriangle* t : m_mesh->triangles)
        delete t;
    m_mesh->vertices.clear();
    m_mesh->triangles.clear();
    for (const auto& p : positions)
        addVertex(p.first, p.second);
}

MeshVertex* DelaunayShewchuk::addVertex(double x, double y)
{
    if (!m_mesh)
        return nullptr;
    auto* v = new MeshVertex;
    v->x = x;
    v->y = y;
    m_mesh->vertices.push_back(v);
    m_batchVertices.push_back(v);
    return v;
}

void DelaunayShewchuk::endInsert()
{
    if (m_mesh) {
        std::vector<double> xy;
        xy.reserve(2 * m_batchVertices.size());
        for (const MeshVertex* v : m_batchVertices) {
            xy.push_back(v->x);
            xy.push_back(v->y);
        }
        const DelaunayTriangulation result = triangulate(xy);
        const int count = result.triangleCount();
        const size_t first = m_batchTriangles.size();
        m_mesh->triangles.reserve(m_mesh->triangles.size() + size_t(count));
        for (int k = 0; k < count; ++k) {
            auto* t = new MeshTriangle;
            for (int i = 0; i < 3; ++i) {
                // Triangulation index i is batch vertex i, since xy was filled in batch order:
                // index 5 was read from xy[10] and xy[11].
                MeshVertex* corner = m_batchVertices[size_t(result.triangles[size_t(3 * k + i)])];
                t->corners[i] = corner;
                corner->triangle = t;
            }
            m_mesh->triangles.push_back(t);
            m_batchTriangles.push_back(t);
        }
        // Links need a second pass: triangle 0 may border triangle 7, which does not exist yet
        // while triangle 0 is being built.
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < 3; ++i) {
                const int n = result.neighbours[size_t(3 * k + i)];
                m_batchTriangles[first + size_t(k)]->neighbours[i] =
                        n < 0 ? nullptr : m_batchTriangles[first + size_t(n)];
            }
    }
    m_inserting = false;
}

} // namespace OGF
