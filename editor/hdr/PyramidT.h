#pragma once

#include "editor/filter/FilterWorker.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/hdr/Array2D.h"

#include <QVector>

// Gradient levels of a picture, finest first, with the plan of the operator that builds them.
class PyramidT : public FilterWorker {
public:
    PyramidT(quint64 width = 0, quint64 height = 0);
    PyramidT(const PyramidT& other);
    PyramidT& operator=(const PyramidT& other);
    ~PyramidT() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    quint64 width = 0;
    quint64 height = 0;
    QVector<Array2D<XYGradient>> levels;
    WeightedStepPlan plan;
};
