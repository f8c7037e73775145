#pragma once

// Exact signs of the two geometric tests the low-poly mesh relies on, for any finite doubles:
// a quick floating-point evaluation is trusted when it clears its error bound, otherwise the
// determinant is evaluated exactly with floating-point expansions.
namespace OGF {

// Sign of (px − rx)(qy − ry) − (py − ry)(qx − rx): positive when p, q, r turn counter-clockwise
// (y upward), negative when clockwise, 0 when collinear.
int orientation(double px, double py, double qx, double qy, double rx, double ry);
// The same sign from the exact evaluation alone.
int orientationExact(double px, double py, double qx, double qy, double rx, double ry);
// Positive when d lies strictly inside the circle through a, b, c (given counter-clockwise),
// negative outside, 0 on it.
int inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

} // namespace OGF
