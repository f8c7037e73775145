#pragma once

#include "editor/filter/FilterWorker.h"

// Replaces what a brush mask marks with content synthesised from its surroundings, in the whole
// photo: exemplar inpainting around the whole mask ("type" 0), or patch inpainting on a crop
// around the stroke ("type" 1 on this thread, 2 in bands on the controller, 3 like 1 with the
// mask passed by value), optionally with a soft edge.
class FilterInpaintWorker : public FilterWorker {
public:
    FilterInpaintWorker();

    QImage process(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    QImage inpaintExemplar(const QImage& source, const QVariantMap& parameters);
    QImage inpaintPatch(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    QImage antialiasMask(const QImage& mask);
    // The mask with every pixel it covers at all grown to a square of the radius, whole.
    static QImage grownMask(const QImage& mask, int radius);

    // The soft edge's blur radius for a mask crop whose smaller side is n pixels.
    static int antialiasRadius(int n);
    // The crop around a stroke rectangle that the patch methods work on.
    static QRect workRect(const QRect& stroke, const QSize& photo);
};
