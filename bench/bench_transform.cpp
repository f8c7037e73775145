// The perspective crop of a 24-megapixel picture beside OpenCV, interleaved, the same number of
// threads: the kernel "Transform" through the crop worker's FilterPerspectiveEngine against
// cv::warpPerspective (INTER_LINEAR, the same inverse map), both into buffers made before the
// runs. Prints "ratio perspective_24mp: R", R = OpenCV's time / ours, and the largest channel
// difference (OpenCV weighs with 5-bit fractions, we with 8-bit ones: 12 levels at most).
#include "BenchSupport.h"

#include "editor/kernels/FilterPerspectiveEngine.h"
#include "imageworker/ImageSamplers.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>

namespace {

using BenchSupport::controller;
using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::photoPicture(kWidth, kHeight, 77);
    return image;
}

void BM_Perspective(benchmark::State& state)
{
    QImage& src = picture();
    // A trapezoid whose bounding box is the picture, as the crop worker sets it up: the output
    // keeps the box's width and stretches its height back.
    const QPointF tl(700, 0), tr(5300, 0), br(5999, 3999), bl(0, 3999);
    const double W = 5999, H = 3999;
    const double a = std::abs(std::abs(br.x() - bl.x()) - std::abs(tr.x() - tl.x()));
    const double r = W / (H * (1 + std::sin(std::atan(a / H))));
    const QSize size(int(W), int(W / r));
    FilterPerspectiveEngine engine;
    engine.setBorderMode(BorderMode::Mirror);
    engine.setQuad(tl, tr, br, bl, false);
    engine.setRect(QRect(QPoint(0, 0), size));
    QImage ours(size, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    BenchSupport::KernelInto run;
    run.kernel = QStringLiteral("Transform");
    run.band = {{"engine", QVariant::fromValue(static_cast<void*>(&engine))}};
    run.destination = &ours;
    run.setController(&controller());

    // Destination pixel (x, y) reads the forward map at (x / width, y / height).
    const double* c = engine.coefficients();
    const double m[9] = {c[0] / size.width(), c[1] / size.height(), c[2], c[3] / size.width(), c[4] / size.height(),
                         c[5], c[6] / size.width(), c[7] / size.height(), c[8]};
    const cv::Mat matrix(3, 3, CV_64F, const_cast<double*>(m));
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out(size.height(), size.width(), CV_8UC4);
    BenchSupport::compare(
        state, "perspective_24mp",
        [&] {
            run.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::warpPerspective(in, out, matrix, out.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                                cv::BORDER_REFLECT);
            benchmark::DoNotOptimize(out.data);
        });
    // Both drew the same picture (OpenCV weighs with 5-bit fractions, we with 8-bit ones).
    const int worst = BenchSupport::worstDifference(
        ours, [&](int y) { return out.ptr(y); }, size.width(), size.height(), 8);
    BenchSupport::checkOutput("perspective_24mp", worst, 12);
    BenchSupport::setGoal("perspective_24mp", 1.0);
}

} // namespace

BENCHMARK(BM_Perspective)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA straightened from a trapezoid, %d threads for both\n", kWidth, kHeight,
                    threads());
    });
}
