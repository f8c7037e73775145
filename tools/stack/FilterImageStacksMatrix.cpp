/*
 * Holds the matrix helpers that the merge methods share: grey conversion, resizing, output images
 * and the per-pixel statistics for focus fusion. Most of them prepare a destination and leave the
 * pixels to a named kernel, which gets the addresses of the matrices, so these must outlive the
 * call. The histogram, deviation and entropy are computed right here on the calling thread, accept
 * only CV_8UC1 and answer other input with zeros.
 */
#include "tools/stack/FilterImageStacksWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/ImageStackKernels.h"

#include <cmath>

int FilterImageStacksWorker::mirrorIndex(int i, int n)
{
    return imageStackMirror(i, n);
}

// Runs an OpenCV loop body through the worker's own kernel mechanism, with count as the number of
// work items. A null body or a count of zero or less does nothing, and progress is not moved.
void FilterImageStacksWorker::runInvoker(const QString& name, int count, cv::ParallelLoopBody* body, int from, int to)
{
    if (!body)
        return;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ImageStacksFunc");
    if (count > 0)
        runKernelN(&request, {{"func", name}, {"invoker", pointerValue(body)}}, count, from, to);
}

// Allocates a float matrix only if dst is empty. Otherwise dst keeps its type, which is how a
// caller asks for 8-bit output, and it must already have the size of src.
void FilterImageStacksWorker::toGray(const cv::Mat& src, cv::Mat& dst, int from, int to)
{
    if (!dst.data || dst.total() == 0)
        dst = cv::Mat(src.rows, src.cols, CV_32FC1);
    runKernel("ImageStacksGray", {{"src", pointerValue(&src)}, {"dst", pointerValue(&dst)}, {"div", 1.0f}}, src.rows,
              from, to);
}

// Always replaces dst with a new float matrix, unlike toGray, and passes 255 as the divisor.
void FilterImageStacksWorker::toUnitGray(const cv::Mat& src, cv::Mat& dst, int from, int to)
{
    dst = cv::Mat(src.rows, src.cols, CV_32FC1);
    runKernel("ImageStacksGray", {{"src", pointerValue(&src)}, {"dst", pointerValue(&dst)}, {"div", 255.0f}},
              src.rows, from, to);
}

// A matrix without rows or columns gives a null image, while one that is not CV_32FC3 gives a
// black image of its size.
QImage FilterImageStacksWorker::toImage(const cv::Mat& matrix, int from, int to)
{
    QImage image(matrix.cols, matrix.rows, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // Pixels the kernel does not reach (after a cancel) stay black, not random.
    image.fill(0xff000000u);
    if (matrix.type() != CV_32FC3)
        return image;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ImageStacksResult");
    request.setImages(image, image);
    runKernelRows(&request, {{"src", pointerValue(&matrix)}}, false, from, to);
    return image;
}

// source and destination must be different matrices, since destination is replaced before source
// is read. Negative sizes count as zero and leave it empty.
void FilterImageStacksWorker::resizeArray(const cv::Mat& source, cv::Mat& destination, const QSize& size,
                                          unsigned interpolation, int from, int to)
{
    destination = cv::Mat::zeros(std::max(size.height(), 0), std::max(size.width(), 0), source.type());
    if (destination.empty() || source.empty())
        return;
    runKernel("ImageStacksResize",
              {{"src", pointerValue(&source)}, {"dst", pointerValue(&destination)}, {"interpolation", interpolation}},
              destination.rows, from, to);
}

// Gives each grey value's share of the pixels: 2 pixels of value 200 in an image of 8 make entry
// 200 equal 0.25. With from equal to to, progress stays untouched.
cv::Mat FilterImageStacksWorker::grayHistogram(const cv::Mat& gray, int from, int to)
{
    cv::Mat histogram = cv::Mat::zeros(256, 1, CV_32FC1);
    if (gray.empty() || gray.type() != CV_8UC1)
        return histogram;
    double counts[256] = {};
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* row = gray.ptr<uchar>(y);
        for (int x = 0; x < gray.cols; ++x)
            counts[row[x]] += 1.0;
    }
    const float total = float(gray.rows) * float(gray.cols);
    for (int v = 0; v < 256; ++v)
        histogram.at<float>(v) = float(counts[v]) / total;
    if (to > from)
        setProgress(to);
    return histogram;
}

// Stores the variance of the a by a window around each pixel; no root is taken, which leaves the
// ranking of frames the same. Eight pixels of 10 and one of 100 have mean 20 and give (8 * 100 +
// 6400) / 9 = 800.
cv::Mat FilterImageStacksWorker::deviationMap(const cv::Mat& src, int a)
{
    cv::Mat result = cv::Mat::zeros(src.rows, src.cols, CV_32FC1);
    if (src.empty() || src.type() != CV_8UC1 || a < 1)
        return result;
    // For a = 5 the window reaches 2 pixels to each side; an even a reaches one further right and
    // down. Positions past the border are mirrored, so the count is a * a everywhere.
    const int r = (a - 1) / 2;
    const float count = float(a) * float(a);
    for (int y = 0; y < src.rows; ++y) {
        float* out = result.ptr<float>(y);
        for (int x = 0; x < src.cols; ++x) {
            float sum = 0.0f;
            for (int i = 0; i < a; ++i) {
                const uchar* row = src.ptr<uchar>(mirrorIndex(y - r + i, src.rows));
                for (int j = 0; j < a; ++j)
                    sum += row[mirrorIndex(x - r + j, src.cols)];
            }
            const float mean = sum / count;
            float squares = 0.0f;
            for (int i = 0; i < a; ++i) {
                const uchar* row = src.ptr<uchar>(mirrorIndex(y - r + i, src.rows));
                for (int j = 0; j < a; ++j) {
                    const float d = mean - float(row[mirrorIndex(x - r + j, src.cols)]);
                    squares += d * d;
                }
            }
            out[x] = squares / count;
        }
    }
    return result;
}

// The probabilities come from the whole image, and only the sum is local. A value of 200 held by
// 1% of the pixels has the term 200 * ln(0.01) = -921, so a 5 by 5 window full of it yields about
// 23026.
cv::Mat FilterImageStacksWorker::entropyMap(const cv::Mat& src, int a)
{
    cv::Mat result = cv::Mat::zeros(src.rows, src.cols, CV_32FC1);
    if (src.empty() || src.type() != CV_8UC1 || a < 1)
        return result;
    const cv::Mat probability = grayHistogram(src.clone(), 0, 0);
    // v * ln(P[v]) once per grey value; P is never 0 for a value present in the image.
    float terms[256] = {};
    for (int v = 1; v < 256; ++v) {
        const float p = probability.at<float>(v);
        terms[v] = p > 0.0f ? float(v) * std::log(p) : 0.0f;
    }
    const int r = (a - 1) / 2;
    for (int y = 0; y < src.rows; ++y) {
        float* out = result.ptr<float>(y);
        for (int x = 0; x < src.cols; ++x) {
            float sum = 0.0f;
            for (int i = 0; i < a; ++i) {
                const uchar* row = src.ptr<uchar>(mirrorIndex(y - r + i, src.rows));
                for (int j = 0; j < a; ++j)
                    sum += terms[row[mirrorIndex(x - r + j, src.cols)]];
            }
            out[x] = -sum;
        }
    }
    return result;
}
