/*
 * Fills a destination image with a perspective warp in row bands, and estimates the upright
 * rectangle a warped frame still covers. The invoker keeps only addresses of its matrices, so they
 * must outlive the parallel loop. Bands share the inverse matrix read-only and write separate
 * rows.
 */
#include "tools/stack/ImageStackWarp.h"

#include <QPolygon>
#include <QTransform>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>

namespace ImageStacking {

WarpPerspectiveInvoker::WarpPerspectiveInvoker(const cv::Mat& src, cv::Mat& dst, const cv::Mat& inverse,
                                               int interpolation, int borderMode, const cv::Scalar& borderValue)
    : m_src(&src), m_dst(&dst), m_inverse(&inverse), m_interpolation(interpolation), m_borderMode(borderMode),
      m_borderValue(borderValue)
{
}

WarpPerspectiveInvoker::~WarpPerspectiveInvoker() = default;

void WarpPerspectiveInvoker::operator()(const cv::Range& range) const
{
    const int first = std::max(range.start, 0);
    const int last = std::min(range.end, m_dst->rows);
    if (first >= last)
        return;
    // The inverse map shifted by the band's first row warps straight into the band's rows.
    cv::Mat shifted = m_inverse->clone();
    // Needs a CV_64F matrix. With first = 100 and a y coefficient of 0.5, the constant term grows
    // by 50, so local row 0 samples like row 100.
    for (int r = 0; r < 3; ++r)
        shifted.at<double>(r, 2) += shifted.at<double>(r, 1) * first;
    cv::Mat rows = m_dst->rowRange(first, last);
    cv::warpPerspective(*m_src, rows, shifted, rows.size(), m_interpolation | cv::WARP_INVERSE_MAP, m_borderMode,
                        m_borderValue);
}

} // namespace ImageStacking

QRectF warpedInnerRect(const cv::Mat& H, const QRectF& rect)
{
    if (H.rows != 3 || H.cols != 3)
        return QRectF();
    cv::Mat h;
    H.convertTo(h, CV_64F);
    // QTransform multiplies row vectors, so H goes in transposed.
    const QTransform transform(h.at<double>(0, 0), h.at<double>(1, 0), h.at<double>(2, 0), h.at<double>(0, 1),
                               h.at<double>(1, 1), h.at<double>(2, 1), h.at<double>(0, 2), h.at<double>(1, 2),
                               h.at<double>(2, 2));
    const QPolygon corners = transform.mapToPolygon(rect.toRect());
    if (corners.size() < 4)
        return QRectF();
    std::array<double, 4> xs{}, ys{};
    for (int i = 0; i < 4; ++i) {
        xs[i] = corners.at(i).x();
        ys[i] = corners.at(i).y();
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // Sorted x values 0, 10, 90, 100 give left 10 and width 80; without overlap with rect the
    // result is empty.
    return QRectF(xs[1], ys[1], xs[2] - xs[1], ys[2] - ys[1]).intersected(rect);
}
