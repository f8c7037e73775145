// The cut-out tab's two tools beside OpenCV, both sides on the same number of threads, runs
// interleaved:
// - cutout_fill_24mp: the flood fill of a click on a 6000 x 4000 photo (contiguous, tolerance 50,
//   CIE 1976, feathering 0, Lab table computed afresh as after a new picture, blurred copy
//   included) beside cv::cvtColor(COLOR_BGR2Lab) + cv::floodFill (FLOODFILL_FIXED_RANGE |
//   FLOODFILL_MASK_ONLY) + cv::GaussianBlur of the mask;
// - cutout_brush_rect: the brush's update of a 400 x 400 "maskRect" of a 6000 x 4000 mask (the
//   area and its blur margins re-blurred into the blurred mask) beside cv::GaussianBlur on the
//   same area.
// Prints "ratio cutout_fill_24mp: R" and "ratio cutout_brush_rect: R", R = OpenCV's time / ours.
#include "editor/brushengine/FilterCutoutBrushWorker.h"
#include "editor/brushengine/FilterCutoutFloodfillWorker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QVariant pointer(void* p)
{
    return QVariant::fromValue(p);
}

long long countBelow(const QImage& mask, int value)
{
    long long n = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            n += row[x] < value;
    }
    return n;
}

std::map<std::string, std::string>& checks()
{
    static std::map<std::string, std::string> all;
    return all;
}

void BM_Fill(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    static const QImage photo = BenchSupport::photoPicture(kWidth, kHeight, 4242);
    const QPoint seed(kWidth / 2, kHeight / 2);
    QImage mask(kWidth, kHeight, QImage::Format_Alpha8);
    mask.fill(255);
    QImage blurred;
    QImage selection;
    FilterCutoutFloodfillWorker worker;
    worker.setController(&BenchSupport::controller(threads));
    const QVariantMap request{
            {QStringLiteral("type"), 1},
            {QStringLiteral("mask"), mask},
            {QStringLiteral("maskBlurPtr"), pointer(&blurred)},
            {QStringLiteral("tolerance"), 50},
            {QStringLiteral("feathering"), 0},
            {QStringLiteral("color"), uint(photo.pixel(seed))},
            {QStringLiteral("point"), seed},
            {QStringLiteral("contiguous"), true},
    };

    // The peer's input is the same photo as packed BGR.
    cv::Mat bgr(kHeight, kWidth, CV_8UC3);
    for (int y = 0; y < kHeight; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
        uchar* out = bgr.ptr<uchar>(y);
        for (int x = 0; x < kWidth; ++x) {
            out[3 * x] = uchar(qBlue(in[x]));
            out[3 * x + 1] = uchar(qGreen(in[x]));
            out[3 * x + 2] = uchar(qRed(in[x]));
        }
    }
    cv::Mat lab, cvMask(kHeight + 2, kWidth + 2, CV_8UC1), cvBlurred;
    const int r = maskBlurRadius(QSize(kWidth, kHeight));
    // 8-bit Lab stretches L by 255/100: a difference of 16.5 is about 16 in every channel.
    const cv::Scalar range(16, 16, 16);
    BenchSupport::compare(
        state, "cutout_fill_24mp",
        [&] {
            worker.resetCache(QVariant());
            selection = worker.process(photo, request, 0, 100);
            benchmark::DoNotOptimize(blurred.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
            cvMask.setTo(0);
            cv::floodFill(lab, cvMask, cv::Point(seed.x(), seed.y()), cv::Scalar(), nullptr, range, range,
                          4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            cv::GaussianBlur(cvMask, cvBlurred, cv::Size(2 * r + 1, 2 * r + 1), 0);
            benchmark::DoNotOptimize(cvBlurred.data);
        });
    const long long ours = countBelow(selection, 128);
    const long long peer = cv::countNonZero(cvMask);
    checks()["cutout_fill_24mp"] = "selected " + std::to_string(ours) + " pixels, OpenCV " + std::to_string(peer);
}

void BM_Brush(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    static const QImage sharp = [] {
        QImage m(kWidth, kHeight, QImage::Format_Alpha8);
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = m.scanLine(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = ((x / 37 + y / 23) % 2) ? 255 : 0;
        }
        return m;
    }();
    QImage blurred = sharp.copy();
    FilterCutoutBrushWorker worker;
    worker.setController(&BenchSupport::controller(threads));
    const QRect maskRect(2800, 1800, 400, 400);
    const QVariantMap request{{QStringLiteral("maskRect"), maskRect},
                              {QStringLiteral("blurImage"), pointer(&blurred)}};
    const int d = maskBlurRadius(sharp.size());
    const QRect input = maskRect.adjusted(-2 * d, -2 * d, 2 * d, 2 * d);
    const cv::Mat cvSharp(kHeight, kWidth, CV_8UC1, const_cast<uchar*>(sharp.constBits()),
                          size_t(sharp.bytesPerLine()));
    cv::Mat cvBlurred = cvSharp.clone();
    const cv::Rect roi(input.x(), input.y(), input.width(), input.height());
    BenchSupport::compare(
        state, "cutout_brush_rect",
        [&] {
            worker.process(sharp, request, 0, 100);
            benchmark::DoNotOptimize(blurred.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::Mat target = cvBlurred(roi);
            cv::GaussianBlur(cvSharp(roi), target, cv::Size(2 * d + 1, 2 * d + 1), 0);
            benchmark::DoNotOptimize(cvBlurred.data);
        });
    checks()["cutout_brush_rect"] = "blur radius " + std::to_string(d) + " over " + std::to_string(input.width()) +
                                    " x " + std::to_string(input.height());
}

} // namespace

BENCHMARK(BM_Fill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brush)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(
            argc, argv, [] { std::printf("cut-out tools, %d threads for both\n", BenchSupport::threads()); },
            [] { BenchSupport::printChecks(checks()); });
}
