// Colour conversions on a 24-megapixel picture beside OpenCV, both with the same thread count
// (1 and 8), runs interleaved:
//   rgb2lab      "Rgb2LAB" (8-bit BGRA in, float L*a*b* out) beside cv::cvtColor on the same
//                picture scaled to floats (OpenCV's one road from bytes to float Lab);
//   rgb2lab_8u   the same kernel and cv::cvtColor's byte-to-byte Lab, timed apart (other work);
//   rgb2hsv      "Rgb2HSV" (BGRA in, BGRA out) beside cv::cvtColor BGRA to HSV bytes;
//   colormatrix  "ColorMatrix" with a full 4 x 5 matrix beside cv::transform, BGRA in and out;
//   rgb2yuv, rgb2yuv601, yuv2rgb  "Rgb2YUV" (bytes), "Rgb2YUV601" (floats) and "YUV2Rgb" beside
//                cv::cvtColor BGR2YUV / YUV2BGR on the same picture (bytes, floats, bytes), at the
//                run's thread count; ours is checked bit for bit against ColorUtil's per-pixel forms.
// Prints the times and "ratio <case>: R", R = OpenCV's time divided by ours (above 1: faster).
#include "editor/filter/ColorMatrix.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::photoPicture(kWidth, kHeight, 12345);
    return image;
}

using BenchSupport::controller;

// Runs one row kernel; keeps its destination between runs, as OpenCV's output matrix is kept.
class RowKernelWorker : public FilterWorker {
public:
    QString kernel;
    QImage out;
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        req.setImages(image, out);
        runKernelRows(&req, parameters, true, from, to);
        return out;
    }
};

ColorMatrix fullMatrix()
{
    ColorMatrix m;
    m.setHueRotation(35);
    ColorMatrix s;
    s.setSaturation(1.3f);
    m.postConcat(s);
    m.m[3][3] = 0.9f;
    m.m[0][4] = 6.0f;
    return m;
}

cv::Mat wrap(QImage& img)
{
    return cv::Mat(img.height(), img.width(), CV_8UC4, img.bits(), size_t(img.bytesPerLine()));
}

// Every pixel of every 7th row, channels in threes (L*a*b*, YUV floats) or fours (BGRA).
BenchSupport::Sample everySeventhRow(int channels)
{
    return {QRect(0, 0, kWidth, kHeight), 1, 7, channels};
}

// The largest channel difference over every 7th row between ours and expected(source pixel).
template <typename Expected>
int sampledWorst(const QImage& source, const QImage& ours, Expected&& expected)
{
    return BenchSupport::pointDifference(ours, source, everySeventhRow(4), expected).levels();
}

// Rows of 3 floats a pixel.
template <typename RowOf>
auto floatRows(RowOf&& rowOf)
{
    return BenchSupport::rows<float>(std::forward<RowOf>(rowOf), 3);
}

std::map<std::string, double> g_notes;

void BM_Rgb2Lab(benchmark::State& state)
{
    const int threads = int(state.range(0));
    RowKernelWorker worker;
    worker.kernel = QStringLiteral("Rgb2LAB");
    worker.setController(&controller(threads));
    QImage& src = picture();
    std::vector<float> lab(size_t(kWidth) * kHeight * 3);
    const QVariantMap params{{QStringLiteral("labTable"), QVariant::fromValue(static_cast<void*>(lab.data()))}};
    const cv::Mat in = wrap(src);
    cv::Mat scaled, out;
    BenchSupport::compare(
        state, "rgb2lab_threads_" + std::to_string(threads),
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(lab.data());
        },
        [&] {
            cv::setNumThreads(threads);
            in.convertTo(scaled, CV_32FC4, 1.0 / 255.0);
            cv::cvtColor(scaled, out, cv::COLOR_BGR2Lab);
            benchmark::DoNotOptimize(out.data);
        });
    const auto ours = floatRows([&](int y) { return lab.data() + size_t(y) * kWidth * 3; });
    const BenchSupport::Difference d =
            BenchSupport::difference(everySeventhRow(3), ours, floatRows([&](int y) { return out.ptr<float>(y); }));
    g_notes["largest L*a*b* difference from OpenCV's float conversion"] = d.worst;
    // L*a*b* units rounded up; both convert the same bytes in single precision.
    const std::string name = "rgb2lab_threads_" + std::to_string(threads);
    BenchSupport::checkDifference(name, d, 1);
}

