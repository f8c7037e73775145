#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariantMap>

class QImage;

// Rings stroked around a centre with the user's fill: circles, upright or turning squares, or a
// rosette of equal circles that all touch an inner one; optionally dashed.
class FilterConcentricWorker : public FilterWorker {
public:
    FilterConcentricWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Strokes the rings onto target; reduced is true when target is the smaller layer of a large
    // photo.
    static void drawConcentric(QImage& target, const QVariantMap& parameters, bool reduced);

    static constexpr qint64 FullSizeLimit = 3000000;
    static constexpr qint64 HalfSizeLimit = 12000000;
};
