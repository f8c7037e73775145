// The edge and lens kernels beside OpenCV on a 24-megapixel RGBA picture: "SobelEdge" beside
// cv::Sobel in x and y, cv::magnitude and the conversion to 255 - f x magnitude (the same
// 32-bit output); "SobelEdgeGray" with its angle map beside cv::Canny on the grey plane;
// "Distortion" beside cv::remap with INTER_CUBIC through maps of the same lens mapping, which
// the peer builds on each run in parallel (ours computes its mapping per pixel).
// Both sides use the same thread count and run interleaved (BenchSupport); outputs are checked
// against OpenCV's away from the edges.
// Prints "ratio <case>: R", R = OpenCV's time divided by ours (above 1: we are faster).
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "editor/kernels/LensDistortionKernels.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// cv::magnitude and our square root round the last level differently.
constexpr int kSobelBound = 1;
// OpenCV's cubic weights are fixed-point at 1/32 of a pixel, ours are exact.
constexpr int kDistortionBound = 4;

// Noise under soft shapes: edges of every strength and direction.
QImage& picture()
{
    static QImage image = [] {
        QImage img = BenchSupport::noisePicture(kWidth, kHeight, 97);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const quint32 base = ((x / 40 + y / 30) & 1) ? 0xc0u : 0x30u;
                const quint32 n = row[x] & 0x1f1f1fu;
                row[x] = 0xff000000u | ((base << 16) + (n & 0x1f0000u)) | (((base / 2) << 8) + (n & 0x1f00u)) |
                         quint32(x * 255 / kWidth);
            }
        }
        return img;
    }();
    return image;
}

using BenchSupport::controller;

using BenchSupport::RowWorker;

void BM_SobelEdgeVsSobel(benchmark::State& state, int amount)
{
    RowWorker worker;
    worker.kernel = QStringLiteral("SobelEdge");
    worker.setController(&controller());
    const QVariantMap params{{QStringLiteral("amount"), amount}};
    const float f = amount != 0 ? float(amount) / 50.0f : 1.0f;
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat gx, gy, magnitude, out;
    BenchSupport::compare(
        state, "SobelEdge_" + std::to_string(amount),
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::Sobel(in, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(in, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::magnitude(gx, gy, magnitude);
            magnitude.convertTo(out, CV_8U, -f, 255);
            benchmark::DoNotOptimize(out.data);
        });
    BenchSupport::checkOutput("SobelEdge_" + std::to_string(amount),
                              BenchSupport::worstDifference(
                                  worker.out, [&](int y) { return out.ptr<uchar>(y); }, kWidth, kHeight, 16),
                              kSobelBound);
}

// "SobelEdgeGray" is the gradient stage of our edge detector only; cv::Canny also thins and
// follows the edges, so both are plain times on the same grey plane.
void BM_SobelEdgeGray(benchmark::State& state, bool withAngles)
{
    RowWorker worker;
    worker.kernel = QStringLiteral("SobelEdgeGray");
    worker.setController(&controller());
    std::vector<float> angles(size_t(kWidth) * kHeight);
    QVariantMap params{{QStringLiteral("amount"), 50}, {QStringLiteral("reverse"), true}};
    // The Canny worker passes a map; the directions cost one arctangent per pixel.
    if (withAngles)
        params.insert(QStringLiteral("anglemap"), QVariant::fromValue(static_cast<void*>(angles.data())));
    QImage& src = picture();
    BenchSupport::timeReference(state, withAngles ? "SobelEdgeGray" : "SobelEdgeGray_noangles", [&] {
        worker.process(src, params, 0, 100);
        benchmark::DoNotOptimize(worker.out.constBits());
    });
    if (!withAngles)
        return;
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat grey, edges;
    cv::extractChannel(in, grey, 2);
    BenchSupport::reference("cv_Canny_grey", BenchSupport::medianMs([&] {
                                cv::setNumThreads(BenchSupport::threads());
                                cv::Canny(grey, edges, 50, 150, 3, true);
                                benchmark::DoNotOptimize(edges.data);
                            }));
}

void BM_DistortionVsRemap(benchmark::State& state, int amount, bool crop)
{
    RowWorker worker;
    worker.kernel = QStringLiteral("Distortion");
    worker.setController(&controller());
    const QVariantMap params{{QStringLiteral("amount"), amount}, {QStringLiteral("crop"), crop}};
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    // The same mapping as maps, built on every run with the same threads (a new amount or
    // picture needs new maps); points outside the picture stay black, as ours leaves them.
    const int w = src.width(), h = src.height();
    const double b = double(float(amount) / 100.0f) * 4;
    double sx = 1, sy = 1;
    lensFitScale(w, h, &sx, &sy, b, crop);
    const double cx = w * 0.5, cy = h * 0.5, radius = std::sqrt(cx * cx + cy * cy);
    cv::Mat mapX(h, w, CV_32F), mapY(h, w, CV_32F), out;
    auto buildMaps = [&] {
        cv::parallel_for_(cv::Range(0, h), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                auto* mx = mapX.ptr<float>(y);
                auto* my = mapY.ptr<float>(y);
                for (int x = 0; x < w; ++x) {
                    const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
                    const double k = b < 0 ? r / radius * b : (1 - r / radius) * b * 0.5 + 1;
                    const double g = k == 0 ? 1 : std::atan(k) / k;
                    mx[x] = float(g * dx * sx + cx);
                    my[x] = float(g * dy * sy + cy);
                }
            }
        });
    };
    BenchSupport::compare(
        state, std::string("Distortion_") + std::to_string(amount) + (crop ? "_crop" : ""),
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            buildMaps();
            cv::remap(in, out, mapX, mapY, cv::INTER_CUBIC, cv::BORDER_CONSTANT, cv::Scalar());
            benchmark::DoNotOptimize(out.data);
        });
    // Where the source point lies within two pixels of the picture's rim, OpenCV's cubic blends in
    // its black border and ours leaves the pixel black: those points are not compared.
    const auto valid = [&](int x, int y, int) {
        const float px = mapX.at<float>(y, x), py = mapY.at<float>(y, x);
        return px >= 2 && py >= 2 && px < w - 3 && py < h - 3;
    };
    const auto peer = BenchSupport::rows<uchar>([&](int y) { return out.ptr<uchar>(y); }, 4);
    const int worst = BenchSupport::difference({BenchSupport::middle(w, h, 16), 89, 97, 4},
                                               BenchSupport::imageRows(worker.out), peer, valid)
            .levels();
    BenchSupport::checkOutput(std::string("Distortion_") + std::to_string(amount) + (crop ? "_crop" : ""), worst,
                              kDistortionBound);
}

} // namespace

BENCHMARK_CAPTURE(BM_SobelEdgeVsSobel, amount_50, 50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SobelEdgeVsSobel, amount_13, 13)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SobelEdgeGray, angles, true)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SobelEdgeGray, no_angles, false)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DistortionVsRemap, barrel_crop, 60, true)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DistortionVsRemap, pincushion, -60, false)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads on both sides\n", kWidth, kHeight, BenchSupport::threads());
    });
}
