#pragma once

#include "editor/filter/FilterWorker.h"

#include <QSize>

// The spotlight: tints the whole photo with the ambient colour, darkens everything outside an
// elliptical pool of light with a feathered edge and can add a coloured highlight inside the
// pool. The geometry comes as the page's point parameters (fractions of the photo's size).
class FilterLightbeamWorker : public FilterWorker {
public:
    FilterLightbeamWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The light ellipse in pixels of a W x H picture: "center", "header", "a", "b", "f1", "f2",
    // "angle", "padlength". A zero radius or a header on the centre gives an empty ellipse.
    static QVariantMap lightbeamGeometry(const QSize& size, const QVariantMap& parameters);
    // Draws the darkness layer and the light mask; returns the scale factor s of the layer
    // (1, or larger when a long ellipse is drawn on a reduced working picture).
    double renderLightbeamShade(const QImage& source, const QVariantMap& parameters, QImage* layer, QImage* mask,
                                int progressFrom, int progressTo);
    // The highlight and the flat wash of the specular colour, limited to the pool by the mask.
    QImage renderLightbeamSpecular(const QImage& source, const QSize& layerSize, const QVariantMap& parameters,
                                   QImage* mask, int progressFrom, int progressTo);
};
