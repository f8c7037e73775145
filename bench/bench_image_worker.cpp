// "Image8toQImage" through ThreadUtil::runImageKernel (its pool built and torn down on every
// call, as the raw pipeline runs it) on a 24-megapixel 8-bit RGB picture beside OpenCV's
// cv::cvtColor RGB to BGRA, both with the same number of threads, runs interleaved. Both read
// the same bytes and write a 32-bit opaque picture of the same layout; prints the number of
// differing pixels and "ratio image8_to_qimage: R", R = OpenCV's time divided by ours.
#include "imageworker/ThreadUtil.h"
#include "raw/kernels/RawKernelRegistry.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

long long g_differences = -1;

std::vector<quint8> rgbPicture()
{
    std::vector<quint8> bytes(size_t(kWidth) * kHeight * 3);
    quint32 s = 4242;
    for (auto& b : bytes) {
        s = s * 1664525u + 1013904223u;
        b = quint8(s >> 24);
    }
    return bytes;
}

void BM_Image8toQImageVsOpenCv(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    static const std::vector<quint8> source = rgbPicture();
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    const QVariantMap parameters{
            {QStringLiteral("width"), kWidth},
            {QStringLiteral("height"), kHeight},
            {QStringLiteral("src"), QVariant::fromValue(static_cast<void*>(const_cast<quint8*>(source.data())))},
            {QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(ours.bits()))},
    };
    const cv::Mat src(kHeight, kWidth, CV_8UC3, const_cast<quint8*>(source.data()));
    cv::Mat out(kHeight, kWidth, CV_8UC4);
    BenchSupport::compare(
        state, "image8_to_qimage",
        [&] {
            ThreadUtil::runImageKernel(QStringLiteral("Image8toQImage"), parameters, kHeight);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::cvtColor(src, out, cv::COLOR_RGB2BGRA);
            benchmark::DoNotOptimize(out.data);
        });
    const auto ourRow = [&](int y) { return reinterpret_cast<const quint32*>(ours.constScanLine(y)); };
    const auto peerRow = [&](int y) { return out.ptr<quint32>(y); };
    const long long differences = BenchSupport::difference({QRect(0, 0, kWidth, kHeight), 1, 1, 1},
                                                           BenchSupport::rows<quint32>(ourRow, 1),
                                                           BenchSupport::rows<quint32>(peerRow, 1))
                                          .differing;
    state.counters["differing_pixels"] = double(differences);
    g_differences = differences;
    // The same conversion: every pixel alike.
    BenchSupport::checkOutput("image8_to_qimage", BenchSupport::worstDifference(
        ours, [&](int y) { return out.ptr(y); }, kWidth, kHeight, 50), 0);
    BenchSupport::setGoal("image8_to_qimage", 0.8);
}

} // namespace

BENCHMARK(BM_Image8toQImageVsOpenCv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The band threads run event loops.
    QCoreApplication app(argc, argv);
    RAW::registerImageKernels();
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d RGB, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("pixels differing from OpenCV: %lld\n", g_differences);
    BenchSupport::printRatios();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
