// The scaling kernels reducing a 24-megapixel picture to 2 megapixels beside cv::resize:
// smooth ("ScaleQt") against INTER_AREA, Lanczos ("Scale" with "lanczos") against INTER_LANCZOS4,
// with the same number of threads. Prints "ratio <case>: R", R = OpenCV's time divided by ours.
#include "filter/FilterThreadWorkerReq.h"
#include "filter/FilterWorker.h"
#include "filter/FilterWorkerController.h"
#include "filter/SmoothScale.h"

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
constexpr int kDstWidth = 1732;
constexpr int kDstHeight = 1155;

QImage& picture()
{
    static QImage image = [] {
        QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        quint32 s = 777;
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                s = s * 1664525u + 1013904223u;
                row[x] = 0xff000000u | ((s >> 8) & 0xffffffu);
            }
        }
        return img;
    }();
    return image;
}

FilterWorkerController& controller()
{
    static FilterWorkerController c(threads());
    return c;
}

class ScaleWorker : public FilterWorker {
public:
    bool smooth = true;
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        QImage out(kDstWidth, kDstHeight, QImage::Format_ARGB32_Premultiplied);
        FilterThreadWorkerReq req;
        req.setImages(image, out);
        QVariantMap params;
        ScaleInfo* info = nullptr;
        if (smooth) {
            info = calcScaleInfo(image, kDstWidth, kDstHeight);
            req.name = QStringLiteral("ScaleQt");
            params.insert(QStringLiteral("scaleInfo"), QVariant::fromValue(static_cast<void*>(info)));
        } else {
            req.name = QStringLiteral("Scale");
            params.insert(QStringLiteral("interpolation"), QStringLiteral("lanczos"));
        }
        runKernelRows(&req, params, false, from, to);
        freeScaleInfo(info);
        return out;
    }
};

void runOurs(benchmark::State& state, bool smooth)
{
    ScaleWorker worker;
    worker.smooth = smooth;
    worker.setController(&controller());
    const QImage& src = picture();
    for (auto _ : state) {
        QImage out = worker.process(src, {}, 0, 100);
        benchmark::DoNotOptimize(out.constBits());
    }
}

void runOpenCv(benchmark::State& state, int interpolation)
{
    cv::setNumThreads(threads());
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(in, out, cv::Size(kDstWidth, kDstHeight), 0, 0, interpolation);
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_SmoothScale(benchmark::State& state) { runOurs(state, true); }
void BM_LanczosScale(benchmark::State& state) { runOurs(state, false); }
void BM_OpenCvArea(benchmark::State& state) { runOpenCv(state, cv::INTER_AREA); }
void BM_OpenCvLanczos4(benchmark::State& state) { runOpenCv(state, cv::INTER_LANCZOS4); }

} // namespace

BENCHMARK(BM_SmoothScale)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_OpenCvArea)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LanczosScale)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_OpenCvLanczos4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv)
{
    // The band threads run event loops, which need an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("picture %dx%d RGBA to %dx%d, %d threads for both\n", kWidth, kHeight, kDstWidth, kDstHeight,
                threads());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&reporter](const char* name, const std::string& ours, const std::string& peer) {
        const std::string o = ours + "/min_time:1.000/real_time";
        const std::string p = peer + "/min_time:1.000/real_time";
        if (reporter.times.count(o) && reporter.times.count(p))
            std::printf("ratio %s: %.2f\n", name, reporter.times[p] / reporter.times[o]);
    };
    ratio("smooth_vs_area", "BM_SmoothScale", "BM_OpenCvArea");
    ratio("lanczos_vs_lanczos4", "BM_LanczosScale", "BM_OpenCvLanczos4");
    benchmark::Shutdown();
    return 0;
}
