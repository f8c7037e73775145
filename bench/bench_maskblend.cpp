// The mask worker (FilterMaskWorker: the mask painted from a brush bitmap, then "MaskBlend" in
// row bands) on a 24-megapixel picture beside OpenCV's cv::blendLinear, both with the same
// number of threads, runs interleaved. Both start from the same source, filtered picture and
// 8-bit mask and end with the blended picture: OpenCV's side turns the mask into its two weight
// planes inside the timed run, as ours paints its mask there. Prints the largest difference
// and "ratio maskblend_24mp: R", R = OpenCV's time divided by ours (above 1: we are faster).
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

int g_largestDifference = 0;

void BM_MaskBlendVsOpenCv(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    static const QImage source = BenchSupport::noisePicture(kWidth, kHeight, 12345);
    static const QImage filtered = BenchSupport::noisePicture(kWidth, kHeight, 777);
    static const QImage bitmap = BenchSupport::softStrokeMask(kWidth, kHeight);
    FilterWorkerController controller(threads);
    FilterMaskWorker worker;
    worker.setController(&controller);
    const QVariantMap parameters{
            {QStringLiteral("parameters"),
             QVariantMap{{QStringLiteral("mode"), QStringLiteral("brush")}, {QStringLiteral("bitmapImage"), bitmap}}},
            {QStringLiteral("sourceImagePtr"), QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&source)))},
    };
    const cv::Mat src(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(source.constBits()), size_t(source.bytesPerLine()));
    const cv::Mat fil(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(filtered.constBits()),
                      size_t(filtered.bytesPerLine()));
    const cv::Mat mask(kHeight, kWidth, CV_8UC1, const_cast<uchar*>(bitmap.constBits()), size_t(bitmap.bytesPerLine()));
    cv::Mat weightFiltered, weightSource, out;
    QImage ours;
    BenchSupport::compare(
        state, "maskblend_24mp",
        [&] {
            ours = worker.process(filtered, parameters, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            mask.convertTo(weightFiltered, CV_32F, 1.0 / 255.0);
            cv::subtract(cv::Scalar::all(1.0), weightFiltered, weightSource);
            cv::blendLinear(src, fil, weightSource, weightFiltered, out);
            benchmark::DoNotOptimize(out.data);
        });
    const int largest = BenchSupport::fullDifference(ours, [&](int y) { return out.ptr<uchar>(y); }, kWidth, kHeight);
    state.counters["max_diff"] = largest;
    g_largestDifference = std::max(g_largestDifference, largest);
    // OpenCV rounds its float blend where we truncate a double one: one level apart at most.
    BenchSupport::checkOutput("maskblend_24mp", largest, 1);
    BenchSupport::setGoal("maskblend_24mp", 1.0);
}

} // namespace

BENCHMARK(BM_MaskBlendVsOpenCv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    }, [] {
        std::printf("largest difference from OpenCV: %d levels\n", g_largestDifference);
    });
}
