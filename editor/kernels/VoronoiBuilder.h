#pragma once

#include <cstddef>
#include <deque>
#include <vector>

// One clipped Voronoi edge and the two sites it separates.
struct VoronoiEdge {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float siteAX = 0, siteAY = 0;
    float siteBX = 0, siteBY = 0;
};

// The Voronoi diagram of a set of points by Fortune's sweep line, its edges clipped to a box.
// One builder serves one diagram; every node it allocates lives in its own blocks until it ends.
class VoronoiBuilder {
public:
    VoronoiBuilder() = default;
    ~VoronoiBuilder() = default;

    // False (and no edges) when the diagram could not be built. Points at one position count
    // once; points that are no numbers are left out.
    bool build(const float* xs, const float* ys, std::size_t count, double minX, double maxX, double minY,
               double maxY, double minSiteDistance);
    const std::vector<VoronoiEdge>& edges() const { return m_edges; }

private:
    VoronoiBuilder(const VoronoiBuilder&) = delete;
    VoronoiBuilder& operator=(const VoronoiBuilder&) = delete;

    // Reference counts follow the sweep's sharing of sites and half-edges; the nodes themselves
    // are released all at once with their blocks.
    struct Site {
        double x = 0, y = 0;
        int index = 0;
        int refs = 0;
    };
    struct Edge {
        double a = 0, b = 0, c = 0;
        Site* ends[2] = {nullptr, nullptr};
        Site* regions[2] = {nullptr, nullptr};
        bool written = false;
    };
    struct HalfEdge {
        HalfEdge* left = nullptr;
        HalfEdge* right = nullptr;
        Edge* edge = nullptr;
        int refs = 0;
        int side = 0;
        Site* vertex = nullptr;
        double ystar = 0;
        HalfEdge* next = nullptr;
    };
    enum { Left = 0, Right = 1 };

    void sweep();

    Site* nextSite();
    Site* newVertex(double x, double y);
    Edge* bisect(Site* s1, Site* s2);
    Site* intersect(HalfEdge* h1, HalfEdge* h2);
    bool rightOf(HalfEdge* h, double x, double y) const;
    void endpoint(Edge* e, int side, Site* s);
    void clipLine(Edge* e);

    HalfEdge* newHalfEdge(Edge* e, int side);
    void listInsert(HalfEdge* after, HalfEdge* h);
    HalfEdge* hashed(int bucket);
    HalfEdge* leftBound(double x, double y);
    void listDelete(HalfEdge* h);
    Site* leftRegion(HalfEdge* h) const;
    Site* rightRegion(HalfEdge* h) const;

    int queueBucket(const HalfEdge* h);
    void queueInsert(HalfEdge* h, Site* v, double offset);
    void queueDelete(HalfEdge* h);
    bool queueEmpty() const { return m_queueCount == 0; }
    void queueMin(double* x, double* y);
    HalfEdge* queueExtractMin();

    std::vector<Site> m_sites;
    std::size_t m_nextSite = 0;
    Site* m_bottomSite = nullptr;
    double m_xmin = 0, m_xmax = 0, m_ymin = 0, m_ymax = 0;
    double m_deltaX = 1, m_deltaY = 1;
    double m_boxMinX = 0, m_boxMaxX = 0, m_boxMinY = 0, m_boxMaxY = 0;
    double m_minSiteDistance = 0;

    std::vector<HalfEdge*> m_listHash;
    HalfEdge* m_leftEnd = nullptr;
    HalfEdge* m_rightEnd = nullptr;
    std::vector<HalfEdge> m_queueHash;
    int m_queueCount = 0;
    int m_queueMin = 0;
    Edge m_deleted;

    // Blocks of nodes: a deque never moves what it holds.
    std::deque<Site> m_vertexBlocks;
    std::deque<Edge> m_edgeBlocks;
    std::deque<HalfEdge> m_halfEdgeBlocks;

    std::vector<VoronoiEdge> m_edges;
};
