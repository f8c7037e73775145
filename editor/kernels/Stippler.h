#pragma once

#include <QImage>
#include <QtGlobal>

#include <map>
#include <vector>

// What a stippling engine is made from.
struct StippleSettings {
    QImage image;
    quint32 count = 0;
    bool noOverlap = true;
    quint32 supersampling = 1;
};

// One boundary segment of one cell and the dot that owns the cell.
struct CellEdge {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float siteX = 0, siteY = 0;
};

struct StippleDot {
    float x = 0, y = 0, radius = 0;
    quint8 red = 0, green = 0, blue = 0;
};

class IStippler {
public:
    virtual void relaxOnce() = 0;
    virtual float displacement() const = 0;
    // Fills n dots; returns the largest radius.
    virtual float exportDots(StippleDot* dots) const = 0;
    virtual ~IStippler();
};

// Weighted Voronoi stippling: dots scattered by darkness, then moved again and again to the
// darkness-weighted centroids of their Voronoi cells; a dot's radius follows its cell's mean
// darkness and size. The band threads relax disjoint cells of one iteration at once.
class Stippler : public IStippler {
public:
    explicit Stippler(const StippleSettings& settings);
    ~Stippler() override;

    void relaxOnce() override;
    float displacement() const override { return m_displacement; }
    float exportDots(StippleDot* dots) const override;

    // The diagram of the current dots, and a new displacement sum of 0.
    void buildCells();
    // Moves the dot of cell i to the cell's centroid; returns the distance moved over the number
    // of cells, 0 beyond the last cell.
    double relaxCell(int i);
    // Band threads call this under the controller's shared mutex.
    void addDisplacement(double d);

    quint32 count() const { return m_settings.count; }
    int cellCount() const { return int(m_cells.size()); }
    const std::vector<CellEdge>& cell(int i) const { return m_cells[size_t(i)]; }

    // Darkness (20 for white, 235 for black) between the pixel centres around the point.
    float darknessAt(float x, float y) const;
    struct Centroid {
        float x = 0, y = 0, radius = 0;
    };
    Centroid weightedCentroid(float siteX, float siteY, const std::vector<CellEdge>& edges) const;

private:
    Stippler(const Stippler&) = delete;
    Stippler& operator=(const Stippler&) = delete;

    void buildEdgeMap();
    void moveToCentroids();

    std::map<double, std::vector<CellEdge>> m_edgeMap;
    std::vector<float> m_x;
    std::vector<float> m_y;
    std::vector<float> m_radius;
    float m_displacement;
    QImage m_image;
    std::vector<uchar> m_darkness;
    StippleSettings m_settings;
    std::vector<std::vector<CellEdge>> m_cells;
};
