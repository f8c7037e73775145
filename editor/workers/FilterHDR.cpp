/*
 * Applies an optional contrast stretch and up to four local-contrast passes to a byte buffer in
 * place. Each pass reduces the pixels to a one-byte mean plane, smooths that plane and then
 * replaces the pixel bytes through a table. The strength and curve setters only mark tables as
 * stale; processBuffer rebuilds the stale ones of enabled scales before it touches pixels. The
 * passes share the buffer, so a scale works on the output of the one before it, and a cancel can
 * leave the buffer partly processed.
 */
#include "editor/workers/FilterHDR.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

FilterHDR::FilterHDR()
{
    // The parentheses zero the 65536 bytes, so a table that was never built reads as zeros.
    for (auto& table : m_tables)
        table = new uchar[65536]();
}

FilterHDR::~FilterHDR()
{
    for (auto* table : m_tables)
        delete[] table;
}

void FilterHDR::setScaleStrength(int index, float strength)
{
    ToneMappingBase::setScaleStrength(index, strength);
    // An index outside 0 to 3 still reaches the base class but marks nothing, which keeps the
    // write inside m_rebuild.
    if (index >= 0 && index < 4)
        m_rebuild[index] = true;
}

void FilterHDR::setCurveMode(int mode)
{
    ToneMappingBase::setCurveMode(mode);
    // The curve formula is common to the four tables, so all become stale. A disabled scale keeps
    // its mark until a rebuild finds it enabled.
    std::fill(std::begin(m_rebuild), std::end(m_rebuild), true);
}

void FilterHDR::buildContrastTable(uchar* table, float strength, int curveMode)
{
    // Out-of-range strengths would give a NaN exponent and undefined byte conversions.
    const float s = std::clamp(std::isnan(strength) ? 0.0f : strength, 0.0f, 100.0f);
    // The power softens low strengths and keeps both ends: 0 stays 0, 25 becomes 12.5 and 100
    // stays 100.
    const float e = std::pow(s / 100.0f, 1.5f) * 100.0f;
    for (int k = 0; k < 256; ++k) {
        const float b = float(k) / 255.0f;
        for (int l = 0; l < 256; ++l) {
            const float c = float(l) / 255.0f;
            float d;
            if (curveMode == 0) {
                // The further the mean c lies from the middle, the larger the exponent; bright
                // surroundings darken the level b and dark ones lift it. With e = 12.5 and a mean
                // of 255, p is 10^0.25 = 1.78, and level 128 falls to 74.
                const float p = std::pow(10.0f, std::fabs(2.0f * c - 1.0f) * e * 0.02f);
                d = c >= 0.5f ? std::pow(b, p) : 1.0f - std::pow(1.0f - b, p);
            } else {
                // The curve is two straight segments, from (0, 0) through (m, 1 - m) to (1, 1).
                // With e = 100 and a mean of 255, m is about 0.982, so an input of 0.982 drops to
                // 0.018. The bounded strength keeps m away from 0 and 1, so neither division hits
                // zero.
                const float m = 1.0f / (std::exp((2.0f * c - 1.0f) * e * -0.04f) + 1.0f);
                d = m > b ? (1.0f - m) * b / m : (b - m) * m / (1.0f - m) + (1.0f - m);
            }
            table[k * 256 + l] = std::isnan(d) ? 0 : uchar(std::clamp(d * 255.0f, 0.0f, 255.0f));
        }
    }
}

void FilterHDR::rebuildTables()
{
    for (int i = 0; i < 4; ++i) {
        if (!m_rebuild[i] || !m_settings.scales[i].enabled)
            continue;
        m_exponent = std::pow(m_settings.scales[i].strength / 100.0f, 1.5f) * 100.0f;
        buildContrastTable(m_tables[i], m_settings.scales[i].strength, m_settings.curveMode);
        m_rebuild[i] = false;
    }
}

void FilterHDR::histogramClipRange(const uchar* pixels, int width, int height, int bytesPerPixel, int& lo, int& hi,
                                   int progressFrom, int progressTo)
{
    qint32 histogram[256] = {};
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HistogramRGB");
    runKernelN(&request,
               {{"src", pointerVariant(pixels)},
                {"histogram", pointerVariant(histogram)},
                {"srcbytes", bytesPerPixel},
                {"width", width}},
               height, progressFrom, progressTo);
    // One million pixels give a threshold of 3000 counts. The division comes first, so fewer than
    // 1000 pixels give 0 and the outermost filled bin sets each end.
    const qint64 threshold = (qint64(width) * height / 1000) * 3;
    lo = 0;
    qint64 sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += histogram[i];
        if (sum > threshold) {
            lo = i;
            break;
        }
    }
    hi = 255;
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        sum += histogram[i];
        if (sum > threshold) {
            hi = i;
            break;
        }
    }
    // A flat picture stops both walks at the same bin. The full range then makes stretchLevels an
    // identity map instead of leaving it a width of zero.
    if (lo >= hi) {
        lo = 0;
        hi = 255;
    }
}

