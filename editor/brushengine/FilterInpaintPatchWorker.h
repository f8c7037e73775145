#pragma once

#include "editor/filter/FilterWorker.h"

// Runs one step of the patch inpainting engine as bands of "InpaintPatch" over "num" items;
// the step's results are in the buffers its map points to, so the answer is a null image.
class FilterInpaintPatchWorker : public FilterWorker {
public:
    FilterInpaintPatchWorker();

    QImage process(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
