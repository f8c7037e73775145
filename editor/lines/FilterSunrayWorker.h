#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QSize>

#include <vector>

// Worker of the sunray page: the photo's background mask from a semantic segmentation model
// (21 classes, class 0 the background): background pixels opaque white, the rest opaque black.
// The ray parameters ride along in the action untouched.
class FilterSunrayWorker : public FilterWorker {
public:
    FilterSunrayWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // A copy of the source when the model file cannot be opened; an empty image when the model
    // cannot be built or run, or its input is not float [1, H, W, 3] or its output not float
    // [1, H, W, 21].
    static QImage segmentationMask(const QImage& source);

    static constexpr int ClassCount = 21;
    static const char* const ModelPath;

    // The model's input for a source: scaled (nearest pixel, aspect ignored) to width x height,
    // row-major, the first three bytes of each 32-bit pixel in memory order as (b - 127.5) / 127.5.
    static std::vector<float> modelInput(const QImage& source, int width, int height);
    // The mask of width x height score vectors (ClassCount each, row-major) stretched to the
    // source's size: a pixel is background when class 0 has the highest score above 0, the
    // lower class winning a tie.
    static QImage backgroundMask(const float* scores, int width, int height, const QSize& sourceSize);

};
