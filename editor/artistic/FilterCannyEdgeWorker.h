#pragma once

#include "editor/filter/FilterWorker.h"

// Thinned edges: grey, blur, Sobel magnitude with directions, non-maximum suppression, then the
// soft magnitude with the surviving ridges raised by 150. Dark lines on white unless "reverse".
class FilterCannyEdgeWorker : public FilterWorker {
public:
    FilterCannyEdgeWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The grey Sobel magnitude of the red bytes of grey (light on black) and its directions
    // (degrees, 0 to 180, one a pixel) scaled by amount / 50.
    QImage sobelMagnitude(const QImage& grey, float* angles, int amount, int progressFrom, int progressTo);
    // Each magnitude that is not below both neighbours across its direction, else 0.
    static QImage suppressNonMaxima(const QImage& magnitude, const float* angles);
    // The magnitude plus 150 where a thinned ridge is above 8; inverted unless reverse.
    static QImage combineEdges(const QImage& magnitude, const QImage& thinned, bool reverse);
};
