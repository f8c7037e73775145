// The separable Gaussian blur ("GaussianBlur") on a 24-megapixel RGBA picture beside OpenCV's
// cv::GaussianBlur with the same number of threads. Prints "ratio <case>: R", R = OpenCV's time
// divided by ours (above 1: we are faster).
#include "filter/FilterThreadWorkerReq.h"
#include "filter/FilterWorker.h"
#include "filter/FilterWorkerController.h"
#include "kernels/BlurKernels.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <map>
#include <string>

namespace {

using BenchSupport::RatioReporter;
using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = [] {
        QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        quint32 s = 12345;
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                s = s * 1664525u + 1013904223u;
                const quint32 v = ((x / 8 + y / 8) & 1) ? 200u : 40u;
                row[x] = 0xff000000u | ((v ^ (s >> 29)) << 16) | (quint32(x & 0xff) << 8) | quint32(y & 0xff);
            }
        }
        return img;
    }();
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

void BM_GaussianBlur(benchmark::State& state)
{
    static FilterWorkerController controller(threads());
    GaussianWorker worker;
    worker.setController(&controller);
    const double sigma = double(state.range(0));
    const QVariantMap params{{QStringLiteral("radius"), sigma * 3.0}};
    const QImage& src = picture();
    for (auto _ : state) {
        const QImage result = worker.process(src, params, 0, 100);
        benchmark::DoNotOptimize(result.constBits());
    }
}

void BM_OpenCvGaussianBlur(benchmark::State& state)
{
    cv::setNumThreads(threads());
    const double sigma = double(state.range(0));
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    for (auto _ : state) {
        cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}

} // namespace

BENCHMARK(BM_GaussianBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenCvGaussianBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    // The band threads run event loops, which need an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("picture %dx%d RGBA, %d threads for both\n", kWidth, kHeight, threads());
    // DMX_BENCH_FLOAT=1 measures the float form of the window sums instead of the 16-bit one.
    setGaussianIntegerPath(qEnvironmentVariableIntValue("DMX_BENCH_FLOAT") == 0);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int sigma : {2, 10, 50}) {
        const std::string ours = "BM_GaussianBlur/" + std::to_string(sigma) + "/iterations:3/real_time";
        const std::string peer = "BM_OpenCvGaussianBlur/" + std::to_string(sigma) + "/iterations:3/real_time";
        if (reporter.times.count(ours) && reporter.times.count(peer))
            std::printf("ratio gaussian_sigma_%d: %.2f\n", sigma, reporter.times[peer] / reporter.times[ours]);
    }
    benchmark::Shutdown();
    return 0;
}
