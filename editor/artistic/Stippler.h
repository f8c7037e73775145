#pragma once

#include <QImage>
#include <QPointF>
#include <QVector>

#include <vector>

// Weighted Voronoi stippling: stipples over a darkness map, each cell the pixels nearest to its
// stipple, and the displacement summed over one Lloyd iteration as its convergence measure.
class Stippler {
public:
    Stippler(const QImage& picture, const QVector<QPointF>& stipples);
    virtual ~Stippler();

    // Assigns every pixel to its nearest stipple and starts a new displacement sum.
    void buildCells();
    // Moves the stipple to its cell's darkness-weighted centroid; returns the distance moved over
    // the number of stipples (0 beyond the last). Safe on several threads for different indices.
    double relaxStipple(int index);
    // Callers on band threads hold the controller's shared mutex.
    void addDisplacement(double value);

    float displacement() const { return m_displacement; }
    int count() const { return int(m_positions.size()); }
    QPointF position(int index) const { return m_positions[size_t(index)]; }
    // The mean darkness of the stipple's cell after its last relaxation.
    float cellValue(int index) const { return m_cellValues[size_t(index)]; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<float> m_darkness;
    std::vector<QPointF> m_positions;
    std::vector<float> m_cellValues;
    // Pixels of cell i are m_cellPixels[m_cellStart[i] .. m_cellStart[i + 1]).
    std::vector<int> m_cellStart;
    std::vector<int> m_cellPixels;
    float m_displacement;
};
