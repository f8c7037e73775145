// The median kernels beside cv::medianBlur on a 24-megapixel RGBA picture: the channel medians
// on the same four channels, the grey medians beside cv::medianBlur of the one plane they read.
// Both sides use the same thread count and run interleaved (BenchSupport), and each output is
// checked against OpenCV's. The colour (vector) median and the local equalisation ("HistEqualization",
// tables from a copy of short side 960) have no peer doing the same work: they print reference
// times, OpenCV's per-channel median and its CLAHE on the same reduced copy beside them.
// Prints "ratio <case>: R", R = OpenCV's time divided by ours (above 1: we are faster).
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::seededPicture(kWidth, kHeight, 4711, [](int x, int y, quint32 s) {
        const quint32 v = ((x / 16 + y / 16) & 1) ? 180u : 60u;
        return 0xff000000u | ((v ^ (s >> 27)) << 16) | (quint32((x + (s >> 28)) & 0xff) << 8) |
               quint32(y & 0xff);
    });
    return image;
}

using BenchSupport::controller;

using BenchSupport::RowWorker;

// The equalisation filter's three requests, with its buffers kept between runs.
class EqualisationWorker : public FilterWorker {
public:
    QImage reduced;
    QImage out;
    std::vector<qint16> lightness;
    std::vector<quint16> table;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        const int shortSide = std::min(image.width(), image.height());
        const double s = shortSide > 960 ? 960.0 / shortSide : 1.0;
        const QSize size(int(std::lround(image.width() * s)), int(std::lround(image.height() * s)));
        if (reduced.size() != size)
            reduced = QImage(size, QImage::Format_ARGB32_Premultiplied);
        {
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("Scale");
            req.setImages(image, reduced);
            runKernelRows(&req, {}, false, from, to);
        }
        lightness.resize(size_t(size.width()) * size_t(size.height()));
        table.resize(lightness.size() * 128);
        QVariantMap p = parameters;
        p.insert(QStringLiteral("srcdata"), QVariant::fromValue(static_cast<void*>(lightness.data())));
        p.insert(QStringLiteral("histdata"), QVariant::fromValue(static_cast<void*>(table.data())));
        p.insert(QStringLiteral("srcdatawidth"), size.width());
        p.insert(QStringLiteral("srcdataheight"), size.height());
        QImage none;
        for (const char* mode : {"prehist", "calc"}) {
            FilterThreadWorkerReq req;
            req.name = QString::fromLatin1(mode[0] == 'c' ? "HistEqualizationCPU" : "HistEqualization");
            req.setImages(reduced, none);
            p.insert(QStringLiteral("mode"), QString::fromLatin1(mode));
            runKernelColumns(&req, p, true, from, to);
        }
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("HistEqualization");
        req.setImages(image, out);
        p.insert(QStringLiteral("mode"), QStringLiteral("apply"));
        runKernelColumns(&req, p, true, from, to);
        return out;
    }
};

// The channel medians beside cv::medianBlur on the same four channels; the grey medians (the red
// byte's median written to all three colours) beside cv::medianBlur on that one plane. Both
// outputs are compared away from the edges, where the windows are shrunk or replicated.
void BM_MedianVsOpenCv(benchmark::State& state, const char* kernel, int side, bool grey)
{
    RowWorker worker;
    worker.kernel = QString::fromLatin1(kernel);
    worker.setController(&controller());
    QVariantMap params{{QStringLiteral("radius"), side}};
    if (grey)
        params.insert(QStringLiteral("isgray"), 1);
    if (worker.kernel == QLatin1String("HistogramMedian"))
        params.insert(QStringLiteral("radius"), double(side / 2));
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat plane;
    if (grey)
        cv::extractChannel(in, plane, 2);
    cv::Mat out;
    const int ksize = worker.kernel == QLatin1String("HistogramMedian") ? 2 * (side / 2) + 1 : side;
    const std::string name = std::string(kernel) + (grey ? "_grey_plane" : "") + "_" + std::to_string(side);
    BenchSupport::compare(
        state, name,
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::medianBlur(grey ? plane : in, out, ksize);
            benchmark::DoNotOptimize(out.data);
        });
    cv::Mat peer = out;
    if (grey)
        cv::cvtColor(out, peer, cv::COLOR_GRAY2BGRA);
    BenchSupport::checkOutput(name,
                              BenchSupport::worstDifference(
                                  worker.out, [&](int y) { return peer.ptr<uchar>(y); }, kWidth, kHeight, 16),
                              0);
    // Speed work must keep our pixels: their hash is printed for comparison between builds.
    std::printf("%s output hash %016llx\n", name.c_str(), BenchSupport::imageHash(worker.out));
}

