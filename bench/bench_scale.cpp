// The scaling kernels reducing a 24-megapixel picture to 2 megapixels beside cv::resize, run
// interleaved with the same number of threads: smooth ("ScaleQt") against INTER_AREA, and the
// "lanczos" sampler of "Scale" (3 x 3 taps) against INTER_CUBIC (4 x 4 taps, the nearest in
// work; INTER_LANCZOS4 reads 8 x 8). Prints "ratio <case>: R", R = OpenCV's time divided by ours.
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
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        QImage out(kDstWidth, kDstHeight, QImage::Format_ARGB32_Premultiplied);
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
            QImage result = worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(result.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::resize(in, out, cv::Size(kDstWidth, kDstHeight), 0, 0, interpolation);
            benchmark::DoNotOptimize(out.data);
        });
}

void BM_SmoothVsArea(benchmark::State& state) { compareWith(state, "smooth_vs_area", true, cv::INTER_AREA); }
void BM_LanczosVsCubic(benchmark::State& state) { compareWith(state, "lanczos_vs_cubic", false, cv::INTER_CUBIC); }

} // namespace

BENCHMARK(BM_SmoothVsArea)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanczosVsCubic)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA to %dx%d, %d threads for both\n", kWidth, kHeight, kDstWidth, kDstHeight,
                    threads());
    });
}
