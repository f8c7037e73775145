// The Drago tone-map at amount 100 on a 24-megapixel photo beside OpenCV's TonemapDrago on the
// same photo as float, the same thread count on both sides, runs interleaved. Ours measures the
// photo, maps the colour table and applies it; the cache is reset before every run so each run
// does the whole work. Prints "ratio drago_24mp: R", R = OpenCV's time divided by ours.
#include "editor/hdr/FilterTonemapWorker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 57);
    return image;
}

// The photo as OpenCV's tone maps take it: three float channels in 0..1.
const cv::Mat& photoFloat()
{
    static const cv::Mat mat = [] {
        const QImage& src = photo();
        const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()),
                         size_t(src.bytesPerLine()));
        cv::Mat bgr, out;
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        bgr.convertTo(out, CV_32FC3, 1.0 / 255.0);
        return out;
    }();
    return mat;
}

void BM_DragoVsOpenCv(benchmark::State& state)
{
    FilterTonemapWorker worker;
    worker.setController(&BenchSupport::controller());
    const int threads = BenchSupport::threads();
    const QVariantMap parameters{{"type", "drago"}, {"amount", 100}, {"gamma", 0.7},
                                 {"bias", 0.85},    {"skintones", false}, {"bluetones", false}};
    cv::Ptr<cv::TonemapDrago> drago = cv::createTonemapDrago(0.7f, 1.0f, 0.85f);
    cv::Mat out;
    QImage result;
    BenchSupport::compare(
        state, "drago_24mp",
        [&] {
            worker.resetCache(QVariant());
            result = worker.process(photo(), parameters, 0, 100);
            benchmark::DoNotOptimize(result.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            drago->process(photoFloat(), out);
            benchmark::DoNotOptimize(out.data);
        });
}

} // namespace

BENCHMARK(BM_DragoVsOpenCv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("photo %dx%d, drago amount 100, %d threads on both sides\n", kWidth, kHeight,
                    BenchSupport::threads());
        photoFloat();
    });
}
