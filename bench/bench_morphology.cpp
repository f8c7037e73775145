// "DilateFloat" and "ErodeFloat" at 3 and 11 beside cv::dilate and cv::erode and
// "AdaptiveThresholdGray" (window 13) beside cv::adaptiveThreshold on a 24-megapixel RGBA noise
// picture; "Despeckle" (thresholded, unlike any peer) as a reference time. Both sides use the
// same thread count and run interleaved (BenchSupport). Dilation and erosion read and write the
// same 32-bit buffers on both sides and are checked against OpenCV's; the threshold peer takes
// the red plane out, thresholds it against the window mean and writes the 32-bit result back, as
// ours does in one pass, and ours is checked against the exact window mean.
// Prints "ratio <case>: R", R = OpenCV's time divided by ours (above 1: we are faster).
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::noisePicture(kWidth, kHeight, 4711);
    return image;
}

using BenchSupport::RowWorker;

// Our picture against the peer's (`out`, 32-bit rows) away from the edges, where the two treat
// the border differently.
int peerDifference(const QImage& ours, const cv::Mat& out)
{
    return BenchSupport::worstDifference(ours, [&](int y) { return out.ptr<uchar>(y); }, kWidth, kHeight, 16);
}

// Runs the comparison, then checks our picture with `worst` against its bound.
template <typename Peer>
void compareKernel(benchmark::State& state, const std::string& name, const char* kernel, const QVariantMap& params,
                   Peer&& peer, const std::function<int(const QImage&)>& worst, int bound)
{
    RowWorker worker;
    worker.kernel = QString::fromLatin1(kernel);
    worker.setController(&BenchSupport::controller());
    QImage& src = picture();
    BenchSupport::compare(
        state, name,
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            peer(src);
        });
    BenchSupport::checkOutput(name, worst(worker.out), bound);
}

// A separable extremum gives the same pixels as the square window, so both sides do the same work.
void BM_MorphologyFloat(benchmark::State& state, bool dilate, int size)
{
    cv::Mat out;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size));
    const std::string name = std::string(dilate ? "dilate_" : "erode_") + std::to_string(size);
    compareKernel(state, name, dilate ? "DilateFloat" : "ErodeFloat", {{QStringLiteral("kernelSize"), double(size)}},
                  [&](QImage& src) {
                      const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
                      if (dilate)
                          cv::dilate(in, out, element);
                      else
                          cv::erode(in, out, element);
                      benchmark::DoNotOptimize(out.data);
                  },
                  [&](const QImage& ours) { return peerDifference(ours, out); }, 0);
}

// The despeckle keeps a pixel unless it lies outside the thresholds around its window's median,
// which no OpenCV call does: a reference time, beside cv::medianBlur of the same window.
void BM_Despeckle(benchmark::State& state, int radius)
{
    BenchSupport::RowWorker worker;
    worker.kernel = QStringLiteral("Despeckle");
    worker.setController(&BenchSupport::controller());
    const QVariantMap params{{QStringLiteral("radius"), radius}, {QStringLiteral("black"), 0},
                             {QStringLiteral("white"), 255}};
    QImage& src = picture();
    BenchSupport::timeReference(
        state, "Despeckle_" + std::to_string(radius),
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        0, BenchSupport::kSlowRounds);
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    BenchSupport::reference("cv_medianBlur_" + std::to_string(2 * radius + 1), BenchSupport::medianMs([&] {
                                cv::setNumThreads(BenchSupport::threads());
                                cv::medianBlur(in, out, 2 * radius + 1);
                                benchmark::DoNotOptimize(out.data);
                            }, BenchSupport::kSlowRounds));
}

// The same centred window of 13 on both sides. OpenCV rounds the window mean to a whole level
// before comparing, ours compares the exact sum, so pixels within half a level of the threshold
// may differ from OpenCV's: ours is checked against the exact mean instead, every pixel of a grid.
int exactThresholdDifference(const QImage& ours, int side, int offset)
{
    const QImage& src = picture();
    const int half = side / 2;
    const auto expected = [&](int x, int y, int) {
        long sum = 0;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx)
                sum += qRed(src.pixel(x + dx, y + dy));
        const double mean = double(sum) / (side * side);
        return mean + offset >= qRed(src.pixel(x, y)) ? 0 : 255;
    };
    return BenchSupport::difference({BenchSupport::middle(kWidth, kHeight, 16), 89, 97, 1},
                                    [&](int x, int y, int) { return qRed(ours.pixel(x, y)); }, expected)
        .levels();
}

void BM_AdaptiveThresholdGray(benchmark::State& state)
{
    cv::Mat red, binary, out;
    constexpr int side = 13, offset = 7;
    const QVariantMap params{{QStringLiteral("radius"), side}, {QStringLiteral("offset"), offset}};
    compareKernel(
        state, "AdaptiveThresholdGray_13", "AdaptiveThresholdGray", params,
        [&](QImage& src) {
            const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
            cv::extractChannel(in, red, 2);
            cv::adaptiveThreshold(red, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, side, -offset);
            cv::cvtColor(binary, out, cv::COLOR_GRAY2BGRA);
            benchmark::DoNotOptimize(out.data);
        },
        [&](const QImage& ours) { return exactThresholdDifference(ours, side, offset); }, 0);
}

} // namespace

BENCHMARK_CAPTURE(BM_MorphologyFloat, dilate_3, true, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MorphologyFloat, dilate_11, true, 11)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MorphologyFloat, erode_3, false, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MorphologyFloat, erode_11, false, 11)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Despeckle, radius_2, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Despeckle, radius_3, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdaptiveThresholdGray)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads on both sides\n", kWidth, kHeight, BenchSupport::threads());
    });
}
