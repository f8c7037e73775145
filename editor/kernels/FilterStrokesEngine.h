#pragma once

#include <QMutex>
#include <QPointF>
#include <QVector>
#include <QtGlobal>

// One mark of the strokes filter: its centre on the working grid and, for strokes, its half length.
struct StrokeSeed {
    int x = 0;
    int y = 0;
    quint16 length = 0;
};

// The strokes filter's state: the random seeds and a working grid of at most 1024 cells per side
// whose cells hold the grid position they take their colour from. Phase 1 draws the marks into
// the grid from several band threads at once; phase 2 paints every pixel from it.
//
// A contested cell keeps the mark of the highest seed index, and each mark draws its jitter and
// dab holes from a generator of its own, seeded by its index: the grid is then what drawing the
// seeds in order on one thread gives, whatever the band split.
class FilterStrokesEngine {
public:
    enum Type { SprayedStrokes = 0, Crosshatch = 1, Square = 2, Circle = 3 };

    FilterStrokesEngine();

    void setAngle(double degrees);
    void setSize(int width, int height);
    // Seeds for the amount (at least 1) and the stroke type; the same size, amount and type give
    // the same seeds.
    void generate(int amount, int type);

    void drawLine(int index, bool second);
    void drawCrosshatch(int index);
    void drawSquare(int index);
    void drawDisc(int index);
    void renderPixel(int x, int y, const quint32* source, quint32* destination, int width, int height) const;

    int type() const { return m_type; }
    int amount() const { return m_amount; }
    int seedCount() const { return m_seeds.size(); }
    const StrokeSeed& seed(int index) const { return m_seeds[index]; }
    int gridWidth() const { return m_gridWidth; }
    int gridHeight() const { return m_gridHeight; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    float spread() const { return m_spread; }
    void setSpread(float spread) { m_spread = spread; }
    // The grid position cell (column, row) shows.
    QPointF cellSource(int column, int row) const;

private:
    // The mark being drawn: its seed index and its own generator.
    struct Mark {
        int index;
        quint32 state;
        int next();
    };

    Mark markFor(int index) const;
    void stamp(int seedX, int seedY, int column, int row, Mark& mark);
    void setCell(int column, int row, int index, float x, float y);
    void drawLineLocked(const StrokeSeed& seed, bool second, Mark& mark);
    bool inside(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < m_gridWidth && row < m_gridHeight;
    }

    QVector<StrokeSeed> m_seeds;
    QVector<float> m_map; // (x, y) per cell, row by row
    int m_amount = 1;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    float m_density = 1.0f;
    float m_spread = 0.5f;
    int m_jitterSamples = 10;
    int m_randomSeed = 567;
    int m_type = SprayedStrokes;
    float m_cos = 1, m_sin = 0, m_cos90 = 0, m_sin90 = 1;
    QVector<int> m_owner; // seed index that set each cell, -1 while it shows itself
    QMutex m_mutex;
};
