// The separable Gaussian blur ("GaussianBlur") on a 24-megapixel RGBA picture beside OpenCV's
// cv::GaussianBlur, both with the same number of threads (1 and 8), runs interleaved. Prints the
// largest difference from OpenCV's result and "ratio <case>: R", R = OpenCV's time divided by
// ours (above 1: we are faster).
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/kernels/BlurKernels.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <map>
#include <string>

namespace {


constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// Integer window sums against OpenCV's fixed-point kernel: the last level rounds differently.
constexpr int kBound = 2;

std::map<int, int> g_differences; // sigma -> largest channel difference from OpenCV

QImage& picture()
{
    static QImage image = BenchSupport::seededPicture(kWidth, kHeight, 12345, [](int x, int y, quint32 s) {
        const quint32 v = ((x / 8 + y / 8) & 1) ? 200u : 40u;
        return 0xff000000u | ((v ^ (s >> 29)) << 16) | (quint32(x & 0xff) << 8) | quint32(y & 0xff);
    });
    return image;
}

// Keeps its destination between runs, as OpenCV's output matrix is kept.
class GaussianWorker : public FilterWorker {
public:
    QImage out;
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("GaussianBlur");
        req.setImages(image, out);
        runKernelRowsThenColumns(&req, parameters, false, from, to);
        return out;
    }
};

using BenchSupport::controller;

void BM_GaussianVsOpenCv(benchmark::State& state)
{
    const int sigma = int(state.range(0));
    const int threads = int(state.range(1));
    GaussianWorker worker;
    worker.setController(&controller(threads));
    const QVariantMap params{{QStringLiteral("radius"), sigma * 3.0}};
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    const std::string name = "gaussian_sigma_" + std::to_string(sigma) + "_threads_" + std::to_string(threads);
    BenchSupport::compare(
        state, name,
        [&] {
            // No copy of the result is kept, so the destination is reused, not detached.
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
            benchmark::DoNotOptimize(out.data);
        });
    const int largest =
            BenchSupport::fullDifference(worker.out, [&](int y) { return out.ptr<uchar>(y); }, src.width(), src.height());
    state.counters["max_diff"] = largest;
    BenchSupport::checkOutput(name, largest, kBound);
    g_differences[sigma] = std::max(g_differences[sigma], largest);
}

} // namespace

BENCHMARK(BM_GaussianVsOpenCv)
    ->ArgsProduct({{2, 10, 50}, {1, 8}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, the same thread count for both in each case\n", kWidth, kHeight);
        // DMX_BENCH_FLOAT=1 measures the portable form of the window sums instead of the vector one.
        setGaussianIntegerPath(qEnvironmentVariableIntValue("DMX_BENCH_FLOAT") == 0);
    }, [] {
        for (const auto& [sigma, d] : g_differences)
            std::printf("largest difference from OpenCV, sigma %d: %d levels\n", sigma, d);
    });
}