void BM_Rgb2Lab8u(benchmark::State& state)
{
    const int threads = int(state.range(0));
    RowKernelWorker worker;
    worker.kernel = QStringLiteral("Rgb2LAB");
    worker.setController(&controller(threads));
    QImage& src = picture();
    std::vector<float> lab(size_t(kWidth) * kHeight * 3);
    const QVariantMap params{{QStringLiteral("labTable"), QVariant::fromValue(static_cast<void*>(lab.data()))}};
    const cv::Mat in = wrap(src);
    cv::Mat out;
    // OpenCV's byte Lab is other work (bytes out, not floats): a plain time beside ours.
    double ms = 0;
    for (auto _ : state) {
        ms = BenchSupport::medianMs([&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(lab.data());
        });
        state.SetIterationTime(ms / 1000.0);
    }
    const double peerMs = BenchSupport::medianMs([&] {
        cv::setNumThreads(threads);
        cv::cvtColor(in, out, cv::COLOR_BGR2Lab);
        benchmark::DoNotOptimize(out.data);
    });
    BenchSupport::reference("rgb2lab_float_threads_" + std::to_string(threads), ms);
    BenchSupport::reference("opencv_lab_8u_threads_" + std::to_string(threads), peerMs);
}

void BM_Rgb2Hsv(benchmark::State& state)
{
    const int threads = int(state.range(0));
    RowKernelWorker worker;
    worker.kernel = QStringLiteral("Rgb2HSV");
    worker.setController(&controller(threads));
    QImage& src = picture();
    const cv::Mat in = wrap(src);
    cv::Mat out;
    BenchSupport::compare(
        state, "rgb2hsv_threads_" + std::to_string(threads),
        [&] {
            worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::cvtColor(in, out, cv::COLOR_BGR2HSV_FULL);
            benchmark::DoNotOptimize(out.data);
        });
    // Our hue code differs from OpenCV's by design: checked against ColorUtil's conversion.
    const std::string name = "rgb2hsv_threads_" + std::to_string(threads);
    BenchSupport::checkOutput(name, sampledWorst(src, worker.out, [](quint32 p) {
        int h, sat, v;
        ColorUtil::rgbToHsv((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &h, &sat, &v);
        const quint32 code = quint32(std::round(float(h + 1) / 361.0f * 255.0f));
        return (p & 0xff000000u) | (code << 16) | (quint32(sat) << 8) | quint32(v);
    }), 0);
    BenchSupport::setGoal(name, threads == 8 ? 1.15 : 1.0);
}

void BM_ColorMatrix(benchmark::State& state)
{
    const int threads = int(state.range(0));
    RowKernelWorker worker;
    worker.kernel = QStringLiteral("ColorMatrix");
    worker.setController(&controller(threads));
    QImage& src = picture();
    const ColorMatrix cm = fullMatrix();
    const QVariantMap params{{QStringLiteral("matrix"), QVariant::fromValue(cm)}};
    // OpenCV's channels are B, G, R, A: the same matrix with rows and columns in that order.
    cv::Mat m(4, 5, CV_32F);
    const int order[4] = {2, 1, 0, 3};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m.at<float>(i, j) = cm.m[order[i]][order[j]];
        m.at<float>(i, 4) = cm.m[order[i]][4];
    }
    const cv::Mat in = wrap(src);
    cv::Mat out;
    BenchSupport::compare(
        state, "colormatrix_full_threads_" + std::to_string(threads),
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::transform(in, out, m);
            benchmark::DoNotOptimize(out.data);
        });
    // OpenCV rounds where we truncate, and leaves colours above alpha: count only colours at
    // or below both alphas.
    const auto peer = BenchSupport::rows<uchar>([&](int y) { return out.ptr<uchar>(y); }, 4);
    const auto belowAlpha = [&](int x, int y, int c) { return c == 3 || peer(x, y, c) <= peer(x, y, 3); };
    const auto ours = BenchSupport::imageRows(worker.out);
    const int largest = BenchSupport::difference(everySeventhRow(4), ours, peer, belowAlpha).levels();
    g_notes["largest colour matrix difference from cv::transform"] = largest;
    const std::string name = "colormatrix_full_threads_" + std::to_string(threads);
    BenchSupport::checkOutput(name, largest, 1);
}

