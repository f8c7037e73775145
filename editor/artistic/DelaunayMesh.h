#pragma once

#include <vector>

struct MeshTriangle;

// A point of the low-poly mesh, in sample-image pixel units (pixel centres at integer positions).
struct MeshVertex {
    double x = 0;
    double y = 0;
    // One triangle it is a corner of; none until it is one.
    MeshTriangle* triangle = nullptr;
};

// Neighbour i lies across the edge opposite corner i (none on the hull); corners run
// counter-clockwise (y upward).
struct MeshTriangle {
    MeshTriangle* neighbours[3] = {nullptr, nullptr, nullptr};
    MeshVertex* corners[3] = {nullptr, nullptr, nullptr};
};

// The planar mesh of the low-poly filter: it owns its vertices and triangles, kept in insertion
// order.
class DelaunayMesh {
public:
    DelaunayMesh();
    ~DelaunayMesh();

    std::vector<MeshVertex*> vertices;
    std::vector<MeshTriangle*> triangles;

private:
    DelaunayMesh(const DelaunayMesh&) = delete;
    DelaunayMesh& operator=(const DelaunayMesh&) = delete;
};

namespace OGF {

// Collects points in a batch and turns them into the target mesh's Delaunay triangles with their
// adjacency. A batch always starts again from the mesh's current points.
class DelaunayShewchuk {
public:
    explicit DelaunayShewchuk(DelaunayMesh* mesh = nullptr);
    virtual ~DelaunayShewchuk();

    virtual void beginInsert();
    virtual void endInsert();
    virtual MeshVertex* addVertex(double x, double y);

    void setMesh(DelaunayMesh* mesh) { m_mesh = mesh; }
    DelaunayMesh* mesh() const { return m_mesh; }
    bool isInserting() const { return m_inserting; }

private:
    DelaunayShewchuk(const DelaunayShewchuk&) = delete;
    DelaunayShewchuk& operator=(const DelaunayShewchuk&) = delete;

    bool m_inserting = false;
    std::vector<MeshVertex*> m_batchVertices;
    std::vector<MeshTriangle*> m_batchTriangles;
    DelaunayMesh* m_mesh = nullptr;
};

} // namespace OGF
