#include "editor/kernels/BeamFalloff.h"

#include <algorithm>
#include <cmath>

double beamFalloff(const QPointF& q, double a, double b, double c, double k)
{
    if (!(a > 0.0) || !(b > 0.0))
        return 0.0;
    // The line is P(t) = (c, 0) + t · (q − (c, 0)), so q is t = 1 and distances along it are
    // |1 − t| times one length that cancels in the ratio; a vertical line needs no case of its own.
    const double dx = q.x() - c, dy = q.y();
    const double quad = dx * dx / (a * a) + dy * dy / (b * b);
    if (!(quad > 0.0) || !std::isfinite(quad))
        return 0.0;
    // Inner ellipse: t² · quad = k², the crossing on q's side.
    const double tIn = std::abs(k) / std::sqrt(quad);
    // Outer ellipse: quad · t² + (2 c dx / a²) · t + (c² / a² − 1) = 0, the root nearer to q.
    const double lin = 2.0 * c * dx / (a * a);
    const double cst = c * c / (a * a) - 1.0;
    const double root = std::sqrt(std::max(0.0, lin * lin - 4.0 * quad * cst));
    const double t1 = (-lin + root) / (2.0 * quad), t2 = (-lin - root) / (2.0 * quad);
    const double tOut = std::abs(1.0 - t1) <= std::abs(1.0 - t2) ? t1 : t2;
    const double toInner = std::abs(1.0 - tIn), toOuter = std::abs(1.0 - tOut);
    const double sum = toInner + toOuter;
    if (!(sum > 0.0) || !std::isfinite(sum))
        return 0.0;
    return toInner / sum;
}
