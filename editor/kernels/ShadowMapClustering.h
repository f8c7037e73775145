#pragma once

#include <opencv2/core.hpp>
#include <opencv2/ml.hpp>

// The building blocks of the shadow map of scanned pages: each block's paper colour is the
// brightest of a few Gaussian-mixture clusters of its sampled colours. Images are three floats
// per pixel (CV_32FC3); a block whose top-left corner is (x, y), both multiples of the stride,
// owns map cell (x / stride, y / stride). None of them keeps state; a fit gives the same means
// for the same samples on any thread, whatever ran there before.

// One cell per block origin 0, stride, 2 * stride, ... below the size.
void shadowGridSize(int width, int height, int stride, int* columns, int* rows);
// Mirrors v into 0..n - 1: about 0 without repeating it, past the end with the edge repeated.
int reflectIndex(int v, int n);
// The blockSize x blockSize patch centred on (x, y), mirrored at the borders; always true.
bool extractReflectedPatch(int x, int y, cv::Mat& patch, const cv::Mat& image, int width, int height,
                           int blockSize, int channels);
// count distinct pixels drawn by a generator seeded with 10: count rows of three floats.
cv::Mat sampleUniquePixels(const cv::Mat& image, int count);
// The means of a fresh diagonal-covariance mixture trained on the samples, one float row each.
cv::Mat clusterMeans(const cv::Mat& samples, int channels, int clusters, int maxIterations, double epsilon);
// The same with the caller's model, on the patch pixels at the sample positions.
void clusterPatchMeans(cv::Ptr<cv::ml::EM> model, const cv::Mat& patch, const int* sampleIndices, int sampleCount,
                       int blockSize, int channels, cv::Mat& means);
// The row with the largest sum of its first channels values (the earliest on ties), or -1.
int brightestCluster(const cv::Mat& means, int channels, int clusters);
// Writes the brightest mean whose sum is above 0 into the block's cell; otherwise the cell stays.
void storeBrightestMean(int x, int y, const cv::Mat& means, cv::Mat& shadowMap, int clusters, int channels,
                        int stride);
