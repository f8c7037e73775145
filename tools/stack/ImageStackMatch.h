#pragma once

#include <opencv2/core.hpp>

// Brute-force descriptor distances for the stack alignment: the K nearest train rows of every
// query row under the L1 distance, kept in place by insertion.
namespace ImageStacking {

constexpr int kMatchImageShift = 18;
constexpr float kMatchEmptyDistance = 3.4028234663852886e38f;

using DistanceRowFunction = void (*)(const float* query, const float* train, size_t trainStep, int trainRows,
                                     int columns, float* out, const uchar* mask);

// Sum of absolute differences of one query row to every train row; a mask row writes nothing.
void l1DistanceRow(const float* query, const float* train, size_t trainStep, int trainRows, int columns, float* out,
                   const uchar* mask);

class BatchDistInvoker : public cv::ParallelLoopBody {
public:
    BatchDistInvoker(const cv::Mat& query, const cv::Mat& train, cv::Mat& dist, cv::Mat& nidx, int k,
                     const cv::Mat& mask, int update, DistanceRowFunction func);
    ~BatchDistInvoker() override;
    void operator()(const cv::Range& range) const override;

private:
    const cv::Mat* m_query;
    const cv::Mat* m_train;
    cv::Mat* m_dist;
    cv::Mat* m_nidx;
    int m_k;
    const cv::Mat* m_mask;
    int m_update;
    DistanceRowFunction m_func;
};

} // namespace ImageStacking
