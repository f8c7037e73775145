#pragma once

#include <QRectF>

#include <opencv2/core.hpp>

// The perspective warp of an aligned frame, band by band, and the rectangle it still covers.
namespace ImageStacking {

// Writes the destination rows of its range as one perspective warp of the whole frame would;
// inverse maps destination pixels to source positions.
class WarpPerspectiveInvoker : public cv::ParallelLoopBody {
public:
    WarpPerspectiveInvoker(const cv::Mat& src, cv::Mat& dst, const cv::Mat& inverse, int interpolation,
                           int borderMode, const cv::Scalar& borderValue);
    ~WarpPerspectiveInvoker() override;
    void operator()(const cv::Range& range) const override;

private:
    const cv::Mat* m_src;
    cv::Mat* m_dst;
    const cv::Mat* m_inverse;
    int m_interpolation;
    int m_borderMode;
    cv::Scalar m_borderValue;
};

} // namespace ImageStacking

// The band between the second and third x and y of the warped corners of rect, within rect.
QRectF warpedInnerRect(const cv::Mat& H, const QRectF& rect);
