#pragma once

#include "editor/filter/FilterWorker.h"

#include <QSize>
#include <QString>

#include <vector>

// Worker of the "Bokeh" page and macro step: blurs the photo with the shape of a lens aperture
// by convolving overlapping tiles with the aperture's spectrum; optionally the highlights are
// spread first and isolated ones brightened ("bloom").
class FilterBokehblurWorker : public FilterWorker {
public:
    enum Shape { Normal = 0, Pentagon = 1, Octagon = 2, Circle = 3, Star = 4, Heart = 5 };

    // Radii beyond this are taken as it; from 128 on the tiles grow to 1024 so that every tile
    // still has an inner part.
    static constexpr int MaximumRadius = 256;

    struct Tiling {
        int radius = 0; // R, the margin of every tile
        QSize tile;     // powers of two
        int columns = 0;
        int rows = 0;
    };

    FilterBokehblurWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;

    // "pentagon" 1, "octagon" 2, "circle" 3, "star" 4, "heart" 5, "normal" 0; other text 1.
    static int shapeId(const QString& name);
    // The tiles that cover a working picture of that size for the radius.
    static Tiling tiling(const QSize& working, int radius);
    // Draws the aperture into mask (2 × tileWidth × tileHeight floats: the real plane, then a
    // zero imaginary plane) centred on the tile; answers the sum of the real plane.
    static double makeBokehMask(int shape, std::vector<float>& mask, int angle, int radius, int tileWidth,
                                int tileHeight);
};
