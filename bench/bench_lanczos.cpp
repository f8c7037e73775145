// The "lanczos" road of the scale worker reducing a 24-megapixel picture to 2 megapixels
// beside cv::resize with INTER_LANCZOS4, both on one thread (the road has no bands), same
// input, same output size, run interleaved. Prints "ratio lanczos_24to2: R", R = OpenCV's
// time divided by ours.
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kDstWidth = 1732;
constexpr int kDstHeight = 1155;

QImage& picture()
{
    static QImage image = BenchSupport::noisePicture(kWidth, kHeight, 777);
    return image;
}

void BM_LanczosVsOpenCv(benchmark::State& state)
{
    FilterWorkerController controller(1);
    FilterScaleWorker worker;
    worker.setController(&controller);
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    const QSize size(kDstWidth, kDstHeight);
    BenchSupport::compare(
        state, "lanczos_24to2",
        [&] {
            QImage result = worker.scaleLanczos(src, size);
            benchmark::DoNotOptimize(result.constBits());
        },
        [&] {
            cv::setNumThreads(1);
            cv::resize(in, out, cv::Size(kDstWidth, kDstHeight), 0, 0, cv::INTER_LANCZOS4);
            benchmark::DoNotOptimize(out.data);
        });
}

} // namespace

BENCHMARK(BM_LanczosVsOpenCv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d RGBA to %dx%d, one thread for both\n", kWidth, kHeight, kDstWidth, kDstHeight);
    BenchSupport::finish();
    benchmark::Shutdown();
    return 0;
}
