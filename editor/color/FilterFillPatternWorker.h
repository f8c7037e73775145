#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QString>

// Pattern fill: the pattern brush stored in "pattern" (a CoBrush in its text form) is painted
// over a layer of the picture's size, tiled from the picture's centre, and the "Blend" kernel
// lays that layer onto the picture in "blend" at "alpha" percent.
class FilterFillPatternWorker : public FilterWorker {
public:
    FilterFillPatternWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The brush of the stored text painted over a transparent layer of that size (null when it
    // cannot be had).
    static QImage patternLayer(const QString& brushText, const QSize& size);
};
