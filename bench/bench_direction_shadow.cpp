// The direction-shadow canvases of the objects' long shadows on a 2000 x 1500 grey silhouette,
// the same thread count on both sides (the image worker pool and OpenCV), runs interleaved:
// - "RotateImageGray" of the silhouette into its 2778 x 2478 canvas at 45 degrees (length 300)
//   beside cv::warpAffine with INTER_LINEAR and a constant border of 0 on the same turn:
//   "ratio rotate_gray: R", R = OpenCV's time divided by ours, goal R >= 1; the whole canvases
//   are compared (OpenCV weighs its neighbours in 1/32 steps, ours in 1/256 steps, truncated);
// - the whole directionGradientShadowCanvas at length 300, which no peer draws, timed alone:
//   "reference gradient_canvas_300: T ms", goal T <= 60 on 8 threads.
#include "common/math/Geometry.h"
#include "editor/render/DirectionShadow.h"
#include "imageworker/ImageSamplers.h"
#include "imageworker/ThreadUtil.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr double kLength = 300;
constexpr int kAngle = 45;
// Levels by which OpenCV's rounded weights in 1/32 steps and ours, truncated in 1/256 steps with
// a truncated sum, may differ on the antialiased rim.
constexpr int kRotateBound = 5;

const QImage& silhouette()
{
    static const QImage image = [] {
        QImage grey(kWidth, kHeight, QImage::Format_Grayscale8);
        grey.fill(0);
        QPainter p(&grey);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(100, 100, kWidth - 200, kHeight - 200), 200, 200);
        return grey;
    }();
    return image;
}

void BM_RotateGray(benchmark::State& state)
{
    ThreadUtil::setImageWorkerThreadCount(BenchSupport::threads());
    const DirectionShadowGeometry g = directionShadowGeometry(silhouette().size(), kLength, kAngle);
    QImage canvas(g.canvasSize(), QImage::Format_Grayscale8);
    const QPointF srcPos(kWidth * 0.5, kHeight * 0.5), dstPos = g.canvasCentre();
    QTransform t;
    t.rotate(kAngle);
    // Destination p reads the source at srcPos + R (p - dstPos).
    const cv::Mat m = (cv::Mat_<double>(2, 3) << t.m11(), t.m21(), srcPos.x() - t.m11() * dstPos.x() - t.m21() * dstPos.y(),
                       t.m12(), t.m22(), srcPos.y() - t.m12() * dstPos.x() - t.m22() * dstPos.y());
    const cv::Mat src(kHeight, kWidth, CV_8UC1, const_cast<uchar*>(silhouette().constBits()),
                      size_t(silhouette().bytesPerLine()));
    cv::Mat peer;
    BenchSupport::compare(
        state, "rotate_gray",
        [&] {
            // The turn writes every pixel of the canvas, as warpAffine does.
            rotateImageGray(silhouette(), canvas, srcPos, dstPos, kAngle);
            benchmark::DoNotOptimize(canvas.constBits());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::warpAffine(src, peer, m, cv::Size(canvas.width(), canvas.height()),
                           cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
            benchmark::DoNotOptimize(peer.data);
        });
    std::printf("canvas %dx%d\n", canvas.width(), canvas.height());
    int worst = 1 << 30;
    if (peer.rows == canvas.height() && peer.cols == canvas.width()) {
        worst = BenchSupport::rowsDifference([&](int y) { return canvas.constScanLine(y); },
                                             [&](int y) { return peer.ptr<uchar>(y); }, canvas.width(), canvas.height());
    }
    BenchSupport::checkOutput("rotate_gray", worst, kRotateBound);
    // And against the shared grey sampler pixel by pixel: the same bytes.
    const QImage& in = silhouette();
    const auto plain = [&](int x, int y, int) {
        const double dx = x - dstPos.x(), dy = y - dstPos.y();
        const double sx = srcPos.x() + t.m11() * dx + t.m21() * dy, sy = srcPos.y() + t.m12() * dx + t.m22() * dy;
        return int(sampleBilinearGray(in, in.width(), in.height(), float(sx), float(sy), BorderMode::Fill, 0));
    };
    const int exact =
            BenchSupport::difference({canvas.rect(), 1, 1, 1}, BenchSupport::imageRows(canvas, 1), plain).levels();
    BenchSupport::checkOutput("rotate_gray_plain", exact, 0);
}

void BM_GradientCanvas(benchmark::State& state)
{
    ThreadUtil::setImageWorkerThreadCount(BenchSupport::threads());
    QLinearGradient gradient;
    gradient.setColorAt(0.0, Qt::red);
    gradient.setColorAt(1.0, Qt::white);
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < BenchSupport::repeats(); ++i)
            times.push_back(BenchSupport::milliseconds([&] {
                const QImage canvas = directionGradientShadowCanvas(silhouette(), kLength, kAngle, gradient);
                benchmark::DoNotOptimize(canvas.constBits());
            }));
        state.SetIterationTime(BenchSupport::median(times) / 1000.0);
    }
    BenchSupport::reference("gradient_canvas_300", BenchSupport::median(times), 60);
    // Speed work keeps the pixels: the hash is compared between builds.
    const QImage canvas = directionGradientShadowCanvas(silhouette(), kLength, kAngle, gradient);
    std::printf("gradient_canvas_300: %dx%d, hash %016llx\n", canvas.width(), canvas.height(),
                BenchSupport::imageHash(canvas));
}

} // namespace

BENCHMARK(BM_RotateGray)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientCanvas)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("silhouette %dx%d, length %.0f, angle %d, %d threads on both sides\n", kWidth, kHeight, kLength,
                    kAngle, BenchSupport::threads());
        BenchSupport::setGoal("rotate_gray", 1.0);
        silhouette();
    });
}