// The colour median picks the pixel of median luminance (a vector median), which no peer does:
// a plain time, with OpenCV's per-channel median of the same window beside it for scale.
void BM_VectorMedian(benchmark::State& state, int side)
{
    RowWorker worker;
    worker.kernel = QStringLiteral("MedianBlur");
    worker.setController(&controller());
    const QVariantMap params{{QStringLiteral("radius"), side}};
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out;
    const double peerMs = BenchSupport::medianMs([&] {
        cv::setNumThreads(BenchSupport::threads());
        cv::medianBlur(in, out, side);
        benchmark::DoNotOptimize(out.data);
    });
    BenchSupport::reference("cv_medianBlur_channels_" + std::to_string(side), peerMs);
    // The goal: within twice the per-channel median's time.
    BenchSupport::timeReference(
        state, "MedianBlur_vector_" + std::to_string(side),
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        2 * peerMs);
    std::printf("MedianBlur_vector_%d output hash %016llx\n", side, BenchSupport::imageHash(worker.out));
}

// The equalisation builds its tables on a copy of short side 960 and applies them to the whole
// picture; cv::createCLAHE has no such split and clips differently, so both are plain times: ours
// on the 24-megapixel picture, and OpenCV's CLAHE of the HLS lightness on the same reduced copy.
void BM_EqualisationAndClahe(benchmark::State& state)
{
    EqualisationWorker worker;
    worker.setController(&controller());
    // The filter's defaults: amount 50 and a window of 64 on the reduced picture.
    const QVariantMap params{{QStringLiteral("cliplevel"), 7.0f / 1000.0f}, {QStringLiteral("windowsize"), 64}};
    QImage& src = picture();
    BenchSupport::timeReference(state, "equalisation_24mp", [&] {
        worker.process(src, params, 0, 100);
        benchmark::DoNotOptimize(worker.out.constBits());
    });
    const cv::Mat reduced(worker.reduced.height(), worker.reduced.width(), CV_8UC4, worker.reduced.bits(),
                          size_t(worker.reduced.bytesPerLine()));
    cv::Mat bgr, hls, out;
    std::vector<cv::Mat> planes;
    cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(2.0, cv::Size(8, 8));
    BenchSupport::reference("cv_clahe_960_copy", BenchSupport::medianMs([&] {
                                cv::setNumThreads(BenchSupport::threads());
                                cv::cvtColor(reduced, bgr, cv::COLOR_BGRA2BGR);
                                cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS);
                                cv::split(hls, planes);
                                clahe->apply(planes[1], planes[1]);
                                cv::merge(planes, hls);
                                cv::cvtColor(hls, bgr, cv::COLOR_HLS2BGR);
                                cv::cvtColor(bgr, out, cv::COLOR_BGR2BGRA);
                                benchmark::DoNotOptimize(out.data);
                            }));
}

} // namespace

BENCHMARK_CAPTURE(BM_MedianVsOpenCv, gray3_3, "MedianBlurGray3", 3, true)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedianVsOpenCv, grey_3, "MedianBlur", 3, true)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VectorMedian, colour_5, 5)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedianVsOpenCv, histogram_3, "HistogramMedian", 3, false)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MedianVsOpenCv, histogram_15, "HistogramMedian", 15, false)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualisationAndClahe)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads on both sides\n", kWidth, kHeight, BenchSupport::threads());
    });
}
