// "ScaleRawBayer" on a 24-megapixel work image (four 16-bit channels a pixel) beside OpenCV's
// cv::subtract and cv::multiply of the black levels and multipliers on CV_16UC4, and
// "TranslineOneColor" with skip 2 (three float planes into a quarter-size picture) beside
// cv::resize with INTER_AREA on the same planes; same thread count (DMX_BENCH_THREADS), run
// alternately (BenchSupport). Prints "ratio raw_scale_24mp: R" and "ratio transline_24mp: R",
// R = OpenCV's time divided by ours.
#include "BenchSupport.h"

#include "imageworker/ThreadUtil.h"
#include "raw/image/Imagefloat.h"
#include "raw/kernels/RawKernelTable.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRggb = int(0x94949494u);

QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

struct Buffers {
    std::vector<quint16> original = std::vector<quint16>(size_t(kWidth) * kHeight * 4);
    std::vector<quint16> work = original;
    quint16* pixels = nullptr;
    const float black[4] = {512.f, 510.f, 515.f, 510.f};
    const float mul[4] = {2.1f, 1.0f, 1.6f, 1.0f};
    cv::Mat cvSrc = cv::Mat(kHeight, kWidth, CV_16UC4);
    cv::Mat cvDst = cv::Mat(kHeight, kWidth, CV_16UC4);
    cv::Mat planes[3];
    cv::Mat cvPlanesSmall[3];
    Imagefloat small{kWidth / 2, kHeight / 2};
    QVariantMap scale, line;
    const float hlmax[3] = {65535.f, 65535.f, 65535.f};

    Buffers()
    {
        quint32 s = 4711;
        for (size_t i = 0; i < original.size(); ++i) {
            s = s * 1664525u + 1013904223u;
            original[i] = quint16(400 + (s >> 18));
        }
        std::copy(original.begin(), original.end(), cvSrc.ptr<quint16>(0));
        for (auto& p : planes) {
            p = cv::Mat(kHeight, kWidth, CV_32FC1);
            for (int y = 0; y < kHeight; ++y) {
                float* r = p.ptr<float>(y);
                for (int x = 0; x < kWidth; ++x) {
                    s = s * 1664525u + 1013904223u;
                    r[x] = float(s >> 18);
                }
            }
        }
        pixels = work.data();
        scale = {{"width", kWidth}, {"height", kHeight}, {"filters", kRggb}, {"cblack", ptr(black)},
                 {"scale_mul", ptr(mul)}, {"image", ptr(&pixels)}};
        line = {{"imwidth", kWidth / 2}, {"imheight", kHeight / 2}, {"red", ptr(planes[0].ptr<float>(0))},
                {"green", ptr(planes[1].ptr<float>(0))}, {"blue", ptr(planes[2].ptr<float>(0))},
                {"width", kWidth}, {"height", kHeight}, {"image", ptr(&small)}, {"skip", 2},
                {"maxx", kWidth}, {"maxy", kHeight}, {"rm", 0.25f}, {"gm", 0.25f}, {"bm", 0.25f},
                {"hlmax", ptr(hlmax)}, {"doclip", true}};
    }

    void scaleOurs()
    {
        std::copy(original.begin(), original.end(), work.begin());
        RawKernels::run(QStringLiteral("ScaleRawBayer"), scale, kHeight);
    }
    void scalePeer()
    {
        cv::Mat level;
        cv::subtract(cvSrc, cv::Scalar(black[0], black[1], black[2], black[3]), level);
        cv::multiply(level, cv::Scalar(mul[0], mul[1], mul[2], mul[3]), cvDst);
    }
    void lineOurs() { RawKernels::run(QStringLiteral("TranslineOneColor"), line, kHeight / 2); }
    void linePeer()
    {
        for (int c = 0; c < 3; ++c)
            cv::resize(planes[c], cvPlanesSmall[c], cv::Size(kWidth / 2, kHeight / 2), 0, 0, cv::INTER_AREA);
    }
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

void rawScale(benchmark::State& state)
{
    BenchSupport::compare(state, "raw_scale_24mp", [] { buffers().scaleOurs(); }, [] { buffers().scalePeer(); });
}

void transline(benchmark::State& state)
{
    BenchSupport::compare(state, "transline_24mp", [] { buffers().lineOurs(); }, [] { buffers().linePeer(); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RawKernels::registerSensorKernels();
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    cv::setNumThreads(threads);
    std::printf("threads: %d\n", threads);
    benchmark::RegisterBenchmark("raw_scale_24mp", rawScale)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("transline_24mp", transline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    BenchSupport::finish();
    return 0;
}
