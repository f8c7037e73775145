#pragma once

#include "editor/artistic/OgfImage.h"

#include <QPointF>

#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

class DelaunayMesh;
class FilterWorker;
struct MeshTriangle;
struct MeshVertex;

namespace OGF {

class DelaunayShewchuk;

// The C library's small generator (values 0 to 32767), kept per thread, so that a seeded run
// places the same points on every platform.
void seedRandom(unsigned seed);
int nextRandom();

using Polygon = std::vector<QPointF>;

QPointF circumcenter(const QPointF& a, const QPointF& b, const QPointF& c);
double signedArea(const Polygon& polygon);
// The area centroid; the first point when the area is below 1e-30.
QPointF polygonCentroid(const Polygon& polygon);
// False for parallel lines.
bool intersectSegmentLine(const QPointF& a, const QPointF& b, const QPointF& p, const QPointF& q, QPointF* hit);
// The part of the subject on the inner side of p → q (where the orientation is at most 0).
Polygon clipByHalfPlane(const Polygon& subject, const QPointF& p, const QPointF& q);
// Sutherland–Hodgman against every directed edge of a clip polygon of negative signed area.
Polygon clipPolygon(const Polygon& subject, const Polygon& clip);

// Weighted mass and first moments of an integer polygon over a float weight image, each pixel
// counted by the part of its square the polygon covers.
class CellRasterizer {
public:
    CellRasterizer();

    void setImage(const Image* image);
    const Image* image() const { return m_image; }
    void setPolygon(const std::vector<int>& xs, const std::vector<int>& ys);
    void addPoint(int x, int y);
    void clearMoments();
    void integrate();

    double mass() const { return m_mass; }
    double momentX() const { return m_sumX; }
    double momentY() const { return m_sumY; }
    // Coverage of pixel (x, y) after the last integration, inside that polygon's bounding box.
    double coverage(int x, int y) const;

private:
    double& cover(int x, int y);
    // Spans and partial coverage of one edge, walked pixel by pixel.
    void scanEdge(int x0, int y0, int x1, int y1, double orientation);

    const Image* m_image = nullptr;
    int m_width = 0;
    int m_height = 0;
    double m_mass = 0;
    double m_sumX = 0;
    double m_sumY = 0;
    double m_centroid[2] = {0, 0};
    const unsigned char* m_data = nullptr;
    int m_bytesPerPixel = 0;
    std::vector<int> m_left;
    std::vector<int> m_right;
    std::vector<int> m_xs;
    std::vector<int> m_ys;
    std::unique_ptr<Image> m_coverage;
    // Scratch polygons for the vertex pixels, kept between cells.
    std::vector<QPointF> m_centres;
    std::vector<QPointF> m_clipA;
    std::vector<QPointF> m_clipB;
};

struct CellRecord {
    enum Flag { Split = 1, MaySplit = 2 };
    int flags = MaySplit;
    MeshVertex* vertex = nullptr;
    double x = 0;
    double y = 0;
    double mass = 0;
    double radius = 0;
};

// Lloyd relaxation of a mesh's points: each moves to the (weighted) centroid of its Voronoi cell
// clipped to the rectangle of its points, the heaviest cells may split in two, and the points are
// triangulated again.
class LloydRelax {
public:
    explicit LloydRelax(DelaunayMesh* mesh);
    virtual ~LloydRelax();
    virtual void setMesh(DelaunayMesh* mesh);

    // Only a raster of encoding 7 (one float a pixel) is bound; another leaves the cells unweighted.
    void setWeightImage(const Image* image);
    void setSplitThreshold(double threshold) { m_splitThreshold = threshold; }
    void setVertexBudget(int budget) { m_vertexBudget = budget; }
    double splitThreshold() const { return m_splitThreshold; }
    int vertexBudget() const { return m_vertexBudget; }
    double maxX() const { return m_maxX; }
    double maxY() const { return m_maxY; }

    void relaxOnce(int splitBudget);
    void rebuildSorted();
    void updateCircumcenters();
    CellRecord computeCell(MeshVertex* vertex);
    Polygon cellPolygon(const MeshVertex* vertex) const;

private:
    LloydRelax(const LloydRelax&) = delete;
    LloydRelax& operator=(const LloydRelax&) = delete;

    std::unordered_map<const MeshTriangle*, QPointF> m_circumcenters;
    DelaunayShewchuk* m_front;
    const Image* m_weight = nullptr;
    CellRasterizer m_rasterizer;
    Polygon m_clip;
    double m_splitThreshold = 1e30;
    int m_vertexBudget = 1000000;
    DelaunayMesh* m_mesh = nullptr;
    double m_maxX = 0;
    double m_maxY = 0;
};

// Thrown out of a relaxation whose run the worker's controller cancelled.
struct RelaxCancelled : std::exception {
    const char* what() const noexcept override { return "relaxation cancelled"; }
};

// The relaxation schedule: iterations with a split budget spread over every fourth of them, one
// more without splits and the sorted rebuild. The worker gives progress and the cancel flag;
// a cancelled run throws RelaxCancelled.
void relaxMesh(DelaunayMesh* mesh, FilterWorker* worker, int progressFrom, int progressTo, int iterations,
               const Image* weight, double splitThreshold, int vertexBudget);

} // namespace OGF
