// Filter masks beside OpenCV, both sides on the same number of threads, runs interleaved.
// mask_stroke: one 2000-pixel stroke segment, brush radius 50, hardness 0, rendered into a
// 6000 x 4000 mask (EditorMaskContext::renderStroke: the hard stroke, then the blur with its
// contrast table over the stroke's region) beside cv::polylines (LINE_AA) of the same width,
// cv::GaussianBlur and cv::LUT on the same region, both as reference times (the soft edges differ
// by design). mask_blend: the mask worker's blend through a brush mask on 24 megapixels beside
// cv::blendLinear weighted by the mask, its output checked. Prints "ratio mask_blend: R",
// R = OpenCV's time / ours.
#include "editor/brushengine/FilterBrushBlurWorker.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/mask/EditorMaskContext.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A 2000-pixel zigzag through the middle of the mask.
std::vector<cv::Point> strokePoints()
{
    std::vector<cv::Point> points;
    for (int i = 0; i <= 20; ++i)
        points.emplace_back(2000 + i * 95, 2000 + ((i % 2) ? 30 : -30));
    return points;
}

void BM_MaskStroke(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    FilterWorkerController controller(threads);
    EditorMaskContext context;
    context.setSize(QSize(kWidth, kHeight));
    context.setMode(QStringLiteral("brush"));
    context.setBrushRadius(50);
    context.setHardness(0);
    const std::vector<cv::Point> points = strokePoints();
    QPainterPath path(QPointF(points.front().x, points.front().y));
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x, points[i].y);
    const double e = context.strokeBlurRadius();
    const double d = context.strokeDrawRadius();
    const QRect blurRegion =
            path.boundingRect().adjusted(-(d + 2 * e), -(d + 2 * e), d + 2 * e, d + 2 * e).toAlignedRect();
    cv::Mat canvas(kHeight, kWidth, CV_8UC1, cv::Scalar(0));
    cv::Mat lut(1, 256, CV_8UC1);
    const auto table = FilterBrushBlurWorker::contrastTable();
    std::copy(table.begin(), table.end(), lut.ptr<uchar>());
    const cv::Rect region(blurRegion.x(), blurRegion.y(), blurRegion.width(), blurRegion.height());
    const int kernel = 2 * int(std::ceil(e)) + 1;
    cv::Mat blurred, mapped;
    // The stroke's own rasteriser and blur against a polyline and a Gaussian: the soft edges
    // differ by tens of levels, so both are plain times (with their largest difference).
    BenchSupport::timeReference(state, "mask_stroke", [&] {
        context.beginStroke();
        benchmark::DoNotOptimize(context.renderStroke(path, &controller, 0, 100));
    });
    BenchSupport::reference("cv_polyline_gaussian_lut_stroke", BenchSupport::medianMs([&] {
                                cv::setNumThreads(threads);
                                canvas.setTo(0);
                                cv::polylines(canvas, std::vector<std::vector<cv::Point>>{points}, false,
                                              cv::Scalar(255), int(2 * d), cv::LINE_AA);
                                cv::GaussianBlur(canvas(region), blurred, cv::Size(kernel, kernel), e / 3.0);
                                cv::LUT(blurred, lut, mapped);
                                benchmark::DoNotOptimize(mapped.data);
                            }));
    // Our soft stroke as the stroke layer holds it, against the peer's region.
    context.copyStrokeRegion(blurRegion);
    const QImage layer = context.strokeLayer().convertToFormat(QImage::Format_Alpha8);
    const auto stroke =
            BenchSupport::rows<uchar>([&](int y) { return layer.constScanLine(region.y + y) + region.x; }, 1);
    const auto peer = BenchSupport::rows<uchar>([&](int y) { return mapped.ptr<uchar>(y); }, 1);
    const int worst = layer.isNull()
            ? 256
            : BenchSupport::difference({QRect(0, 0, region.width, region.height), 3, 3, 1}, stroke, peer).levels();
    std::printf("mask_stroke: worst difference from the peer's stroke %d levels\n", worst);
}

void BM_MaskBlend(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    static const QImage source = BenchSupport::noisePicture(kWidth, kHeight, 12345);
    static const QImage filtered = BenchSupport::noisePicture(kWidth, kHeight, 777);
    static const QImage bitmap = BenchSupport::softStrokeMask(kWidth, kHeight);
    FilterWorkerController controller(threads);
    FilterMaskWorker worker;
    worker.setController(&controller);
    const QVariantMap map{{QStringLiteral("mode"), QStringLiteral("brush")}, {QStringLiteral("bitmapImage"), bitmap}};
    const cv::Mat src(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(source.constBits()), size_t(source.bytesPerLine()));
    const cv::Mat fil(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(filtered.constBits()),
                      size_t(filtered.bytesPerLine()));
    const cv::Mat mask(kHeight, kWidth, CV_8UC1, const_cast<uchar*>(bitmap.constBits()), size_t(bitmap.bytesPerLine()));
    cv::Mat weightFiltered, weightSource, out;
    QImage ours;
    BenchSupport::compare(
        state, "mask_blend",
        [&] {
            ours = worker.blendThroughMask(source, filtered, map, 0, 100, false);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            mask.convertTo(weightFiltered, CV_32F, 1.0 / 255.0);
            cv::subtract(cv::Scalar::all(1.0), weightFiltered, weightSource);
            cv::blendLinear(src, fil, weightSource, weightFiltered, out);
            benchmark::DoNotOptimize(out.data);
        });
    // Integer weights against float ones: the last level rounds differently.
    BenchSupport::checkOutput("mask_blend",
                              BenchSupport::worstDifference(
                                  ours, [&](int y) { return out.ptr<uchar>(y); }, kWidth, kHeight, 16),
                              1);
}

} // namespace

BENCHMARK(BM_MaskStroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskBlend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("mask %dx%d, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    });
}
