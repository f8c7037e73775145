#pragma once

#include "editor/kernels/FilterTransformEngine.h"

#include <QPointF>

// The projective map between the engine's rectangle and a quadrilateral (corners top-left,
// top-right, bottom-right, bottom-left). Inverse: destination pixels lie in the
// quadrilateral's coordinates and read the rectangle; otherwise destination pixels lie in the
// rectangle and read the quadrilateral.
class FilterPerspectiveEngine : public FilterTransformEngine {
public:
    FilterPerspectiveEngine() = default;
    ~FilterPerspectiveEngine() override;

    void setQuad(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, bool inverse);

    // The quadrilateral's bounding box, every bound truncated toward zero.
    QRect boundingRect() const override;
    // Limited to +-65536 on both axes, also on the horizon where the map has no value.
    void mapToSource(int x, int y, float out[2]) const override;

    // mapToSource for count destination points (x0 + i, y), the same numbers point by point.
    void mapRow(int x0, int y, int count, float* xs, float* ys) const;
    // The part of the map that depends on the column alone, for count columns from x0: worked
    // out once, it serves every row.
    void mapColumns(int x0, int count, double* us) const;
    // mapRow for the columns mapColumns gave.
    void mapRow(const double* us, int y, int count, float* xs, float* ys) const;

    // A point of the rectangle (inclusive edges, actual position) in the quadrilateral, by
    // straight-line construction through the vanishing points.
    QPointF mapToQuad(const QPointF& point) const;

    bool isInverse() const { return m_inverse; }
    const double* coefficients() const { return m_c; }

private:
    double m_x[4] = {0, 0, 0, 0};
    double m_y[4] = {0, 0, 0, 0};
    double m_c[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool m_inverse = true;
};
