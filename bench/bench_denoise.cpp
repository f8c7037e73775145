// The denoise kernels on a 4-megapixel noisy picture, the same thread count for OpenCV: neither
// has a peer doing the same work, so each prints reference times. "NLM" (planes in, kernel, the
// caller's division, pixels out) beside cv::fastNlMeansDenoisingColored with the same patch and
// search windows; "Bilateral" (the four grid stages per channel) beside cv::bilateralFilter's
// brute-force window at the same sigmas. Each is checked against itself on one band thread.
#include "editor/kernels/MinMaxElement.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/kernels/BilateralGrid.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#ifdef DMX_BENCH_HAVE_CV_PHOTO
#include <opencv2/photo.hpp>
#endif

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 2304;
constexpr int kHeight = 1728;
constexpr int kNoise = 20;         // standard deviation in levels
constexpr double kSpaceSigma = 8;  // pixels
constexpr double kRangeSigma = 0.1; // of the 0..1 intensity range

QImage& picture()
{
    static QImage image = [] {
        QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        quint32 s = 4242;
        auto noise = [&s] {
            float sum = 0;
            for (int i = 0; i < 3; ++i) {
                s = s * 1664525u + 1013904223u;
                sum += float((s >> 8) & 0xffff) / 65535.0f - 0.5f;
            }
            return sum * 2.0f * kNoise;
        };
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const bool block = (x / 96 + y / 96) % 2 == 0;
                const int base[3] = {block ? 200 : 40 + x % 150, block ? 60 + y % 120 : 170, block ? 110 : 50};
                quint32 v = 0xff000000u;
                for (int c = 0; c < 3; ++c)
                    v |= quint32(std::clamp(base[c] + int(std::lround(noise())), 0, 255)) << (16 - 8 * c);
                row[x] = v;
            }
        }
        return img;
    }();
    return image;
}

cv::Mat& pictureBgr()
{
    static cv::Mat bgr = [] {
        QImage& src = picture();
        const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
        cv::Mat out;
        cv::cvtColor(in, out, cv::COLOR_BGRA2BGR);
        return out;
    }();
    return bgr;
}

using BenchSupport::controller;

// The bilateral worker's road: per channel extract, splat, six blur passes, slice. The grids'
// sizes and the swap before each pass are the noise reduction worker's.
class BilateralWorker : public FilterWorker {
public:
    QImage out;
    std::vector<double> plane;
    std::vector<BilateralCell> cells, copy;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Bilateral");
        req.setImages(image, out);
        const int w = image.width(), h = image.height();
        plane.resize(size_t(w) * h);
        for (int pos = 0; pos < 3; ++pos) {
            QVariantMap m{{"type", 1},
                          {"pos", pos},
                          {"src", QVariant::fromValue(static_cast<void*>(&plane))},
                          {"space_sigma", kSpaceSigma},
                          {"range_sigma", kRangeSigma}};
            runKernelRows(&req, m, true, 0, 100);
            double lo = 0, hi = 0, range = 0;
            minMaxElement(plane, &lo, &hi, &range);
            const int sx = int((w - 1) / kSpaceSigma) + 5, sy = int((h - 1) / kSpaceSigma) + 5;
            const int sz = int(range / kRangeSigma) + 5;
            cells.assign(size_t(sx) * sy * sz, BilateralCell());
            copy.assign(cells.size(), BilateralCell());
            BilateralGrid data{sx, sy, sz, cells.data()}, buffer{sx, sy, sz, copy.data()};
            m.insert("type", 2);
            m.insert("data", QVariant::fromValue(static_cast<void*>(&data)));
            m.insert("base_min", lo);
            runKernelColumns(&req, m, true, 0, 100);
            FilterThreadWorkerReq gridReq;
            gridReq.name = req.name;
            gridReq.dstWidth = sx - 2;
            for (int dim = 0; dim < 6; ++dim) {
                // The two grids trade places: every pass writes all inner cells, and the border
                // cells no pass writes are zero in both, so this equals copying the grid over.
                std::swap(data.cells, buffer.cells);
                runKernelColumns(&gridReq,
                                 {{"type", 3},
                                  {"data", QVariant::fromValue(static_cast<void*>(&data))},
                                  {"buffer", QVariant::fromValue(static_cast<void*>(&buffer))},
                                  {"dim", dim},
                                  {"small_height", sy},
                                  {"small_depth", sz}},
                                 false, 0, 100);
            }
            m.insert("type", 4);
            runKernelColumns(&req, m, true, 0, 100);
        }
        return out;
    }
};

