// Local level enhancement ("LocalLevelEnhancement") on a 24-megapixel picture at radius 10 and
// 200, each beside cv::medianBlur of a (2r + 1)-square window on the picture's luminance plane
// (at radius 200 the largest OpenCV takes, 361 wide), the same thread count, runs interleaved. No peer stretches levels this way, so the
// median is the cost anchor: both keep a histogram of the window as it moves. Our output is
// checked against windows counted afresh at sampled pixels. Prints "ratio local_level_r<R>: Q",
// Q = the median's time / ours, and radius 200's time against twice radius 10's.
#include "editor/filter/ColorUtil.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// cv::medianBlur refuses wider windows on bytes.
constexpr int kLargestMedian = 361;

QImage& picture()
{
    static QImage image = BenchSupport::photoPicture(kWidth, kHeight, 4242);
    return image;
}

int lumOf(quint32 p)
{
    return ColorUtil::luminance(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
}

int mirror(int c, int n)
{
    if (c >= 0 && c < n)
        return c;
    c = std::abs(c);
    if (c >= n)
        c = (2 * n - (c % (2 * n)) - 1) % n;
    return c;
}

// The pixel at (x, y) from its window counted afresh (the window is the one the kernel slides:
// columns x - r .. x + r, rows y - r .. y + r, mirrored at the edges).
quint32 expectedPixel(const QImage& src, int x, int y, int radius)
{
    const double side = 2.0 * radius + 1;
    const qint64 t = std::llround(side * side * 0.0 / 100.0);
    qint64 counts[256] = {};
    for (int yy = y - radius; yy <= y + radius; ++yy) {
        const auto* line = reinterpret_cast<const quint32*>(src.constScanLine(mirror(yy, src.height())));
        for (int xx = x - radius; xx <= x + radius; ++xx)
            ++counts[lumOf(line[mirror(xx, src.width())])];
    }
    int lo = 255, hi = 0;
    qint64 sum = 0;
    for (int i = 0; i < 255; ++i)
        if ((sum += counts[i]) > t) {
            lo = i;
            break;
        }
    sum = 0;
    for (int k = 255; k >= 1; --k)
        if ((sum += counts[k]) > t) {
            hi = k;
            break;
        }
    const quint32 p = reinterpret_cast<const quint32*>(src.constScanLine(y))[x];
    const int a = int(p >> 24);
    int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    if (hi > lo && !(lo == 0 && hi == 255)) {
        const int l = lumOf(p);
        ColorUtil::setLum(r, g, b, l < lo ? 0 : l > hi ? 255 : (l - lo) * 254 / (hi - lo));
    }
    r = std::clamp(r, 0, a), g = std::clamp(g, 0, a), b = std::clamp(b, 0, a);
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

std::map<int, double> g_ours;

void BM_LocalLevel(benchmark::State& state)
{
    const int radius = int(state.range(0));
    QImage& src = picture();
    BenchSupport::RowWorker worker;
    worker.kernel = QStringLiteral("LocalLevelEnhancement");
    worker.setController(&BenchSupport::controller());
    const QVariantMap params{{QStringLiteral("radius"), radius}, {QStringLiteral("threshold"), 0.0}};
    cv::Mat lum(kHeight, kWidth, CV_8UC1);
    for (int y = 0; y < kHeight; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(src.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            lum.at<uchar>(y, x) = uchar(lumOf(line[x]));
    }
    cv::Mat median;
    const std::string name = "local_level_r" + std::to_string(radius);
    const BenchSupport::Comparison c = BenchSupport::compare(
        state, name,
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::medianBlur(lum, median, std::min(2 * radius + 1, kLargestMedian));
            benchmark::DoNotOptimize(median.data);
        });
    g_ours[radius] = c.oursMs;
    if (radius == 10)
        BenchSupport::setGoal(name, 1.1);
    const BenchSupport::Sample grid{QRect(QPoint(3, 7), QPoint(kWidth - 1, kHeight - 1)), kWidth / 11, kHeight / 9, 4};
    BenchSupport::checkDifference(name, BenchSupport::pixelDifference(worker.out, grid, [&](int x, int y) {
        return expectedPixel(src, x, y, radius);
    }), 0);
}

} // namespace

BENCHMARK(BM_LocalLevel)->Arg(10)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads for both\n", kWidth, kHeight, threads());
    }, [] {
        // Radius 200 within twice radius 10's time: the window's cost no longer grows with it.
        if (g_ours.count(10) && g_ours.count(200))
            BenchSupport::reference("local_level_r200_time", g_ours[200], 2.0 * g_ours[10]);
    });
}
