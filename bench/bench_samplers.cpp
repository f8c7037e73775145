// A 1.5 degree rotation of a 24-megapixel picture sampled bicubically beside OpenCV: the same
// coordinate maps for both, sampleBicubic (through its row form) on our band threads against
// cv::remap (INTER_CUBIC, the same 4 x 4 taps), the same number of threads, into buffers made
// before the runs; the two pictures are compared. Prints "ratio bicubic_24mp: R", R = OpenCV's time / ours.
#include "BenchSupport.h"

#include "imageworker/ImageSamplers.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBound = 2;

void BM_Bicubic(benchmark::State& state)
{
    static const QImage src = BenchSupport::photoPicture(kWidth, kHeight, 15);
    // Every destination pixel reads the source turned by 1.5 degrees about the centre.
    cv::Mat mapX(kHeight, kWidth, CV_32F), mapY(kHeight, kWidth, CV_32F);
    const double t = 1.5 * M_PI / 180, c = std::cos(t), s = std::sin(t);
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    for (int y = 0; y < kHeight; ++y) {
        float* mx = mapX.ptr<float>(y);
        float* my = mapY.ptr<float>(y);
        for (int x = 0; x < kWidth; ++x) {
            mx[x] = float(cx + (x - cx) * c - (y - cy) * s);
            my[x] = float(cy + (x - cx) * s + (y - cy) * c);
        }
    }
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    const int n = threads();
    auto ourRun = [&] {
        // The rows in n equal bands, one thread each, as the kernels' band split does.
        std::vector<std::thread> pool;
        for (int b = 0; b < n; ++b)
            pool.emplace_back([&, b] {
                const int y0 = kHeight * b / n, y1 = kHeight * (b + 1) / n;
                for (int y = y0; y < y1; ++y)
                    sampleBicubicPoints(pixels, kWidth, kHeight, mapX.ptr<float>(y), mapY.ptr<float>(y), kWidth,
                                        BorderMode::Fill, 0, reinterpret_cast<quint32*>(ours.scanLine(y)));
            });
        for (std::thread& thread : pool)
            thread.join();
    };
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(src.constBits()), size_t(src.bytesPerLine()));
    cv::Mat out(kHeight, kWidth, CV_8UC4);
    BenchSupport::compare(
        state, "bicubic_24mp",
        [&] {
            ourRun();
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(n);
            cv::remap(in, out, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_CONSTANT, cv::Scalar());
            benchmark::DoNotOptimize(out.data);
        });
    // The same 4 x 4 cubic (a = -0.75) on both sides; OpenCV's weights are fixed-point at 1/32 of
    // a pixel, ours exact.
    BenchSupport::checkOutput("bicubic_24mp",
                              BenchSupport::worstDifference(
                                  ours, [&](int y) { return out.ptr(y); }, kWidth, kHeight, 8),
                              kBound);
}

} // namespace

BENCHMARK(BM_Bicubic)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d RGBA turned by 1.5 degrees through bicubic sampling, %d threads for both\n", kWidth,
                kHeight, threads());
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
