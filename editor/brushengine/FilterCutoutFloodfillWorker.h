#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QSize>
#include <QVariantMap>

#include <array>
#include <memory>
#include <vector>

// Edge blur of fill and cut-out masks: the "BlurAlpha8" radius for a picture of size s, and the
// table its blurred values go through (pulled towards 0 and steepened: entry i = max(0, 2i - 255)).
int maskBlurRadius(const QSize& size);
const std::array<uchar, 256>& maskBlurTable();

// Lowers an 8-bit selection mask where a pixel's colour is close to "color" (a CIE L*a*b*
// difference picked by "type" under a threshold from "tolerance", graded over "feathering"),
// either flooding from "point" (4-connected, "contiguous") or over the whole picture. The Lab
// table of a source is kept until resetCache, so repeated clicks convert nothing again. A flood
// first tests every pixel in row bands (from the table when one is kept, else from the pixels
// themselves), then fills from one byte a pixel.
class FilterCutoutFloodfillWorker : public FilterWorker {
public:
    FilterCutoutFloodfillWorker();
    ~FilterCutoutFloodfillWorker() override;

    QImage process(const QImage& source, const QVariantMap& request, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The contiguous selection of process, once the stack is set up.
    QImage floodFill(const QImage& source, const QVariantMap& request);

private:
    float* m_lab = nullptr;
    int m_stackCount = 0;
    int m_stackCapacity = 0;
    int m_width = 0;
    int m_height = 0;
    int* m_stack = nullptr;
    FilterCache m_cache;
    std::unique_ptr<int[]> m_stackStore;
};
