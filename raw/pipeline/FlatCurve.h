#pragma once

#include <vector>

// A hue-style curve over 0..1 whose neutral value is 0.5. The point list begins with the kind
// (0 linear, that is neutral everywhere); a curve of another kind follows with groups of four
// values per point: x, y and the two tangents (kept for the curve editor, not used here).
class FlatCurve {
public:
    FlatCurve(const std::vector<double>& points, bool periodic = true, int resolution = 1000);

    bool isIdentity() const { return m_identity; }
    // The value at x in 0..1; a periodic curve wraps x around.
    double getValue(double x) const;

private:
    std::vector<double> m_samples;
    bool m_periodic = true;
    bool m_identity = true;
};
