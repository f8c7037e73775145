#pragma once

#include "editor/color/FilterLutWorker.h"

class Curve;

// Worker of the "Curve" step: the curve ("curve"), weakened by "amount" (0..100, 100 when
// missing), as one lookup table through the "Lut" kernel.
class FilterCurveWorker : public FilterLutWorker {
public:
    FilterCurveWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The curve a parameter holds: a Curve, a variant that converts to one, else the default.
    static Curve curveFrom(const QVariant& value);
};
