// The "lanczos" road of the scale worker reducing a 24-megapixel picture to 2 megapixels, and
// cv::resize with INTER_LANCZOS4 to the same size, both on one thread (the road has no bands).
// The two filters do not read the same taps, so each prints a reference time; ours is checked
// against OpenCV's on a photo-like picture.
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

// Ours widens its window with the reduction and supersamples; cv::resize's INTER_LANCZOS4 reads a
// fixed 8 x 8 window whatever the scale. Not the same taps, so both are reference times.
void BM_Lanczos(benchmark::State& state)
{
    FilterWorkerController controller(1);
    FilterScaleWorker worker;
    worker.setController(&controller);
    QImage& src = picture();
    const QSize size(kDstWidth, kDstHeight);
    BenchSupport::timeReference(state, "scaleLanczos_24to2", [&] {
        QImage result = worker.scaleLanczos(src, size);
        benchmark::DoNotOptimize(result.constBits());
    });
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    BenchSupport::reference("cv_resize_lanczos4_24to2", BenchSupport::medianMs([&] {
                                cv::setNumThreads(1);
                                cv::resize(in, out, cv::Size(kDstWidth, kDstHeight), 0, 0, cv::INTER_LANCZOS4);
                                benchmark::DoNotOptimize(out.data);
                            }));
    // The check against the peer on a photo-like picture of the same size (on the timed noise the
    // two windows part by design): smooth ramps come out alike from both filters, the photo's
    // few levels of noise each its own way.
    const QImage photo = BenchSupport::photoPicture(kWidth, kHeight, 5);
    const QImage mine = worker.scaleLanczos(photo, size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const cv::Mat photoMat(photo.height(), photo.width(), CV_8UC4, const_cast<uchar*>(photo.constBits()),
                           size_t(photo.bytesPerLine()));
    cv::Mat theirs;
    cv::resize(photoMat, theirs, cv::Size(kDstWidth, kDstHeight), 0, 0, cv::INTER_LANCZOS4);
    BenchSupport::checkOutput("scaleLanczos_24to2",
                              mine.size() == size ? BenchSupport::worstDifference(
                                                            mine, [&](int y) { return theirs.ptr<uchar>(y); },
                                                            kDstWidth, kDstHeight, 20)
                                                  : 255,
                              8);
}

} // namespace

BENCHMARK(BM_Lanczos)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d RGBA to %dx%d, one thread for both\n", kWidth, kHeight, kDstWidth, kDstHeight);
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
