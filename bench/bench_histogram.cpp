// Histograms of a 24-megapixel picture beside OpenCV, both with the same thread count (1 and 8),
// runs interleaved:
//   histogram      "Histogram" (red, green and blue tables of the BGRA picture) beside three
//                  cv::calcHist calls, one per colour channel, into three 256-bin tables;
//   histogram_24mp FilterHistogramWorker (the filter pages' worker, "Histogram" into the
//                  caller's table) beside the same three cv::calcHist calls;
//   histogram_rgb  "HistogramRGB" (bytes 0, 1 and 2 of every pixel into one table, one item
//                  per row) beside three cv::calcHist calls accumulating into one table.
// Both sides start each run from cleared tables. Prints the times and "ratio <case>: R",
// R = OpenCV's time divided by ours (above 1: faster).
#include "editor/filter/FilterHistogramWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/Histogram.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::photoPicture(kWidth, kHeight, 12345);
    return image;
}

using BenchSupport::controller;

// Runs "Histogram" over the rows of the source into a cleared table.
class HistogramWorker : public FilterWorker {
public:
    Histogram histogram;
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        histogram.clear();
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Histogram");
        req.srcBits = image.constBits();
        req.srcWidth = image.width();
        req.srcHeight = image.height();
        req.srcBytesPerLine = image.bytesPerLine();
        runKernelRows(&req, {{QStringLiteral("histogram"), QVariant::fromValue(static_cast<void*>(&histogram))}},
                      true, from, to);
        return image;
    }
};

// Runs "HistogramRGB" over the picture's bits, one item per row, into a cleared table.
class HistogramRgbWorker : public FilterWorker {
public:
    qint32 counts[256] = {};
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        std::memset(counts, 0, sizeof(counts));
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("HistogramRGB");
        const QVariantMap params{
            {QStringLiteral("src"), QVariant::fromValue(static_cast<void*>(const_cast<uchar*>(image.constBits())))},
            {QStringLiteral("histogram"), QVariant::fromValue(static_cast<void*>(counts))},
            {QStringLiteral("srcbytes"), 4},
            {QStringLiteral("width"), image.width()}};
        runKernelN(&req, params, image.height(), from, to);
        return image;
    }
};

cv::Mat wrap(QImage& img)
{
    return cv::Mat(img.height(), img.width(), CV_8UC4, img.bits(), size_t(img.bytesPerLine()));
}

// OpenCV's histogram of one channel of the BGRA picture into hist (cleared unless accumulating).
void calcChannel(const cv::Mat& in, int channel, cv::Mat& hist, bool accumulate)
{
    const int size = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&in, 1, &channel, cv::Mat(), hist, 1, &size, ranges, true, accumulate);
}

std::map<std::string, double> g_notes;

void BM_Histogram(benchmark::State& state)
{
    const int threads = int(state.range(0));
    HistogramWorker worker;
    worker.setController(&controller(threads));
    QImage& src = picture();
    const cv::Mat in = wrap(src);
    cv::Mat hist[3];
    BenchSupport::compare(
        state, "histogram_threads_" + std::to_string(threads),
        [&] {
            worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.histogram.counts);
        },
        [&] {
            cv::setNumThreads(threads);
            for (int c = 0; c < 3; ++c) {
                calcChannel(in, c, hist[c], false);
                benchmark::DoNotOptimize(hist[c].data);
            }
        });
    // OpenCV's channel 0 is blue, ours table 2.
    double differences = 0;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            differences += worker.histogram.counts[2 - c][i] != int(hist[c].at<float>(i)) ? 1 : 0;
    g_notes["histogram bins differing from OpenCV's"] = differences;
    // Counting is exact: every bin alike (the check counts the bins that differ).
    BenchSupport::checkOutput("histogram_threads_" + std::to_string(threads) + "_bins", int(differences), 0);
}

std::map<int, double> g_workerRatios;

void BM_HistogramWorker(benchmark::State& state)
{
    const int threads = int(state.range(0));
    FilterHistogramWorker worker;
    worker.setController(&controller(threads));
    Histogram histogram;
    const QVariantMap parameters{{QStringLiteral("histogram"), QVariant::fromValue(static_cast<void*>(&histogram))}};
    QImage& src = picture();
    const cv::Mat in = wrap(src);
    cv::Mat hist[3];
    const BenchSupport::Comparison c = BenchSupport::compare(
        state, "histogram_24mp_threads_" + std::to_string(threads),
        [&] {
            worker.process(src, parameters, 0, 100);
            benchmark::DoNotOptimize(histogram.counts);
        },
        [&] {
            cv::setNumThreads(threads);
            for (int ch = 0; ch < 3; ++ch) {
                calcChannel(in, ch, hist[ch], false);
                benchmark::DoNotOptimize(hist[ch].data);
            }
        });
    g_workerRatios[threads] = c.ratio;
    double differences = 0;
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 256; ++i)
            differences += histogram.counts[2 - ch][i] != int(hist[ch].at<float>(i)) ? 1 : 0;
    g_notes["histogram worker bins differing from OpenCV's"] = differences;
    BenchSupport::checkOutput("histogram_24mp_threads_" + std::to_string(threads) + "_bins", int(differences), 0);
}

void BM_HistogramRgb(benchmark::State& state)
{
    const int threads = int(state.range(0));
    HistogramRgbWorker worker;
    worker.setController(&controller(threads));
    QImage& src = picture();
    const cv::Mat in = wrap(src);
    cv::Mat hist;
    BenchSupport::compare(
        state, "histogram_rgb_threads_" + std::to_string(threads),
        [&] {
            worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.counts);
        },
        [&] {
            cv::setNumThreads(threads);
            for (int c = 0; c < 3; ++c)
                calcChannel(in, c, hist, c > 0);
            benchmark::DoNotOptimize(hist.data);
        });
    if (threads == 1)
        BenchSupport::setGoal("histogram_rgb_threads_1", 1.1);
    double differences = 0;
    for (int i = 0; i < 256; ++i)
        differences += worker.counts[i] != int(hist.at<float>(i)) ? 1 : 0;
    g_notes["combined histogram bins differing from OpenCV's"] = differences;
    BenchSupport::checkOutput("histogram_rgb_threads_" + std::to_string(threads) + "_bins", int(differences), 0);
}

} // namespace

BENCHMARK(BM_Histogram)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramWorker)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramRgb)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The band threads run event loops, which need an application object.
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d BGRA, the same thread count for both in each case\n", kWidth, kHeight);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [what, value] : g_notes)
        std::printf("%s: %g\n", what.c_str(), value);
    BenchSupport::printRatios();
    // The worker's case as a whole: the lower of its two thread counts.
    if (!g_workerRatios.empty()) {
        double lowest = g_workerRatios.begin()->second;
        for (const auto& entry : g_workerRatios)
            lowest = std::min(lowest, entry.second);
        std::printf("ratio histogram_24mp: %.2f\n", lowest);
    }
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
