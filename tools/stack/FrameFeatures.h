#pragma once

#include <opencv2/core.hpp>

#include <vector>

// The SURF features of one frame, computed on first use and reused for every pair it joins.
// No keypoints means nothing was computed yet.
struct FrameFeatures {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
};
