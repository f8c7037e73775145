#pragma once

#include <QImage>

// A 4 x 5 colour matrix: rows give the new red, green, blue and alpha, columns weigh the old
// red, green, blue and alpha, the fifth column is a constant offset.
struct CoBrushColorMatrix {
    float m[4][5];
    static CoBrushColorMatrix identity();
};

// Saturation (-100 grey, 0 unchanged, 100 double) first, then a hue rotation by hue degrees,
// as the feColorMatrix saturate and hueRotate filters define them.
CoBrushColorMatrix hueSaturationMatrix(int hue, int saturation);
// a x b: applying the result applies b first, then a.
CoBrushColorMatrix concatColorMatrix(const CoBrushColorMatrix& a, const CoBrushColorMatrix& b);
// A copy with the matrix applied to red, green and blue; alpha becomes 255.
QImage adjustHueSaturation(const QImage& image, int hue, int saturation);
