// "Swirl" on a 24-megapixel picture beside OpenCV's cv::remap (INTER_CUBIC, mirrored border)
// over a map of the same positions, both with the same thread count. As ours works out its
// positions each run, the peer builds its map each run too (in row strips on OpenCV's threads),
// then remaps. Prints "ratio swirl_24mp: R", R = OpenCV's time / ours.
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

    // The peer's map: each position turned about the centre by the twist angle at its distance.
    const int cx = kWidth / 2, cy = kHeight / 2, radius = std::min(kHeight / 4, kWidth / 4);
    cv::Mat mapX, mapY;
    const auto buildMap = [&] {
        mapX.create(kHeight, kWidth, CV_32FC1);
        mapY.create(kHeight, kWidth, CV_32FC1);
        cv::parallel_for_(cv::Range(0, kHeight), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                auto* mx = mapX.ptr<float>(y);
                auto* my = mapY.ptr<float>(y);
                for (int x = 0; x < kWidth; ++x) {
                    const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                    const double t = kAmount * M_PI / 180 * d / radius;
                    const double sine = std::sin(t), cosine = std::cos(t);
                    mx[x] = float(dx * cosine - dy * sine + cx);
                    my[x] = float(dx * sine + dy * cosine + cy);
                }
            }
        });
    };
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
            buildMap();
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
