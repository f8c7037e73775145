// The scaling kernels reducing a 24-megapixel picture to 2 megapixels beside cv::resize, run
// interleaved with the same number of threads, both writing into their kept outputs: smooth
// ("ScaleQt") against INTER_AREA, printing "ratio smooth_vs_area: R", R = OpenCV's time divided
// by ours, and the largest difference. The "lanczos" sampler of "Scale" (3 x 3 taps, which no
// OpenCV interpolation reads) is timed alone as a reference.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/SmoothScale.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <map>
#include <string>

namespace {

using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kDstWidth = 1732;
constexpr int kDstHeight = 1155;

QImage& picture()
{
    static QImage image = BenchSupport::noisePicture(kWidth, kHeight, 777);
    return image;
}

using BenchSupport::controller;

class ScaleWorker : public FilterWorker {
public:
    bool smooth = true;
    // Kept between runs and written again, as cv::resize reuses its output matrix.
    QImage result;
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        QImage out = result.size() == QSize(kDstWidth, kDstHeight)
                ? result
                : QImage(kDstWidth, kDstHeight, QImage::Format_ARGB32_Premultiplied);
        result = QImage();
        FilterThreadWorkerReq req;
        req.setImages(image, out);
        QVariantMap params;
        ScaleInfo* info = nullptr;
        if (smooth) {
            info = calcScaleInfo(image, image.width(), image.height(), kDstWidth, kDstHeight, true);
            req.name = QStringLiteral("ScaleQt");
            params.insert(QStringLiteral("scaleInfo"), QVariant::fromValue(static_cast<void*>(info)));
        } else {
            req.name = QStringLiteral("Scale");
            params.insert(QStringLiteral("interpolation"), QStringLiteral("lanczos"));
        }
        runKernelRows(&req, params, false, from, to);
        freeScaleInfo(info);
        return out;
    }
};

void compareWith(benchmark::State& state, const char* name, bool smooth, int interpolation)
{
    ScaleWorker worker;
    worker.smooth = smooth;
    worker.setController(&controller());
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    BenchSupport::compare(
        state, name,
        [&] {
            worker.result = worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.result.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::resize(in, out, cv::Size(kDstWidth, kDstHeight), 0, 0, interpolation);
            benchmark::DoNotOptimize(out.data);
        });
    std::printf("%s output hash %016llx\n", name, BenchSupport::imageHash(worker.result));
    // Both average the same areas; our 14-bit weights truncate where OpenCV's float ones round.
    const int worst = BenchSupport::worstDifference(
        worker.result, [&](int y) { return out.ptr(y); }, kDstWidth, kDstHeight, 50);
    BenchSupport::checkOutput(name, worst, 2);
    BenchSupport::setGoal(name, 1.5);
}

void BM_SmoothVsArea(benchmark::State& state) { compareWith(state, "smooth_vs_area", true, cv::INTER_AREA); }

// The "lanczos" sampler reads 3 x 3 taps, which no OpenCV interpolation does: a plain time.
void BM_Lanczos(benchmark::State& state)
{
    ScaleWorker worker;
    worker.smooth = false;
    worker.setController(&controller());
    QImage& src = picture();
    double ms = 0;
    for (auto _ : state) {
        ms = BenchSupport::medianMs([&] {
            worker.result = worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.result.constBits());
        });
        state.SetIterationTime(ms / 1000.0);
    }
    BenchSupport::reference("lanczos_24mp_to_2mp", ms);
}

} // namespace

BENCHMARK(BM_SmoothVsArea)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lanczos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA to %dx%d, %d threads for both\n", kWidth, kHeight, kDstWidth, kDstHeight,
                    threads());
    });
}
