#pragma once

#include "editor/filter/FilterWorker.h"

class FilterBlurWorker;
class FilterCrystallizeWorker;
class FilterGlassWorker;
class FilterMosaicWorker;
class FilterNewsprintWorker;
class FilterSimpleWorker;

// The picture of a filter object: the photo under the object's rectangle ("rect", in photo
// pixels, "angle" in degrees), turned upright and mirrored like the object, run through the
// named filter ("filter", "strength") and, for "shape" "ellipse", cleared outside the ellipse.
class FilterObjectFilterWorker : public FilterWorker {
public:
    // Patches past these come from broken stored objects: they give no picture.
    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = qint64(1) << 26;

    FilterObjectFilterWorker();
    ~FilterObjectFilterWorker() override;

    QImage process(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo) override;

private:
    FilterMosaicWorker* m_mosaic = nullptr;
    FilterSimpleWorker* m_jitter = nullptr;
    FilterBlurWorker* m_blur = nullptr;
    FilterCrystallizeWorker* m_crystallize = nullptr;
    FilterNewsprintWorker* m_newsprint = nullptr;
    FilterGlassWorker* m_glass = nullptr;
};
