#pragma once

#include "editor/filter/FilterWorker.h"

// The paint bucket's pixel work, chosen by "func": "maskCompress" packs a fill mask to one bit
// per pixel, "maskRestore" unpacks one to "size", "update" renders the fill through the mask
// into "resultImage" from the untouched source. Anything else hands the source back.
class FilterBucketWorker : public FilterWorker {
public:
    FilterBucketWorker();
    ~FilterBucketWorker() override;

    QImage process(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // Bytes per packed row of a mask w pixels wide.
    static int packedWidth(int w) { return w / 8 + (w % 8 ? 1 : 0); }

private:
    QImage compress(const QImage& mask, int progressFrom, int progressTo);
    QImage restore(const QImage& packed, const QSize& size, int progressFrom, int progressTo);
    QImage update(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
};
