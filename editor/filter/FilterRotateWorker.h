#pragma once

#include "editor/filter/FilterWorker.h"

// Rotates the image by "angle" degrees onto the "backgroundBrush" fill, fitting the turned
// picture or keeping the source size ("keepOriginalSize").
class FilterRotateWorker : public FilterWorker {
public:
    FilterRotateWorker();
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Clears the image and paints the "backgroundBrush" fill over all of it.
    static void fillBackground(QImage& image, const QVariantMap& parameters);
};