int threadsRun()
{
    return BenchSupport::threads();
}

void BM_Rgb2Yuv(benchmark::State& state)
{
    const int threads = threadsRun();
    RowKernelWorker worker;
    worker.kernel = QStringLiteral("Rgb2YUV");
    worker.setController(&controller(threads));
    QImage& src = picture();
    const cv::Mat in = wrap(src);
    cv::Mat out;
    const std::string name = "rgb2yuv_threads_" + std::to_string(threads);
    BenchSupport::compare(
        state, name,
        [&] {
            worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::cvtColor(in, out, cv::COLOR_BGR2YUV);
            benchmark::DoNotOptimize(out.data);
        });
    // Exact reference: the per-pixel conversion of ColorUtil.
    BenchSupport::checkOutput(name, sampledWorst(src, worker.out, [](quint32 p) {
        int Y, u, v;
        ColorUtil::rgbToYuv((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &Y, &u, &v);
        return (p & 0xff000000u) | (quint32(Y) << 16) | (quint32(u) << 8) | quint32(v);
    }), 0);
    BenchSupport::setGoal(name, 1.0);
}

void BM_Rgb2Yuv601(benchmark::State& state)
{
    const int threads = threadsRun();
    RowKernelWorker worker;
    worker.kernel = QStringLiteral("Rgb2YUV601");
    worker.setController(&controller(threads));
    QImage& src = picture();
    std::vector<float> yuv(size_t(kWidth) * kHeight * 3);
    const QVariantMap params{{QStringLiteral("yuv"), QVariant::fromValue(static_cast<void*>(yuv.data()))}};
    const cv::Mat in = wrap(src);
    cv::Mat scaled, out;
    const std::string name = "rgb2yuv601_threads_" + std::to_string(threads);
    BenchSupport::compare(
        state, name,
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(yuv.data());
        },
        [&] {
            cv::setNumThreads(threads);
            in.convertTo(scaled, CV_32FC4);
            cv::cvtColor(scaled, out, cv::COLOR_BGR2YUV);
            benchmark::DoNotOptimize(out.data);
        });
    // Exact reference: ColorUtil::rgbToYuvFloat; any float that differs counts as a level.
    const auto expected = BenchSupport::perPixel([&](int x, int y) {
        const quint32 p = reinterpret_cast<const quint32*>(src.constScanLine(y))[x];
        std::array<float, 3> e;
        ColorUtil::rgbToYuvFloat((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &e[0], &e[1], &e[2]);
        return e;
    });
    const auto got = floatRows([&](int y) { return yuv.data() + size_t(y) * kWidth * 3; });
    BenchSupport::checkDifference(name, BenchSupport::difference(everySeventhRow(3), got, expected), 0);
    BenchSupport::setGoal(name, 1.0);
}

void BM_Yuv2Rgb(benchmark::State& state)
{
    const int threads = threadsRun();
    RowKernelWorker worker;
    worker.kernel = QStringLiteral("YUV2Rgb");
    worker.setController(&controller(threads));
    QImage& src = picture();
    cv::Mat yuv3;
    cv::cvtColor(wrap(src), yuv3, cv::COLOR_BGR2YUV);
    cv::Mat out;
    const std::string name = "yuv2rgb_threads_" + std::to_string(threads);
    BenchSupport::compare(
        state, name,
        [&] {
            worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cv::cvtColor(yuv3, out, cv::COLOR_YUV2BGR, 4);
            benchmark::DoNotOptimize(out.data);
        });
    BenchSupport::checkOutput(name, sampledWorst(src, worker.out, [](quint32 p) {
        int r, g, b;
        ColorUtil::yuvToRgb((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &r, &g, &b);
        const int a = int(p >> 24);
        return (p & 0xff000000u) | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8)
               | quint32(std::min(b, a));
    }), 0);
    BenchSupport::setGoal(name, 1.0);
}

} // namespace

BENCHMARK(BM_Rgb2Lab)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb2Lab8u)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb2Hsv)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorMatrix)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb2Yuv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb2Yuv601)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuv2Rgb)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d BGRA, the same thread count for both in each case\n", kWidth, kHeight);
    }, [] {
        for (const auto& [what, value] : g_notes)
            std::printf("%s: %g\n", what.c_str(), value);
    });
}
