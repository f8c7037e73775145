#pragma once

#include "editor/filter/FilterWorker.h"

#include <QPoint>

// Worker of the "Transform" action (also what the warp panel records): bends the photo with the
// warp mesh, maps it onto the band's quadrilateral and lays it on a canvas over the fill.
class FilterTransformWorker : public FilterWorker {
public:
    FilterTransformWorker();
    ~FilterTransformWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The mesh warp alone; `offset` comes back as the margin added on each side.
    QImage warpImage(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo,
                     QPoint& offset);

private:
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
};
