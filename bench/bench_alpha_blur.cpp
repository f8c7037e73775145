// "BoxblurAlpha8" radius 20 (its row and column passes) on a 6000 x 4000 alpha plane beside
// cv::blur with a 41 x 41 box on CV_8UC1 (edges replicated, as ours are); same thread count
// (DMX_BENCH_THREADS), run alternately (BenchSupport). Prints "ratio boxblur_alpha8: R",
// R = OpenCV's time divided by ours. Ours truncates each pass's mean, OpenCV rounds the 2-D mean
// once, so the two differ by up to 2 levels; the check compares every pixel.
#include "BenchSupport.h"

#include "imageworker/ThreadUtil.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

struct Buffers {
    cv::Mat src = cv::Mat(kHeight, kWidth, CV_8UC1);
    cv::Mat dst = cv::Mat(kHeight, kWidth, CV_8UC1);
    cv::Mat peer = cv::Mat(kHeight, kWidth, CV_8UC1);
    std::vector<uchar> buf = std::vector<uchar>(size_t(kWidth) * kHeight);
    QVariantMap params;

    Buffers()
    {
        quint32 s = 99;
        for (int y = 0; y < kHeight; ++y) {
            uchar* r = src.ptr<uchar>(y);
            for (int x = 0; x < kWidth; ++x) {
                s = s * 1664525u + 1013904223u;
                r[x] = uchar(s >> 24);
            }
        }
        params = {{"src", ptr(src.data)}, {"dst", ptr(dst.data)}, {"buf", ptr(buf.data())},
                  {"width", kWidth},      {"height", kHeight},    {"radius", 20}};
    }

    void ours()
    {
        params["pass"] = 1;
        ThreadUtil::runImageKernel(QStringLiteral("BoxblurAlpha8"), params, kHeight);
        params["pass"] = 2;
        ThreadUtil::runImageKernel(QStringLiteral("BoxblurAlpha8"), params, kWidth);
    }
    void theirs() { cv::blur(src, peer, cv::Size(41, 41), cv::Point(-1, -1), cv::BORDER_REPLICATE); }
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

void boxblur(benchmark::State& state)
{
    BenchSupport::compare(state, "boxblur_alpha8", [] { buffers().ours(); }, [] { buffers().theirs(); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    cv::setNumThreads(threads);
    std::printf("threads: %d\n", threads);
    benchmark::RegisterBenchmark("boxblur_alpha8", boxblur)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BenchSupport::setGoal("boxblur_alpha8", 1.0);
    benchmark::Initialize(&argc, argv);
    BenchSupport::finish([] {
        const Buffers& b = buffers();
        const int worst = BenchSupport::rowsDifference([&](int y) { return b.dst.ptr<uchar>(y); },
                                                       [&](int y) { return b.peer.ptr<uchar>(y); }, kWidth, kHeight);
        BenchSupport::checkOutput("boxblur_alpha8", worst, 2);
    });
    return BenchSupport::exitCode();
}
