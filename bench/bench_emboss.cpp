// The objects' emboss on a 1500 x 1000 rounded rectangle: embossPathLightMap and then
// applyEmbossLight onto the shape's fill, beside OpenCV doing the same steps on the same mask
// (reduce with INTER_AREA, three box passes per axis on floats, Sobel, the lit normal through
// magnitude and divide, resize back, the light added to the fill's value), the same thread
// count on both sides, runs interleaved: "ratio emboss_map: R", goal 1.3. The peer's reduction,
// light and HSV rounding are its own, so the fills are checked within a bound, not for equality.
#include "editor/render/EmbossLighting.h"
#include "imageworker/ThreadUtil.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 1500;
constexpr int kHeight = 1000;
constexpr double kDepth = 25;
constexpr double kAngle = 45;

QPainterPath shape()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(-kWidth / 2.0 + 40, -kHeight / 2.0 + 40, kWidth - 80, kHeight - 80), 120, 120);
    return path;
}

const QImage& fill()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 73);
    return image;
}

// The mask the chain draws, as OpenCV's side takes it: alpha as floats.
const cv::Mat& maskAlpha()
{
    static const cv::Mat mat = [] {
        QImage mask(kWidth, kHeight, QImage::Format_Alpha8);
        mask.fill(0);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(kWidth / 2.0, kHeight / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(shape());
        p.end();
        cv::Mat bytes(kHeight, kWidth, CV_8UC1, mask.bits(), size_t(mask.bytesPerLine()));
        cv::Mat out;
        bytes.convertTo(out, CV_32F);
        return out;
    }();
    return mat;
}

void BM_EmbossMap(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    const EmbossLightParams params = objectEmbossParams(kDepth, kAngle, 0);
    const cv::Mat fillMat(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(fill().constBits()),
                          size_t(fill().bytesPerLine()));
    QImage ours;
    cv::Mat peer;
    const auto oursRun =
        [&] {
            const QImage light = embossPathLightMap(shape(), QSize(kWidth, kHeight), params);
            ours = applyEmbossLight(fill(), light, 0);
            benchmark::DoNotOptimize(ours.constBits());
        };
    const auto peerRun =
        [&] {
            cv::setNumThreads(threads);
            // Both sides above 720: worked at half size, the depth halved.
            cv::Mat small, a, b;
            cv::resize(maskAlpha(), small, cv::Size((kWidth + 1) / 2 + 2, (kHeight + 1) / 2), 0, 0, cv::INTER_AREA);
            const int k = int(kDepth / 2);
            a = small;
            for (int pass = 0; pass < 3; ++pass) {
                cv::boxFilter(a, b, CV_32F, cv::Size(k, 1), cv::Point(-1, -1), true, cv::BORDER_CONSTANT);
                cv::boxFilter(b, a, CV_32F, cv::Size(1, k), cv::Point(-1, -1), true, cv::BORDER_CONSTANT);
            }
            cv::Mat gx, gy, mag, nz, dot;
            const double scale = kDepth / 2 / 255.0 / 4.0;
            cv::Sobel(a, gx, CV_32F, 1, 0, 3, -scale);
            cv::Sobel(a, gy, CV_32F, 0, 1, 3, -scale);
            const double e = 30.0 * M_PI / 180.0, az = kAngle * M_PI / 180.0;
            const double lx = std::cos(az) * std::cos(e), ly = std::sin(az) * std::cos(e), lz = std::sin(e);
            cv::magnitude(gx, gy, mag);
            cv::multiply(mag, mag, mag);
            cv::add(mag, 1.0, mag);
            cv::sqrt(mag, mag);
            dot = gx * lx + gy * ly + lz;
            cv::divide(dot, mag, dot, 255.0);
            cv::Mat light8, light;
            dot.convertTo(light8, CV_8U);
            cv::resize(light8, light, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
            cv::Mat bgr, hsv;
            cv::cvtColor(fillMat, bgr, cv::COLOR_BGRA2BGR);
            cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
            std::vector<cv::Mat> planes;
            cv::split(hsv, planes);
            cv::add(planes[2], light, planes[2]);
            cv::subtract(planes[2], cv::Scalar(128), planes[2]);
            cv::merge(planes, hsv);
            cv::cvtColor(hsv, peer, cv::COLOR_HSV2BGR_FULL);
            benchmark::DoNotOptimize(peer.data);
        };
    BenchSupport::compare(state, "emboss_map", oursRun, peerRun);
    cv::Mat peerBgra;
    cv::cvtColor(peer, peerBgra, cv::COLOR_BGR2BGRA);
    const QImage shaded = ours.convertToFormat(QImage::Format_ARGB32);
    // Colour channels only: the peer's fill keeps no alpha.
    const int worst = BenchSupport::gridDifference(shaded, [&](int y) { return peerBgra.ptr<uchar>(y); },
                                                   BenchSupport::middle(kWidth, kHeight, 8), 5, 7, 3);
    // The steps' own roundings and OpenCV's light and HSV conversion leave the fills up to 101
    // levels apart; a broken relief or shading goes well beyond that.
    BenchSupport::checkOutput("emboss_map", worst, 110);
    // Speed work must keep our pixels: their hash is printed for comparison between builds.
    std::printf("emboss_map output hash %016llx\n", BenchSupport::imageHash(ours));
}

} // namespace

BENCHMARK(BM_EmbossMap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("rounded rectangle %dx%d, depth %.0f, angle %.0f, %d threads on both sides\n", kWidth, kHeight,
                    kDepth, kAngle, BenchSupport::threads());
        BenchSupport::setGoal("emboss_map", 1.3);
        maskAlpha();
        fill();
    });
}
