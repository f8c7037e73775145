#pragma once

#include <opencv2/core.hpp>

#include <cmath>
#include <vector>

// The SURF detector and descriptor of the stack alignment: box filters on an integral image,
// scale-space extrema of the Hessian determinant, Haar-wavelet orientation, 128-value descriptor.
namespace ImageStacking {

// One box of a wavelet pattern on its base size: corners and weight.
struct SurfBoxPattern {
    int x1, y1, x2, y2;
    float weight;
};

// One box scaled to a filter side: offsets of its corners in the integral image.
struct SurfBox {
    int p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    float weight = 0;
};

constexpr int kSurfLargestSide = 2048;
constexpr double kSurfHessianThreshold = 600;
constexpr int kSurfOctaves = 4;
constexpr int kSurfMiddleLayers = 2;
constexpr float kSurfDxyWeight = 0.81f;
constexpr int kSurfOrientationRadius = 6;
constexpr int kSurfOrientationSlots = 169;
constexpr int kSurfPatchSize = 20;
constexpr int kSurfDescriptorLength = 128;

inline int nearestInt(double x)
{
    return int(std::floor(x + 0.5));
}

// Taps of a normalised Gaussian, as the matrix library's kernel helper gives them for sigma > 0.
std::vector<float> gaussianTaps(int n, double sigma);

void scaleBoxPattern(const SurfBoxPattern* boxes, SurfBox* out, int count, int base, int side, int stride);
float boxPatternSum(const int* origin, const SurfBox* boxes, int count);
void computeHessianLayer(const cv::Mat& sum, int side, int step, cv::Mat& det, cv::Mat& trace);
void findLayerExtrema(const cv::Mat& sum, const std::vector<cv::Mat>& dets, const std::vector<cv::Mat>& traces,
                      const std::vector<int>& sides, const std::vector<int>& steps,
                      std::vector<cv::KeyPoint>& keypoints, int octave, int layer, float threshold, int step);
bool refineExtremum(const float n9[3][9], int dx, int dy, int ds, cv::KeyPoint& keypoint);

// Strongest first; ties by size, octave, greater y, then smaller x.
struct KeypointOrder {
    bool operator()(const cv::KeyPoint& a, const cv::KeyPoint& b) const;
};

class SURFBuildInvoker : public cv::ParallelLoopBody {
public:
    SURFBuildInvoker(const cv::Mat& sum, const std::vector<int>& sides, const std::vector<int>& steps,
                     std::vector<cv::Mat>& dets, std::vector<cv::Mat>& traces);
    ~SURFBuildInvoker() override;
    void operator()(const cv::Range& range) const override;

private:
    const cv::Mat* m_sum;
    const std::vector<int>* m_sides;
    const std::vector<int>* m_steps;
    std::vector<cv::Mat>* m_dets;
    std::vector<cv::Mat>* m_traces;
};

class SURFFindInvoker : public cv::ParallelLoopBody {
public:
    SURFFindInvoker(const cv::Mat& sum, const cv::Mat& maskSum, const std::vector<cv::Mat>& dets,
                    const std::vector<cv::Mat>& traces, const std::vector<int>& sides, const std::vector<int>& steps,
                    const std::vector<int>& middleIndices, std::vector<cv::KeyPoint>& keypoints,
                    int middleLayers, float threshold);
    ~SURFFindInvoker() override;
    void operator()(const cv::Range& range) const override;

private:
    const cv::Mat* m_sum;
    const cv::Mat* m_maskSum;
    const std::vector<cv::Mat>* m_dets;
    const std::vector<cv::Mat>* m_traces;
    const std::vector<int>* m_sides;
    const std::vector<int>* m_steps;
    const std::vector<int>* m_middleIndices;
    std::vector<cv::KeyPoint>* m_keypoints;
    int m_middleLayers;
    float m_threshold;
};

class SURFInvoker : public cv::ParallelLoopBody {
public:
    // descriptors may be null: then the keypoints are only oriented.
    SURFInvoker(const cv::Mat& image, const cv::Mat& sum, std::vector<cv::KeyPoint>& keypoints,
                cv::Mat* descriptors, bool extended, bool upright);
    ~SURFInvoker() override;
    void operator()(const cv::Range& range) const override;

private:
    bool orient(cv::KeyPoint& kp, float s) const;
    void describe(const cv::KeyPoint& kp, float s, uchar* window, float* row) const;

    const cv::Mat* m_image;
    const cv::Mat* m_sum;
    std::vector<cv::KeyPoint>* m_keypoints;
    cv::Mat* m_descriptors;
    bool m_extended;
    bool m_upright;
    int m_orientationSamples = 0;
    std::vector<cv::Point> m_apt;
    std::vector<float> m_aptw;
    std::vector<float> m_dw;
};

} // namespace ImageStacking
