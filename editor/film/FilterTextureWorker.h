#pragma once

#include "editor/filter/FilterWorker.h"

// The "Texture" film layer: a texture picture ("path"), zoomed by "scale" (0.5 .. 10) for a
// 720-pixel short side, tiled over the photo and turned into luminance by "amount" about its
// neutral red level "base".
class FilterTextureWorker : public FilterWorker {
public:
    FilterTextureWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
