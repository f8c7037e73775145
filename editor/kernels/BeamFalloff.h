#pragma once

#include <QPointF>

// How far a point in the beam's frame lies across a spotlight's soft edge, measured along the
// line from the inner ellipse's centre (c, 0) through q: 0 on the inner ellipse (centre (c, 0),
// semi-axes k·a and k·b), 1 on the outer one (centre 0, semi-axes a and b). Pure function.
double beamFalloff(const QPointF& q, double a, double b, double c, double k);
