// "FastDemosaic" (with its left and right border strips and the top and bottom rows the
// pipeline fills) on a 24-megapixel RGGB mosaic of scaled sensor values, beside OpenCV's
// edge-aware Bayer demosaicing (cv::demosaicing, COLOR_BayerBG2BGR_EA, whose BG names OpenCV's
// second-row pattern, the same RGGB layout) on the same values as 16-bit samples; both write
// full-size planes kept between runs, on the same thread count (DMX_BENCH_THREADS),
// interleaved (BenchSupport). Prints "ratio demosaic: R", R = OpenCV's time divided by ours.
#include "BenchSupport.h"

#include "imageworker/ThreadUtil.h"
#include "raw/FloatRowTable.h"
#include "raw/kernels/FastDemosaicKernels.h"
#include "raw/kernels/RawKernelTable.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRggb = int(0x94949494u);

struct Buffers {
    FloatRowTable src{kWidth, kHeight};
    FloatRowTable red{kWidth, kHeight}, green{kWidth, kHeight}, blue{kWidth, kHeight};
    // Parentheses: braces would pick OpenCV's initializer-list constructor.
    cv::Mat mosaic = cv::Mat(kHeight, kWidth, CV_16UC1);
    cv::Mat bgr = cv::Mat(kHeight, kWidth, CV_16UC3);
    std::vector<int> index;
    QVariantMap params;

    Buffers()
    {
        quint32 s = 4711;
        for (int y = 0; y < kHeight; ++y) {
            auto* m = mosaic.ptr<quint16>(y);
            for (int x = 0; x < kWidth; ++x) {
                s = s * 1664525u + 1013904223u;
                const int base = ((x / 64 + y / 64) & 1) ? 30000 : 9000;
                const quint16 v = quint16(base + x % 500 + int(s >> 24));
                m[x] = v;
                src.row(y)[x] = float(v);
            }
        }
        index.resize(size_t(RawKernels::fastDemosaicTileRows(kHeight, 5, nullptr, 0)));
        RawKernels::fastDemosaicTileRows(kHeight, 5, index.data(), int(index.size()));
        const auto ptr = [](const void* p) { return QVariant::fromValue(const_cast<void*>(p)); };
        params = {{"width", kWidth}, {"height", kHeight}, {"filters", kRggb}, {"bord", 5},
                  {"clip_pt", 262140.f}, {"count", int(index.size())}, {"index", ptr(index.data())},
                  {"src", ptr(src.data())}, {"red", ptr(red.data())}, {"green", ptr(green.data())},
                  {"blue", ptr(blue.data())}};
    }

    void ours()
    {
        RawKernels::run(QStringLiteral("FastDemosaicPreprocess"), params, kHeight);
        RawKernels::fillDemosaicBorderRows(params);
        RawKernels::run(QStringLiteral("FastDemosaic"), params, int(index.size()));
    }
    void peer() { cv::demosaicing(mosaic, bgr, cv::COLOR_BayerBG2BGR_EA); }
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

// Both methods interpolate differently by design, but both keep each site's own sample: the
// largest difference there, ours and OpenCV's, away from the border strips.
int worstAtSites()
{
    Buffers& b = buffers();
    const BenchSupport::Sample grid{QRect(QPoint(16, 16), QPoint(kWidth - 17, kHeight - 17)), 7, 13, 1};
    const auto site = [](int x, int y) { return (y & 1) * 2 + (x & 1); }; // 0 red, 1 and 2 green, 3 blue
    const auto raw = [&](int x, int y, int) { return float(b.mosaic.at<quint16>(y, x)); };
    const auto ours = [&](int x, int y, int) {
        const int s = site(x, y);
        return (s == 0 ? b.red : s == 3 ? b.blue : b.green).row(y)[x];
    };
    const auto peer = [&](int x, int y, int) {
        const int s = site(x, y);
        return b.bgr.at<cv::Vec<quint16, 3>>(y, x)[s == 0 ? 2 : s == 3 ? 0 : 1];
    };
    return std::max(int(std::lround(BenchSupport::difference(grid, ours, raw).worst)),
                    BenchSupport::difference(grid, peer, raw).levels());
}

void demosaic(benchmark::State& state)
{
    BenchSupport::compare(state, "demosaic", [] { buffers().ours(); }, [] { buffers().peer(); });
    BenchSupport::checkOutput("demosaic", worstAtSites(), 0);
    BenchSupport::setGoal("demosaic", 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    cv::setNumThreads(threads);
    std::printf("threads: %d\n", threads);
    benchmark::RegisterBenchmark("fast_demosaic_24mp", demosaic)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    BenchSupport::finish();
    return BenchSupport::exitCode();
}