void FilterHDR::stretchLevels(uchar* pixels, int width, int height, int bytesPerPixel, int lo, int hi, uchar* table,
                              int progressFrom, int progressTo)
{
    if (hi - lo <= 0)
        return;
    uchar local[256];
    uchar* t = table ? table : local;
    // With lo = 20 and hi = 220, level 120 becomes 256 * 100 / 200 = 128. Levels below lo clamp to
    // 0, and hi itself gives 256, which clamps to 255.
    for (int i = 0; i < 256; ++i)
        t[i] = uchar(std::clamp(256 * (i - lo) / (hi - lo), 0, 255));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("StretchRGB");
    runKernelN(&request, {{"src", pointerVariant(pixels)}, {"table", pointerVariant(t)}, {"srcbytes", bytesPerPixel}, {"width", width}},
               height, progressFrom, progressTo);
}

quint32 FilterHDR::blurDecay(float radius)
{
    // The negated comparison also catches a NaN radius.
    if (!(radius > 0.0f))
        return 0;
    // For a radius of 10, m is about 0.907, and its square 0.822 scaled by 65536 gives about
    // 53870. A huge radius rounds m to 1 and a tiny one underflows to 0; the next check turns both
    // into "no smoothing".
    const float m = std::exp(std::log(0.5f) / radius * std::sqrt(2.0f));
    if (!(m > 0.0f && m < 1.0f))
        return 0;
    return quint32(m * 65536.0f * m);
}

bool FilterHDR::localContrast(uchar* pixels, uchar* mean, int width, int height, int bytesPerPixel, float radius,
                              const uchar* table, WeightedStepPlan& plan)
{
    {
        const auto range = plan.beginStep("mean");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("HDRMean");
        runKernelN(&request,
                   {{"src", pointerVariant(pixels)}, {"dst", pointerVariant(mean)}, {"srcbytes", bytesPerPixel}, {"width", width}},
                   height, int(range.first), int(range.second));
        if (isCanceled())
            return false;
    }
    // With a decay of 0 the blur step is left out and the lookup uses the unsmoothed mean plane.
    const quint32 a = blurDecay(radius);
    if (a != 0) {
        const auto range = plan.beginStep("blur");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("HDRBlur");
        request.srcWidth = width;
        request.srcHeight = height;
        // The mean plane has one byte per pixel and no row padding, so its stride is the width
        // whatever the pixel format.
        request.srcBytesPerLine = width;
        runKernelRowsThenColumns(&request, {{"a", a}, {"data", pointerVariant(mean)}}, true, int(range.first),
                                 int(range.second));
        if (isCanceled())
            return false;
    }
    const auto range = plan.beginStep("lookup");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HDRLookup");
    runKernelN(&request,
               {{"table", pointerVariant(table)},
                {"image", pointerVariant(pixels)},
                {"blurimage", pointerVariant(mean)},
                {"srcbytes", bytesPerPixel},
                {"width", width}},
               height, int(range.first), int(range.second));
    return !isCanceled();
}

void FilterHDR::processBuffer(uchar* pixels, int width, int height, int progressFrom, int progressTo)
{
    rebuildTables();
    if (!pixels || width <= 0 || height <= 0)
        return;
    const int bytes = m_settings.bytesPerPixel == 3 ? 3 : 4;
    // One plane serves all scales, since localContrast refills it from the current pixels before
    // reading it.
    std::vector<uchar> mean(size_t(width) * size_t(height));
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.build({{"stretch", 13.0}, {"mean", 4.0}, {"blur", 13.0}, {"lookup", 3.0}});
    if (!m_settings.stretch) {
        plan.removeStep("stretch", true);
        plan.update();
    }
    if (m_settings.stretch) {
        const auto range = plan.beginStep("stretch");
        WeightedStepPlan inner(int(range.first), int(range.second));
        inner.build({{"minmax", 10.0}, {"stretch", 10.0}});
        int lo = 0, hi = 255;
        const auto minmax = inner.beginStep("minmax");
        histogramClipRange(pixels, width, height, bytes, lo, hi, int(minmax.first), int(minmax.second));
        if (isCanceled())
            return;
        const auto stretch = inner.beginStep("stretch");
        stretchLevels(pixels, width, height, bytes, lo, hi, nullptr, int(stretch.first), int(stretch.second));
    }
    for (int i = 0; i < 4; ++i) {
        if (!m_settings.scales[i].enabled)
            continue;
        m_current = m_tables[i];
        if (!localContrast(pixels, mean.data(), width, height, bytes, m_settings.scales[i].radius, m_current, plan))
            return;
    }
}
