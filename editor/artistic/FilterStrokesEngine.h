#pragma once

#include <QMutex>
#include <QPointF>
#include <QSize>
#include <QVector>

// State of the strokes filter: the random strokes and the coarse grid of cells, each holding the
// grid position it takes its colour from. Strokes are drawn into the grid by several band threads
// at once; a cell keeps the stroke of the highest index that reached it, which is what drawing
// the whole list in order on one thread gives, so the result does not depend on the band split.
class FilterStrokesEngine {
public:
    enum Mode { Lines = 0, Crosshatch = 1, Squares = 2, Disks = 3 };

    struct Stroke {
        int x = 0;
        int y = 0;
        int length = 0;
    };

    // Lays out the grid (long side at most 1024) and draws count strokes from the seed.
    void setup(QSize imageSize, int amount, double angleDegrees, int count, quint32 seed, int mode = Lines);

    int mode() const { return m_mode; }
    int strokeCount() const { return m_strokes.size(); }
    QSize gridSize() const { return QSize(m_gridWidth, m_gridHeight); }
    const Stroke& stroke(int n) const { return m_strokes[n]; }
    // The grid position cell (gx, gy) takes its colour from.
    QPointF cellSource(int gx, int gy) const;

    void drawLine(int n, bool perpendicular);
    void drawCross(int n);
    void composePixel(int x, int y, const uint* source, uint* destination, int width, int height) const;

private:
    void setCell(int gx, int gy, int n, float sx, float sy);

    int m_mode = Lines;
    int m_amount = 0;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    double m_cos = 1, m_sin = 0, m_cosPerpendicular = 0, m_sinPerpendicular = 1;
    QVector<Stroke> m_strokes;
    QVector<float> m_cells; // two floats per cell: source x, source y in grid units
    QVector<int> m_owner;   // index of the stroke that set the cell, -1 while untouched
    QMutex m_mutex;
};
