#pragma once

#include <QMutex>
#include <QPointF>
#include <QSize>

#include <vector>

// State of a mesh warp shared by the worker and the "Warp" kernel: the displacement field,
// the edge tables it is completed from, the overflow margins and the splat canvas. This form
// holds the buffers and the splat; the worker fills the tables.
class WarpMeshEngine {
public:
    WarpMeshEngine() = default;

    // Stores the size and allocates a zero displacement field (dx plane, then dy plane).
    void setImageSize(const QSize& size);
    // Allocates the zero accumulation planes (red, green, blue, alpha, weight) and labels.
    void allocateCanvas(int width, int height);

    // Adds source pixel (col, row) to the canvas around its displaced position. A canvas cell
    // written by another label is overwritten instead of added to. No lock: callers serialise.
    void splat(const quint32* source, int col, int row, int label);

    QSize size() const { return m_size; }
    QSize canvasSize() const { return m_canvasSize; }
    double* dx() { return m_displacement.empty() ? nullptr : m_displacement.data(); }
    double* dy() { return m_displacement.empty() ? nullptr : m_displacement.data() + planeSize(); }
    const double* dx() const { return m_displacement.empty() ? nullptr : m_displacement.data(); }
    const double* dy() const { return m_displacement.empty() ? nullptr : m_displacement.data() + planeSize(); }
    float* plane(int index) { return m_canvas.empty() ? nullptr : m_canvas.data() + canvasPlaneSize() * index; }
    const float* plane(int index) const
    {
        return m_canvas.empty() ? nullptr : m_canvas.data() + canvasPlaneSize() * index;
    }
    uchar* labels() { return m_labels.empty() ? nullptr : m_labels.data(); }

    // One entry per source row (left, right) or column (top, bottom); empty when absent.
    std::vector<QPointF> left, right, top, bottom;
    // One byte per source pixel: the layer ("order") each pixel belongs to.
    std::vector<uchar> layerMap;
    double marginX = 0;
    double marginY = 0;
    QMutex lock;

    enum Plane { Red, Green, Blue, Alpha, Weight };

private:
    qsizetype planeSize() const { return qsizetype(m_size.width()) * m_size.height(); }
    qsizetype canvasPlaneSize() const { return qsizetype(m_canvasSize.width()) * m_canvasSize.height(); }

    QSize m_size;
    QSize m_canvasSize;
    std::vector<double> m_displacement;
    std::vector<float> m_canvas;
    std::vector<uchar> m_labels;
};
