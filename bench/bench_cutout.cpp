// The cut-out tab's two tools beside OpenCV, both sides on the same number of threads, runs
// interleaved, the same work on each side:
// - cutout_fill_24mp: the flood fill of a click on a 6000 x 4000 photo (contiguous, tolerance 50,
//   CIE 1976, feathering 0, nothing kept from an earlier click, blurred copy included) beside
//   cv::cvtColor(COLOR_BGR2Lab) on the photo as floats, the CIE 1976 distance plane from the
//   clicked colour (cv::subtract, cv::multiply, cv::transform, cv::sqrt), cv::floodFill of that
//   plane below the same threshold (FLOODFILL_FIXED_RANGE | FLOODFILL_MASK_ONLY), and the mask's
//   edge blur (the same triangle filter by cv::sepFilter2D, then cv::LUT through the same table).
//   Ours is checked pixel for pixel against the worker's plain road (the whole Lab table worked
//   out on the calling thread); the two selections' sizes are printed.
// - cutout_brush_rect: the brush's update of a 400 x 400 "maskRect" of a 6000 x 4000 mask (the
//   area and its blur margins re-blurred into the blurred mask) beside the same triangle filter
//   and table by cv::sepFilter2D and cv::LUT on the same area, checked against each other.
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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The triangle filter of "BlurAlpha8" at whole radius r: weights r + 1 - |k| over (r + 1)^2.
cv::Mat tentKernel(int r)
{
    cv::Mat k(2 * r + 1, 1, CV_32F);
    for (int i = -r; i <= r; ++i)
        k.at<float>(i + r) = float(r + 1 - std::abs(i)) / float((r + 1) * (r + 1));
    return k;
}

// maskBlurTable as an OpenCV table.
cv::Mat blurTable()
{
    cv::Mat t(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        t.at<uchar>(i) = maskBlurTable()[size_t(i)];
    return t;
}

int maskDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    return BenchSupport::rowsDifference([&](int y) { return a.constScanLine(y); },
                                        [&](int y) { return b.constScanLine(y); }, a.width(), a.height());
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
    cv::Mat bgrF, lab, diff, squares, distance2, distance, cvMask(kHeight + 2, kWidth + 2, CV_8UC1), cvBlurred;
    const int r = maskBlurRadius(QSize(kWidth, kHeight));
    const cv::Mat tent = tentKernel(r);
    const cv::Mat lut = blurTable();
    // Strictly below 16.5, as ours: floodFill takes values up to the seed's plus upDiff.
    const cv::Scalar below(std::nextafter(16.5f, 0.f));
    BenchSupport::compare(
        state, "cutout_fill_24mp",
        [&] {
            worker.resetCache(QVariant());
            selection = worker.process(photo, request, 0, 100);
            benchmark::DoNotOptimize(blurred.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            bgr.convertTo(bgrF, CV_32FC3, 1.0 / 255.0);
            cv::cvtColor(bgrF, lab, cv::COLOR_BGR2Lab);
            const cv::Vec3f seedLab = lab.at<cv::Vec3f>(seed.y(), seed.x());
            cv::subtract(lab, cv::Scalar(seedLab[0], seedLab[1], seedLab[2]), diff);
            cv::multiply(diff, diff, squares);
            cv::transform(squares, distance2, cv::Matx13f(1.f, 1.f, 1.f));
            cv::sqrt(distance2, distance);
            cvMask.setTo(0);
            cv::floodFill(distance, cvMask, cv::Point(seed.x(), seed.y()), cv::Scalar(), nullptr, cv::Scalar(1e9),
                          below, 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            const cv::Mat inner = cvMask(cv::Rect(1, 1, kWidth, kHeight));
            cv::sepFilter2D(inner, cvBlurred, CV_8U, tent, tent, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::LUT(cvBlurred, lut, cvBlurred);
            benchmark::DoNotOptimize(cvBlurred.data);
        });
    // The plain road: the whole Lab table on the calling thread, then the fill and blur.
    QVariantMap plain = request;
    QImage plainBlurred;
    plain.insert(QStringLiteral("noThread"), true);
    plain.insert(QStringLiteral("maskBlurPtr"), pointer(&plainBlurred));
    worker.resetCache(QVariant());
    const QImage plainSelection = worker.process(photo, plain, 0, 100);
    BenchSupport::checkOutput("cutout_fill_24mp", std::max(maskDifference(selection, plainSelection),
                                                           maskDifference(blurred, plainBlurred)), 0);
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
    const cv::Mat tent = tentKernel(d);
    const cv::Mat lut = blurTable();
    BenchSupport::compare(
        state, "cutout_brush_rect",
        [&] {
            worker.process(sharp, request, 0, 100);
            benchmark::DoNotOptimize(blurred.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::Mat target = cvBlurred(roi);
            cv::sepFilter2D(cvSharp(roi), target, CV_8U, tent, tent, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::LUT(target, lut, target);
            benchmark::DoNotOptimize(cvBlurred.data);
        });
    // Where ours is written: the rectangle and its blur margin, whose windows lie inside the area.
    const auto peer = BenchSupport::rows<uchar>([&](int y) { return cvBlurred.ptr<uchar>(y); }, 1);
    const BenchSupport::Sample written{maskRect.adjusted(-d, -d, d, d), 1, 1, 1};
    const int worst = BenchSupport::difference(written, BenchSupport::imageRows(blurred, 1), peer).levels();
    BenchSupport::checkOutput("cutout_brush_rect", worst, 2);
    checks()["cutout_brush_rect"] = "blur radius " + std::to_string(d) + " over " + std::to_string(input.width()) +
                                    " x " + std::to_string(input.height());
}

} // namespace

BENCHMARK(BM_Fill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brush)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchSupport::setGoal("cutout_fill_24mp", 1.0);
    BenchSupport::setGoal("cutout_brush_rect", 1.0);
    return BenchSupport::runMain(
            argc, argv, [] { std::printf("cut-out tools, %d threads for both\n", BenchSupport::threads()); },
            [] { BenchSupport::printChecks(checks()); });
}
