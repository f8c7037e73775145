#pragma once

#include "tools/stack/FilterImageStacksWorker.h"
#include "tools/stack/FrameFeatures.h"

#include <QSize>
#include <QString>

#include <opencv2/core.hpp>

#include <vector>

// Brings every frame of an image stack into the geometry of the first one: SURF features,
// brute-force matching with a ratio test, a RANSAC homography, a banded perspective warp and a
// crop to the region all warped frames cover. It shares the stack worker's matrix helpers; the
// stack worker runs it nested on its own controller, so its kernels, progress and cancel state
// belong to the same run.
class FilterImageStacksAligner : public FilterImageStacksWorker {
public:
    static constexpr int kFewestPairs = 5;
    static constexpr int kEnoughPairs = 60;
    static constexpr double kReprojectionThreshold = 3.0;
    static constexpr int kRansacIterations = 2000;
    static constexpr double kRansacConfidence = 0.995;
    static constexpr int kSmallestRegion = 5;

    // One frame is its own reference: the picture comes back as it is.
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // CV_32FC3 frames in, one frame per input frame out, all of one size unless canceled.
    std::vector<cv::Mat> alignImages(std::vector<cv::Mat> frames, int progressFrom, int progressTo);
    void warpPerspective(const cv::Mat& src, cv::Mat& dst, const cv::Mat& H, cv::Size dsize, int progressFrom,
                         int progressTo);

    void matchFrames(const cv::Mat& frameA, const cv::Mat& frameB, std::vector<cv::Point2f>& pointsA,
                     std::vector<cv::Point2f>& pointsB, FrameFeatures& featuresA, FrameFeatures& featuresB,
                     int progressFrom, int progressTo);
    void knnMatch(cv::InputArray query, cv::InputArray train, std::vector<std::vector<cv::DMatch>>& matches, int k,
                  bool compact, int progressFrom, int progressTo);
    void batchDistance(cv::InputArray query, cv::InputArray train, cv::OutputArray dist, cv::OutputArray nidx, int K,
                       cv::InputArray mask, int update, int progressFrom, int progressTo);

    void computeFeatures(const cv::Mat& frame, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
                         int progressFrom, int progressTo);
    void surfDetectAndCompute(double hessianThreshold, cv::InputArray image, cv::InputArray mask,
                              std::vector<cv::KeyPoint>& keypoints, cv::OutputArray descriptors, int progressFrom,
                              int progressTo);
    void fastHessianDetector(const cv::Mat& sum, const cv::Mat& maskSum, std::vector<cv::KeyPoint>& keypoints,
                             int octaves, int middleLayers, float threshold, int progressFrom, int progressTo);

    // The working size of a frame for detection: both sides halved together until both fit.
    static QSize detectionSize(int cols, int rows);
};
