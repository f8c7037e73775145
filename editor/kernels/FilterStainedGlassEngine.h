#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

// The cellular pattern of the stained-glass filter: feature points per unit cell in a layout,
// cells coloured by the picture under their point, seams drawn in lead or mixed from both cells.
// Read-only once built, so every band thread may colour pixels with one engine.
class FilterStainedGlassEngine {
public:
    enum Layout { Random = 0, Square = 1, Hexagon = 2, Octagon = 3, Triangle = 4 };

    // number 4 squares, 6 hexagons, 8 octagons, 3 triangles, any other random points.
    explicit FilterStainedGlassEngine(float cellSize = 16.0f, int number = 4, bool border = true);
    virtual ~FilterStainedGlassEngine();

    // The output pixel at (x, y); const once generated, so band threads share one engine.
    quint32 pixelAt(int x, int y, const quint32* source, int width, int height) const;

    // number as in the constructor; call before setRandom, whose amplitude depends on the layout.
    void setNumber(int number);
    void setRandom(bool random);
    void setBorder(bool border) { m_mixBorder = !border; }
    void setCellSize(float cellSize);
    // The cell grid and the seed-point jitter for a picture of this size.
    void generate(int width, int height);

    static Layout layoutForNumber(int number);
    float cellSize() const { return m_cellSize; }
    Layout layout() const { return m_layout; }
    // Seams between cells take the border colour, or with mixing half of each neighbour.
    bool mixesBorder() const { return m_mixBorder; }
    float amplitude() const { return m_amplitude; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    quint32 borderColor() const { return m_borderColor; }

private:
    struct Nearest {
        double distance[3];
        double x[3];
        double y[3];
    };
    void evalCell(double fx, double fy, int X, int Y, Nearest* nearest) const;
    void findNearest(double px, double py, Nearest* nearest) const;
    // Offset of base point k of cell (X, Y) in offset cell coordinates; 0 without jitter.
    void jitter(int X, int Y, int k, double* x, double* y) const;

    Layout m_layout;
    float m_cellSize;
    bool m_mixBorder;
    quint32 m_borderColor = 0xff000000u;
    float m_amplitude = 0.0f;
    int m_columns = 1;
    int m_rows = 1;
    // Eight floats per cell over columns -1 .. columns + 1 and rows -1 .. rows + 1; empty when
    // the amplitude is 0, every offset then being 0.
    std::vector<float> m_jitter;
    std::array<uchar, 8192> m_counts{};
};
