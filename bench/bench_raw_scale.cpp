// "TranslineOneColor" with skip 2 (three float planes into a quarter-size picture, gain 1/4, no
// highlight reaching the blend) beside cv::resize with INTER_AREA on the same planes: the same
// 2 x 2 means, checked against each other. Same thread count (DMX_BENCH_THREADS), run alternately
// (BenchSupport). Prints "ratio transline_24mp: R", R = OpenCV's time divided by ours.
// "ScaleRawBayer" on a 24-megapixel work image (four 16-bit channels a pixel, only the channel
// of each photosite filled, as a raw file's work image is) beside cv::subtract and cv::multiply
// of the black levels and multipliers of the four channels on the same CV_16UC4 image: an empty
// channel stays 0, so both give the same pixels. Both work in place, on their own copy, over their
// own output (the same work a pixel each run). Ours is checked against the plain formula and
// against OpenCV's. Prints "ratio raw_scale_24mp: R".
#include "BenchSupport.h"

#include "imageworker/ThreadUtil.h"
#include "raw/image/Imagefloat.h"
#include "raw/kernels/RawKernelTable.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    std::vector<quint16> peerWork = original;
    cv::Mat peerImage;
    quint16* pixels = nullptr;
    const float black[4] = {512.f, 510.f, 515.f, 510.f};
    const float mul[4] = {2.1f, 1.0f, 1.6f, 1.0f};
    cv::Mat planes[3];
    cv::Mat cvPlanesSmall[3];
    Imagefloat small{kWidth / 2, kHeight / 2};
    QVariantMap scale, line;
    const float hlmax[3] = {65535.f, 65535.f, 65535.f};

    Buffers()
    {
        quint32 s = 4711;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                s = s * 1664525u + 1013904223u;
                const int c = int((unsigned(kRggb) >> (4 * (y % 8) + 2 * (x % 2))) & 3u);
                original[(size_t(y) * kWidth + x) * 4 + size_t(c)] = quint16(400 + (s >> 18));
            }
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
        peerImage = cv::Mat(kHeight, kWidth, CV_16UC4, peerWork.data());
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
        // OpenCV's fastest form: cv::transform with the 4 x 5 matrix runs on one thread, about
        // three times slower than these two passes.
        cv::subtract(peerImage, cv::Scalar(black[0], black[1], black[2], black[3]), peerImage);
        cv::multiply(peerImage, cv::Scalar(mul[0], mul[1], mul[2], mul[3]), peerImage);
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

// The channel a photosite holds.
int channelAt(int x, int y)
{
    return int((unsigned(kRggb) >> (4 * (y % 8) + 2 * (x % 2))) & 3u);
}

// The elements of a 16-bit work image of four channels a pixel.
auto workRows(const std::vector<quint16>& image)
{
    return BenchSupport::rows<quint16>([&image](int y) { return image.data() + size_t(y) * kWidth * 4; }, 4);
}

// Levels between the scaled photosites and (value - black) x multiplier, clamped and truncated,
// computed in double precision on a sparse grid.
int scaleDifference()
{
    Buffers& b = buffers();
    const auto work = workRows(b.work), original = workRows(b.original);
    const auto ours = [&](int x, int y, int) { return work(x, y, channelAt(x, y)); };
    const auto want = [&](int x, int y, int) {
        const int c = channelAt(x, y);
        const double v = (double(original(x, y, c)) - b.black[c]) * b.mul[c];
        return int(std::clamp(v, 0.0, 65535.0));
    };
    return BenchSupport::difference({QRect(0, 0, kWidth, kHeight), 5, 7, 1}, ours, want).levels();
}

void rawScale(benchmark::State& state)
{
    Buffers& b = buffers();
    b.scaleOurs();
    std::copy(b.original.begin(), b.original.end(), b.peerWork.begin());
    b.scalePeer();
    BenchSupport::checkOutput("raw_scale_24mp", scaleDifference(), 1);
    // OpenCV rounds where ours truncates: a level.
    BenchSupport::checkDifference("raw_scale_24mp_opencv",
                                  BenchSupport::difference({QRect(0, 0, kWidth, kHeight), 1, 1, 4}, workRows(b.work),
                                                           workRows(b.peerWork)),
                                  1);
    BenchSupport::compare(
        state, "raw_scale_24mp", [&b] { RawKernels::run(QStringLiteral("ScaleRawBayer"), b.scale, kHeight); },
        [&b] { b.scalePeer(); });
}

// Largest level difference between our quarter-size planes and OpenCV's.
int translineDifference()
{
    Buffers& b = buffers();
    const PlanarRows* ours[3] = {&b.small.r, &b.small.g, &b.small.b};
    const auto mine = [&](int x, int y, int c) { return (*ours[c])[y][x]; };
    const auto peer = [&](int x, int y, int c) { return b.cvPlanesSmall[c].ptr<float>(y)[x]; };
    return BenchSupport::difference({QRect(0, 0, kWidth / 2, kHeight / 2), 1, 1, 3}, mine, peer).levels();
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
    benchmark::RegisterBenchmark("transline_24mp", transline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw_scale_24mp", rawScale)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BenchSupport::setGoal("transline_24mp", 1.2);
    BenchSupport::setGoal("raw_scale_24mp", 1.0);
    benchmark::Initialize(&argc, argv);
    BenchSupport::finish([] {
        BenchSupport::checkOutput("transline_24mp", translineDifference(), 1);
    });
    return BenchSupport::exitCode();
}
