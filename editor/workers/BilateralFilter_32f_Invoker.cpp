/*
 * Computes edge-preserving averages: each tap counts by its distance in space, from a ready-made
 * weight, and by its difference in value, which rangeWeight looks up in a table. The call operator
 * handles a range of rows, with one path for single-channel planes and one for three interleaved
 * channels. It writes only the destination rows of its range, so separate ranges share nothing but
 * input. The borrowed tables and planes must outlive the run.
 */
#include "editor/workers/BilateralFilter_32f_Invoker.h"

#include <cmath>

BilateralFilter_32f_Invoker::BilateralFilter_32f_Invoker(int channels, int r, int taps, const int* spaceOffsets,
                                                         const cv::Mat* source, cv::Mat* destination, float scale,
                                                         const float* spaceWeights, const float* rangeTable)
    : cn(channels)
    , radius(r)
    , maxk(taps)
    , spaceOfs(spaceOffsets)
    , temp(source)
    , dest(destination)
    , scaleIndex(scale)
    , spaceWeight(spaceWeights)
    , expLUT(rangeTable)
{
}

BilateralFilter_32f_Invoker::~BilateralFilter_32f_Invoker() = default;

float BilateralFilter_32f_Invoker::rangeWeight(float distance) const
{
    const int bins = cn * kBinsPerChannel;
    float alpha = distance * scaleIndex;
    // The table covers the plane's own range; a value the border patch put outside it (or a NaN)
    // would index past the end.
    if (!(alpha <= float(bins)))
        return expLUT[bins + 1];
    // alpha may equal bins exactly, and then idx + 1 is the table's last entry; this is why the
    // table has two entries more than bins. With one channel, 4096 reads entries 4096 and 4097.
    const int idx = int(std::floor(alpha));
    alpha -= float(idx);
    return expLUT[idx] + alpha * (expLUT[idx + 1] - expLUT[idx]);
}

void BilateralFilter_32f_Invoker::operator()(const cv::Range& range) const
{
    const int width = dest->cols;
    if (cn == 1) {
        for (int y = range.start; y < range.end; ++y) {
            // The source has a border of radius pixels, so this points at the pixel matching
            // dptr[0], and taps with negative offsets still land inside the plane.
            const float* sptr = temp->ptr<float>(y + radius) + radius;
            float* dptr = dest->ptr<float>(y);
            for (int j = 0; j < width; ++j) {
                const float c0 = sptr[j];
                float sum = 0, wsum = 0;
                for (int k = 0; k < maxk; ++k) {
                    const float val = sptr[j + spaceOfs[k]];
                    const float w = spaceWeight[k] * rangeWeight(std::abs(val - c0));
                    sum += val * w;
                    wsum += w;
                }
                dptr[j] = sum / wsum;
            }
        }
        return;
    }
    // cv::error throws, so the three-channel loop below never runs on another layout.
    if (cn != 3)
        cv::error(cv::Error::StsAssert, "cn == 3", "BilateralFilter_32f_Invoker::operator ()",
                  "editor/filterhdrtonemappingengine", 131);
    for (int y = range.start; y < range.end; ++y) {
        const float* sptr = temp->ptr<float>(y + radius) + radius * 3;
        float* dptr = dest->ptr<float>(y);
        for (int j = 0; j < width * 3; j += 3) {
            const float b0 = sptr[j], g0 = sptr[j + 1], r0 = sptr[j + 2];
            float sumb = 0, sumg = 0, sumr = 0, wsum = 0;
            for (int k = 0; k < maxk; ++k) {
                const float* sptrk = sptr + j + spaceOfs[k];
                const float b = sptrk[0], g = sptrk[1], r = sptrk[2];
                // One weight from the summed differences serves all three channels, so they are
                // mixed in the same proportions. The sum can reach three times a single channel's
                // range, hence a table sized by cn.
                const float w =
                    spaceWeight[k] * rangeWeight(std::abs(b - b0) + std::abs(g - g0) + std::abs(r - r0));
                sumb += b * w;
                sumg += g * w;
                sumr += r * w;
                wsum += w;
            }
            wsum = 1.0f / wsum;
            dptr[j] = sumb * wsum;
            dptr[j + 1] = sumg * wsum;
            dptr[j + 2] = sumr * wsum;
        }
    }
}
