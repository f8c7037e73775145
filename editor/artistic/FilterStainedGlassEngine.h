#pragma once

#include <QtGlobal>

#include <array>

// The cellular pattern of the stained-glass filter: feature points per unit cell in a layout,
// cells coloured by the picture under their point, seams drawn in lead or mixed from both cells.
// Read-only once built, so every band thread may colour pixels with one engine.
class FilterStainedGlassEngine {
public:
    enum Layout { Random = 0, Square = 1, Hexagon = 2, Octagon = 3, Triangle = 4 };

    // number 4 squares, 6 hexagons, 8 octagons, 3 triangles, any other random points.
    explicit FilterStainedGlassEngine(float cellSize = 16.0f, int number = 4, bool border = true);
    virtual ~FilterStainedGlassEngine();

    quint32 pixelAt(int x, int y, const quint32* source, int width, int height) const;

    static Layout layoutForNumber(int number);
    float cellSize() const { return m_cellSize; }
    Layout layout() const { return m_layout; }
    // Seams between cells take the border colour, or with mixing half of each neighbour.
    bool mixesBorder() const { return m_mixBorder; }
    quint32 borderColor() const { return m_borderColor; }

private:
    struct Nearest {
        double distance[3];
        double x[3];
        double y[3];
    };
    void evalCell(double fx, double fy, int X, int Y, Nearest* nearest) const;
    void findNearest(double px, double py, Nearest* nearest) const;

    Layout m_layout;
    float m_cellSize;
    bool m_mixBorder;
    quint32 m_borderColor = 0xff000000u;
    std::array<uchar, 8192> m_counts{};
};