// The non-local means worker's road: three float planes, the kernel, the division, pixels.
class NlmWorker : public FilterWorker {
public:
    QImage out;
    std::vector<float> src, dst, count, lut;

    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        const int w = image.width(), h = image.height();
        const size_t n = size_t(w) * h;
        if (lut.empty()) {
            lut.resize(30000);
            for (int i = 0; i < 30000; ++i)
                lut[size_t(i)] = float(std::exp(-i / 1000.0));
        }
        src.resize(3 * n);
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                src[i] = float((row[x] >> 16) & 0xff);
                src[n + i] = float((row[x] >> 8) & 0xff);
                src[2 * n + i] = float(row[x] & 0xff);
            }
        }
        dst.assign(3 * n, 0.0f);
        count.assign(n, 0.0f);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("NLM");
        req.srcWidth = req.dstWidth = w;
        req.srcHeight = req.dstHeight = h;
        runKernelRows(&req,
                      {{"src", QVariant::fromValue(static_cast<void*>(src.data()))},
                       {"dst", QVariant::fromValue(static_cast<void*>(dst.data()))},
                       {"ch", 3},
                       {"amount", kNoise},
                       {"buf_lut", QVariant::fromValue(static_cast<void*>(lut.data()))},
                       {"buf_count", QVariant::fromValue(static_cast<void*>(count.data()))}},
                      true, 0, 100);
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                quint32 v = 0xff000000u;
                for (int c = 0; c < 3; ++c) {
                    const float f = count[i] > 0 ? dst[c * n + i] / count[i] : src[c * n + i];
                    v |= quint32(std::clamp(int(f + 0.5f), 0, 255)) << (16 - 8 * c);
                }
                row[x] = v;
            }
        }
        return out;
    }
};

// The grid is an approximation that cv::bilateralFilter's brute-force window does not make, so
// both are plain times at the same sigmas.
void BM_Bilateral(benchmark::State& state)
{
    BilateralWorker worker;
    worker.setController(&controller());
    const int threads = BenchSupport::threads();
    BenchSupport::timeReference(state, "bilateral_grid_4mp", [&] {
        worker.process(picture(), {}, 0, 100);
        benchmark::DoNotOptimize(worker.out.constBits());
    });
    cv::Mat out;
    BenchSupport::reference("cv_bilateralFilter_4mp", BenchSupport::medianMs([&] {
                                cv::setNumThreads(threads);
                                cv::bilateralFilter(pictureBgr(), out, -1, kRangeSigma * 255.0, kSpaceSigma);
                                benchmark::DoNotOptimize(out.data);
                            }));
    std::printf("bilateral output hash %016llx\n", BenchSupport::imageHash(worker.out));
    // The second road: the same grid on one band thread.
    const QImage all = worker.out.copy();
    worker.setController(&controller(1));
    worker.process(picture(), {}, 0, 100);
    worker.setController(nullptr);
    BenchSupport::checkImages("bilateral_grid_4mp_one_thread", all, worker.out, 0);
}

#ifdef DMX_BENCH_HAVE_CV_PHOTO
// Ours averages whole weighted patches (every pixel gets the mean of the patch estimates that
// cover it) with the noise bias taken off the distances; OpenCV weighs single pixels in Lab. The
// pictures differ by tens of levels by design, so both are plain times with the same windows.
void BM_Nlm(benchmark::State& state)
{
    NlmWorker worker;
    worker.setController(&controller());
    const int threads = BenchSupport::threads();
    BenchSupport::timeReference(
        state, "nlm_4mp",
        [&] {
            worker.process(picture(), {}, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        0, BenchSupport::kSlowRounds);
    cv::Mat out;
    // Three planes at sigma 20: patch radius 1 and search radius 10, filter strength 0.55 x sigma.
    const float strength = 0.55f * kNoise;
    BenchSupport::reference("cv_fastNlMeansDenoisingColored_4mp", BenchSupport::medianMs([&] {
                                cv::setNumThreads(threads);
                                cv::fastNlMeansDenoisingColored(pictureBgr(), out, strength, strength, 3, 21);
                                benchmark::DoNotOptimize(out.data);
                            }, BenchSupport::kSlowRounds));
    // The second road: the same means on one band thread.
    const QImage all = worker.out.copy();
    worker.setController(&controller(1));
    worker.process(picture(), {}, 0, 100);
    worker.setController(nullptr);
    BenchSupport::checkImages("nlm_4mp_one_thread", all, worker.out, 0);
}
#endif

} // namespace

BENCHMARK(BM_Bilateral)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef DMX_BENCH_HAVE_CV_PHOTO
BENCHMARK(BM_Nlm)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv)
{
    // The band threads run event loops, which need an application object.
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d, noise %d levels, %d threads on both sides\n", kWidth, kHeight, kNoise,
                BenchSupport::threads());
#ifndef DMX_BENCH_HAVE_CV_PHOTO
    std::printf("OpenCV's photo module is not installed: no non-local means comparison\n");
#endif
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
