#pragma once

#include <QImage>
#include <QString>

// Brush tip shapes. A shape is a decimal code as text: "" and "000" are the plain round brush,
// "002" a flat ellipse, "004" a square, "014" a 5:3 rectangle; 1, 3, 5, 6 and 7 are a star and
// regular polygons.

// The dab of a shape: an Alpha8 square about 2 x radius wide holding the white tip on 0, rotated
// by angle degrees (clockwise). Null for an unknown code or a radius that gives no pixels.
QImage makeBrushDab(const QString& shape, float radius, float angle);
