#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariantMap>

class QImage;

// The geometric collage: one of twenty designs of straight and arched cells laid over the photo
// around a picked centre. Each cell shows a patch of the photo taken from a seeded random place
// (or, for the two circle designs, the photo under it turned), and the design's edges are
// stroked last in one colour.
class FilterGeometricCollageWorker : public FilterWorker {
public:
    FilterGeometricCollageWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Draws the design into image in place; image is a non-empty premultiplied ARGB32 picture
    // that already holds the photo.
    static void drawCollage(QImage& image, const QVariantMap& parameters);
};
