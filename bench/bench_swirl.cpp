// "Swirl" on a 24-megapixel picture beside OpenCV's cv::remap (INTER_CUBIC, mirrored border)
// over a map of the same positions computed before the runs, both with the same thread count.
// Prints "ratio swirl_24mp: R", R = OpenCV's time / ours.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using BenchSupport::controller;
using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kAmount = 100;
// The same cubic on both sides; OpenCV's weights are fixed-point at 1/32 of a pixel.
constexpr int kBound = 2;

void BM_Swirl(benchmark::State& state)
{
    const QImage src = BenchSupport::photoPicture(kWidth, kHeight, 77);
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    BenchSupport::KernelInto run;
    run.kernel = QStringLiteral("Swirl");
    run.useSource = true;
    run.band = {{"amount", kAmount}, {"pointparameters", QVariantMap{{"centerpos", QPointF(0.5, 0.5)}}}};
    run.destination = &ours;
    run.setController(&controller());

    // The peer gets the swirl's sample positions for free: only the resampling is timed.
    const int cx = kWidth / 2, cy = kHeight / 2, radius = std::min(kHeight / 4, kWidth / 4);
    cv::Mat mapX(kHeight, kWidth, CV_32FC1), mapY(kHeight, kWidth, CV_32FC1);
    for (int y = 0; y < kHeight; ++y) {
        auto* mx = mapX.ptr<float>(y);
        auto* my = mapY.ptr<float>(y);
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            const double t = std::atan2(dy, dx) + kAmount * M_PI / 180 * d / radius;
            mx[x] = float(std::cos(t) * d + cx);
            my[x] = float(std::sin(t) * d + cy);
        }
    }
    const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()),
                     size_t(src.bytesPerLine()));
    cv::Mat out(kHeight, kWidth, CV_8UC4);
    BenchSupport::compare(
        state, "swirl_24mp",
        [&] {
            run.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::remap(in, out, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_REFLECT);
            benchmark::DoNotOptimize(out.data);
        });
    // Both drew the same swirl near the centre (the kernels' weights differ slightly).
    const int worst = BenchSupport::worstDifference(
        ours, [&](int y) { return out.ptr(y); }, kWidth, kHeight, 4);
    BenchSupport::checkOutput("swirl_24mp", worst, kBound);
}

} // namespace

BENCHMARK(BM_Swirl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA swirled by %g degrees, %d threads for both\n", kWidth, kHeight, kAmount,
                    threads());
    });
}
