#pragma once

#include <opencv2/core.hpp>

// The row body of the engine's bilateral filter of 32-bit float planes: every destination row of
// a range is filtered from the bordered source with precomputed taps and a range-weight table.
// It borrows every table; the filter that builds it owns them.
class BilateralFilter_32f_Invoker : public cv::ParallelLoopBody {
public:
    BilateralFilter_32f_Invoker(int cn, int radius, int maxk, const int* spaceOffsets, const cv::Mat* temp,
                                cv::Mat* destination, float scale, const float* spaceWeights,
                                const float* rangeTable);
    ~BilateralFilter_32f_Invoker() override;

    void operator()(const cv::Range& range) const override;

    // Bins of the range table per channel; the table holds cn * kBinsPerChannel + 2 entries.
    static constexpr int kBinsPerChannel = 4096;

private:
    // The table weight of a distance, linearly interpolated between its bins; distances past the
    // table take its last entry.
    float rangeWeight(float distance) const;

    int cn;
    int radius;
    int maxk;
    const int* spaceOfs;
    const cv::Mat* temp;
    cv::Mat* dest;
    float scaleIndex;
    const float* spaceWeight;
    const float* expLUT;
};
