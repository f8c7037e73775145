// The weighted median kernel with equal weights (the plain median of its window) beside
// cv::medianBlur with ksize 2r + 1 on one 24-megapixel 8-bit plane. Both sides use the same
// thread count, read the same plane and write a plane of their own kept between runs, and run
// interleaved (BenchSupport). Prints "ratio wmedian_r<r>: R", R = OpenCV's time divided by ours.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

std::vector<uchar>& plane()
{
    static std::vector<uchar> p = [] {
        std::vector<uchar> v(size_t(kWidth) * kHeight);
        quint32 s = 4711;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                s = s * 1664525u + 1013904223u;
                const int base = ((x / 16 + y / 16) & 1) ? 180 : 60;
                v[size_t(y) * kWidth + x] = uchar(base ^ (s >> 27));
            }
        return v;
    }();
    return p;
}

// The column bands of "WeightedMedian" over the plane; the request only carries its size.
class PlaneWorker : public FilterWorker {
public:
    QImage frame = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage process(const QImage&, const QVariantMap& parameters, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("WeightedMedian");
        req.setImages(frame, frame);
        runKernelColumns(&req, parameters, true, from, to);
        return QImage();
    }
};

void BM_WeightedMedianVsOpenCv(benchmark::State& state, int radius)
{
    PlaneWorker worker;
    worker.setController(&BenchSupport::controller());
    std::vector<uchar>& src = plane();
    std::vector<uchar> ours(src.size());
    const std::vector<float> weights(256 * 256, 1.0f);
    const QVariantMap params{{QStringLiteral("src"), QVariant::fromValue(static_cast<void*>(src.data()))},
                             {QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(ours.data()))},
                             {QStringLiteral("wMap"), QVariant::fromValue(const_cast<void*>(
                                                          static_cast<const void*>(weights.data())))},
                             {QStringLiteral("radius"), radius}};
    const cv::Mat in(kHeight, kWidth, CV_8UC1, src.data());
    cv::Mat out;
    BenchSupport::compare(
        state, "wmedian_r" + std::to_string(radius),
        [&] {
            worker.process(QImage(), params, 0, 100);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::medianBlur(in, out, 2 * radius + 1);
            benchmark::DoNotOptimize(out.data);
        });
    // Equal weights make the plain median: the same value everywhere the window lies inside.
    const QRect inside(QPoint(radius, radius), QPoint(kWidth - radius - 1, kHeight - radius - 1));
    const auto mine = BenchSupport::rows<uchar>([&](int y) { return &ours[size_t(y) * kWidth]; }, 1);
    const auto peer = BenchSupport::rows<uchar>([&](int y) { return out.ptr<uchar>(y); }, 1);
    const int worst = BenchSupport::difference({inside, 5, 7, 1}, mine, peer).levels();
    BenchSupport::checkOutput("wmedian_r" + std::to_string(radius), worst, 0);
}

} // namespace

BENCHMARK_CAPTURE(BM_WeightedMedianVsOpenCv, r2, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeightedMedianVsOpenCv, r8, 8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeightedMedianVsOpenCv, r32, 32)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("plane %dx%d 8-bit, %d threads on both sides\n", kWidth, kHeight, BenchSupport::threads());
    });
}
