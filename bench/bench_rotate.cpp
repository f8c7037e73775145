// The rotation kernels turning a 24-megapixel picture beside OpenCV, run interleaved with the
// same number of threads: "Rotate90x" at 90 degrees against cv::rotate, and "Rotate" at 7 degrees
// against cv::warpAffine (INTER_LINEAR, the same inverse mapping, transparent outside). Both
// write into buffers made before the runs. Prints "ratio <case>: R", R = OpenCV's time / ours.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchRotate90.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::noisePicture(kWidth, kHeight, 4242);
    return image;
}

using BenchSupport::controller;

// Runs one kernel into a destination made beforehand, as the rotate worker does after its fill.
struct Mapping {
    QVariantMap band;
    int width = 0;
    int height = 0;
    double m[6] = {};
};

// The rotate worker's fitted destination and "Rotate" parameters, and the same inverse map as
// an affine matrix for OpenCV.
Mapping fitted(int w, int h, double degrees)
{
    const double t = degrees * (M_PI / 2.0) / 90.0, c = std::cos(t), s = std::sin(t);
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    for (double x : {-0.5, w - 0.5})
        for (double y : {-0.5, h - 0.5}) {
            minX = std::min(minX, x * c - y * s), maxX = std::max(maxX, x * c - y * s);
            minY = std::min(minY, x * s + y * c), maxY = std::max(maxY, x * s + y * c);
        }
    Mapping map;
    map.width = int(std::floor(maxX - minX + 0.5));
    map.height = int(std::floor(maxY - minY + 0.5));
    const double ssx = (maxX + minX - (map.width - 1)) * 0.5, ssy = (maxY + minY - (map.height - 1)) * 0.5;
    map.band = {{"ssx", ssx}, {"ssy", ssy}, {"cosAngle", c}, {"sinAngle", s}};
    const double X0 = std::trunc(ssx), r = std::floor(ssy);
    const double m[6] = {c, s, X0 * c + r * s, -s, c, r * c - X0 * s};
    std::copy(m, m + 6, map.m);
    return map;
}

void BM_Rotate90(benchmark::State& state)
{
    BenchSupport::compareRotate90(state, "rotate90_24mp", picture());
}

void BM_Rotate7(benchmark::State& state)
{
    QImage& src = picture();
    const Mapping map = fitted(kWidth, kHeight, 7.0);
    QImage ours(map.width, map.height, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    BenchSupport::KernelInto run;
    run.kernel = QStringLiteral("Rotate");
    run.band = map.band;
    run.destination = &ours;
    run.setController(&controller());
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    const cv::Mat matrix(2, 3, CV_64F, const_cast<double*>(map.m));
    cv::Mat out(map.height, map.width, CV_8UC4);
    BenchSupport::compare(
        state, "rotate7_24mp",
        [&] {
            run.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::warpAffine(in, out, matrix, out.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_CONSTANT, cv::Scalar());
            benchmark::DoNotOptimize(out.data);
        });
    // Both drew the same picture (OpenCV weighs with 5-bit fractions, we with 8-bit ones).
    const int worst = BenchSupport::worstDifference(
        ours, [&](int y) { return out.ptr(y); }, map.width, map.height, 4);
    BenchSupport::checkOutput("rotate7_24mp", worst, 12);
}

} // namespace

BENCHMARK(BM_Rotate90)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA turned by 90 and 7 degrees, %d threads for both\n", kWidth, kHeight, threads());
    });
}
