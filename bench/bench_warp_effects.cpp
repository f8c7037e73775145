// The warp effects on a 24-megapixel picture beside OpenCV, run interleaved with the same number
// of threads: "Circle" (fisheye, amount 50) against cv::remap INTER_CUBIC on the same map, made
// beforehand, and "Mosaic" (16-pixel cells, both passes) against cv::resize INTER_AREA down to
// the cells then INTER_NEAREST back up. Both sides write into buffers made before the runs.
// Prints "ratio <case>: R", R = OpenCV's time / ours.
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
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using BenchSupport::controller;
using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kCell = 16;
// The same cubic on both sides; OpenCV places its taps to 1/32 pixel, which on noise moves a few levels.
constexpr int kCircleBound = 8;

QImage& picture()
{
    static QImage image = BenchSupport::noisePicture(kWidth, kHeight, 2525);
    return image;
}

// One row dispatch of a kernel into a destination made beforehand.
class CircleRun : public FilterWorker {
public:
    QVariantMap band;
    QImage* destination = nullptr;
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Circle");
        req.setImages(image, *destination);
        runKernelRows(&req, band, false, from, to);
        return QImage();
    }
};

// Both mosaic passes as the mosaic worker sends them: cells into the tile image, then the rows.
class MosaicRun : public FilterWorker {
public:
    QImage* destination = nullptr;
    QImage* tiles = nullptr;
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        QVariantMap band{{"cellwidth", kCell},
                         {"tilewidth", tiles->width()},
                         {"tileheight", tiles->height()},
                         {"offsetX", 0},
                         {"tileimage", QVariant::fromValue(static_cast<void*>(tiles->bits()))}};
        FilterThreadWorkerReq cells;
        cells.name = QStringLiteral("Mosaic");
        cells.setImages(image, *destination);
        band.insert("type", 0);
        runKernelN(&cells, band, tiles->width() * tiles->height(), from, (from + to) / 2);
        FilterThreadWorkerReq paint;
        paint.name = QStringLiteral("Mosaic");
        paint.setImages(image, *destination);
        band.insert("type", 1);
        runKernelRows(&paint, band, false, (from + to) / 2, to);
        return QImage();
    }
};

// The fisheye's source point for every pixel, as the page's centred bulge of amount 50 asks.
void fisheyeMap(cv::Mat& mapX, cv::Mat& mapY)
{
    const int cx = kWidth / 2, cy = kHeight / 2;
    const double reach = std::sqrt(double(cx) * cx + double(cy) * cy), k = 0.5;
    mapX.create(kHeight, kWidth, CV_32FC1);
    mapY.create(kHeight, kWidth, CV_32FC1);
    for (int y = 0; y < kHeight; ++y) {
        auto* mx = mapX.ptr<float>(y);
        auto* my = mapY.ptr<float>(y);
        for (int x = 0; x < kWidth; ++x) {
            const double dx = cx - x, dy = cy - y, d = std::sqrt(dx * dx + dy * dy);
            if (d >= reach || d == 0) {
                mx[x] = d == 0 ? float(cx) : 0.0f;
                my[x] = d == 0 ? float(cy) : 0.0f;
                continue;
            }
            const double m = d * d / reach;
            const double r = d < m ? (m - d) * k + d : d - (d - m) * k;
            mx[x] = float(cx - dx / d * r);
            my[x] = float(cy - dy / d * r);
        }
    }
}

// The channel differences over a grid of points away from the edges.
BenchSupport::Difference awayFromEdges(const QImage& ours, const cv::Mat& peer)
{
    const BenchSupport::Sample grid{BenchSupport::middle(kWidth, kHeight, 8), 41, 37, 4};
    return BenchSupport::difference(grid, BenchSupport::imageRows(ours),
                                    BenchSupport::rows<uchar>([&](int y) { return peer.ptr(y); }, 4));
}

void BM_CircleFisheye(benchmark::State& state)
{
    QImage& src = picture();
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    CircleRun run;
    run.band = {{"type", "fisheye"}, {"amount", 50}};
    run.destination = &ours;
    run.setController(&controller());
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat mapX, mapY;
    fisheyeMap(mapX, mapY);
    cv::Mat out(kHeight, kWidth, CV_8UC4);
    BenchSupport::compare(
            state, "circle_fisheye_24mp",
            [&] {
                run.process(src, {}, 0, 100);
                benchmark::DoNotOptimize(ours.constBits());
            },
            [&] {
                cv::setNumThreads(threads());
                cv::remap(in, out, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_CONSTANT, cv::Scalar());
                benchmark::DoNotOptimize(out.data);
            });
    // Both drew the same picture (OpenCV places its taps to 1/32 pixel, so on noise they differ
    // by a few levels).
    const BenchSupport::Difference d = awayFromEdges(ours, out);
    std::printf("circle_fisheye_24mp: worst channel difference %d, mean %.2f\n", d.levels(), d.mean());
    BenchSupport::checkDifference("circle_fisheye_24mp", d, kCircleBound);
}

void BM_Mosaic(benchmark::State& state)
{
    QImage& src = picture();
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0);
    QImage tiles(kWidth / kCell + 1, kHeight / kCell + 1, QImage::Format_ARGB32_Premultiplied);
    tiles.fill(0);
    MosaicRun run;
    run.destination = &ours;
    run.tiles = &tiles;
    run.setController(&controller());
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat small(kHeight / kCell, kWidth / kCell, CV_8UC4);
    cv::Mat out(kHeight, kWidth, CV_8UC4);
    BenchSupport::compare(
            state, "mosaic_16_24mp",
            [&] {
                run.process(src, {}, 0, 100);
                benchmark::DoNotOptimize(ours.constBits());
            },
            [&] {
                cv::setNumThreads(threads());
                cv::resize(in, small, small.size(), 0, 0, cv::INTER_AREA);
                cv::resize(small, out, out.size(), 0, 0, cv::INTER_NEAREST);
                benchmark::DoNotOptimize(out.data);
            });
    // The same cells: OpenCV rounds the averages, the kernel truncates them.
    const BenchSupport::Difference d = awayFromEdges(ours, out);
    std::printf("mosaic_16_24mp: worst channel difference %d, mean %.2f\n", d.levels(), d.mean());
    BenchSupport::checkDifference("mosaic_16_24mp", d, 1);
}

} // namespace

BENCHMARK(BM_CircleFisheye)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mosaic)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA: fisheye and %d-pixel mosaic, %d threads for both\n", kWidth, kHeight, kCell,
                    threads());
    });
}
