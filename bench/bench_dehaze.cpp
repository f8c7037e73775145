// "Dehaze" (dark channel, separable smoothing, airlight, restoration) and "HighlightShadow" on a
// 24-megapixel picture, our CPU road at 1 and 8 band threads beside the nearest OpenCV
// composition at the same thread count: for the dehaze, a per-pixel channel minimum, the 1/4 1/2
// 1/4 filter by sepFilter2D, minMaxLoc and the restoration in float planes, its output checked;
// for highlights and shadows, the HLS conversion both ways with the dodge and burn passes as table
// lookups and float blends of the lightness plane, which is not the same picture: reference times
// for both sides. Prints "ratio <case>: R" (R = OpenCV's time / ours).
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>
#include <QVector>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::seededPicture(kWidth, kHeight, 777, [](int x, int y, quint32 s) {
        const quint32 haze = 90 + ((x / 40 + y / 30) & 63);
        return 0xff000000u | ((haze + (s >> 30)) << 16) | (quint32((x + haze) & 0xff) << 8) |
               quint32((y / 16 + haze) & 0xff);
    });
    return image;
}

using BenchSupport::controller;

// The same steps with the same constants; float planes on OpenCV's side round the last level
// differently from our integer ones.
constexpr int kDehazeBound = 2;

QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// The four dehaze steps as the dehaze filter runs them; buffers kept between runs.
class DehazeWorker : public FilterWorker {
public:
    QImage out;
    QVector<uchar> raw, buf, dark;
    int airlight = 0;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        const int n = image.width() * image.height();
        if (out.size() != image.size()) {
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            raw.resize(n);
            buf.resize(n);
            dark.resize(n);
        }
        FilterThreadWorkerReq req;
        req.setImages(image, out);
        req.name = QStringLiteral("DehazeDarkest");
        runKernelRows(&req, {{"dst", ptr(raw.data())}, {"type", 1}}, false, from, to);
        req.name = QStringLiteral("DehazeNogpu");
        runKernelRowsThenColumns(
            &req, {{"type", 3}, {"src", ptr(raw.data())}, {"dst", ptr(dark.data())}, {"buf", ptr(buf.data())},
                   {"cutoff", 95}},
            false, from, to);
        airlight = 0;
        runKernelRows(&req, {{"type", 6}, {"src", ptr(dark.data())}, {"airlight", ptr(&airlight)}}, false, from, to);
        req.name = QStringLiteral("Dehaze");
        QVariantMap p = parameters;
        p.insert("type", 8);
        p.insert("airlight", airlight);
        p.insert("dark", ptr(dark.data()));
        runKernelRows(&req, p, false, from, to);
        return out;
    }
};

class HighlightShadowWorker : public FilterWorker {
public:
    QImage out;
    QImage mask;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("HighlightShadow");
        req.setImages(image, out);
        QVariantMap p = parameters;
        p.insert("pattern", ptr(&mask));
        runKernelRows(&req, p, false, from, to);
        return out;
    }
};

// OpenCV's dehaze with the same steps and constants (amount 100, cutoff 95, tolerance 40).
struct OpenCvDehaze {
    cv::Mat channels[4], raw, smooth, dark, f, t, t4, out, floats;

    void run(const cv::Mat& in)
    {
        cv::split(in, channels);
        cv::min(channels[0], channels[1], raw);
        cv::min(raw, channels[2], raw);
        const cv::Mat taps = (cv::Mat_<float>(1, 3) << 0.25f, 0.5f, 0.25f);
        cv::sepFilter2D(raw, smooth, CV_32F, taps, taps, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
        smooth *= 0.95;
        raw.convertTo(f, CV_32F);
        cv::min(smooth, f, smooth);
        smooth.convertTo(dark, CV_8U);
        double lowest = 0, highest = 0;
        cv::minMaxLoc(dark, &lowest, &highest);
        const double a = std::max(1.0, highest);
        dark.convertTo(t, CV_32F, -0.65 / a, 1.0);
        cv::max(t, 0.4, t);
        const cv::Mat planes[4] = {t, t, t, cv::Mat::ones(t.size(), CV_32F)};
        cv::merge(planes, 4, t4);
        in.convertTo(floats, CV_32FC4);
        cv::subtract(floats, cv::Scalar(a, a, a, 0), floats);
        cv::divide(floats, t4, floats);
        cv::add(floats, cv::Scalar(a, a, a, 0), floats);
        floats = cv::abs(floats);
        floats.convertTo(out, CV_8UC4);
    }
};

// OpenCV's highlight/shadow: HLS both ways, one dodge and one burn pass on the lightness plane.
struct OpenCvHighlightShadow {
    cv::Mat bgr, hls, planes[3], mask8, ws, wh, dodged, burned, l, back, out;
    cv::Mat dodgeTable = cv::Mat(1, 256, CV_8U), burnTable = cv::Mat(1, 256, CV_8U);
    cv::Mat shadowTable = cv::Mat(1, 256, CV_8U), highlightTable = cv::Mat(1, 256, CV_8U);

    OpenCvHighlightShadow()
    {
        for (int i = 0; i < 256; ++i) {
            dodgeTable.at<uchar>(i) = uchar(i >= 128 ? 255 : (i * 255) >> 7);
            burnTable.at<uchar>(i) = uchar(i >= 128 ? 255 - (((255 - i) * 255) >> 7) : 0);
            const float x = float(i) / 255.0f;
            shadowTable.at<uchar>(i) = uchar(std::pow(x, 2.0f) * 255.0f);
            highlightTable.at<uchar>(i) = uchar(255 - int(std::pow(x, 1.0f / 3.0f) * 255.0f));
        }
    }

    void run(const cv::Mat& in, const cv::Mat& maskIn)
    {
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS_FULL);
        cv::split(hls, planes);
        cv::extractChannel(maskIn, mask8, 2);
        cv::LUT(mask8, shadowTable, ws);
        cv::LUT(mask8, highlightTable, wh);
        // L + (dodge(L) - L) * 0.5 * ws / 255, then the burn the same way with wh.
        cv::LUT(planes[1], dodgeTable, dodged);
        cv::subtract(dodged, planes[1], dodged, cv::noArray(), CV_16S);
        cv::multiply(dodged, ws, dodged, 0.5 / 255.0, CV_16S);
        cv::add(planes[1], dodged, l, cv::noArray(), CV_8U);
        cv::LUT(l, burnTable, burned);
        cv::subtract(burned, l, burned, cv::noArray(), CV_16S);
        cv::multiply(burned, wh, burned, 0.5 / 255.0, CV_16S);
        cv::add(l, burned, planes[1], cv::noArray(), CV_8U);
        cv::merge(planes, 3, hls);
        cv::cvtColor(hls, back, cv::COLOR_HLS2BGR_FULL);
        cv::cvtColor(back, out, cv::COLOR_BGR2BGRA);
    }
};

void BM_DehazeVsOpenCv(benchmark::State& state)
{
    const int threads = int(state.range(0));
    DehazeWorker worker;
    worker.setController(&controller(threads));
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    OpenCvDehaze peer;
    const QVariantMap params{{"amount", 100}, {"tolerance", 40}};
    BenchSupport::compare(
        state, "dehaze_threads_" + std::to_string(threads),
        [&] {
            worker.process(src, params, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            peer.run(in);
            benchmark::DoNotOptimize(peer.out.data);
        });
    BenchSupport::checkOutput("dehaze_threads_" + std::to_string(threads),
                              BenchSupport::worstDifference(
                                  worker.out, [&](int y) { return peer.out.ptr<uchar>(y); }, kWidth, kHeight, 16),
                              kDehazeBound);
}

void BM_HighlightShadowVsOpenCv(benchmark::State& state)
{
    const int threads = int(state.range(0));
    HighlightShadowWorker worker;
    worker.setController(&controller(threads));
    QImage& src = picture();
    // The blurred mask is the filter's cache; both sides take it as given.
    static const QImage mask = [] {
        QImage m(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<quint32*>(m.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const quint32 v = quint32((x / 24 + y / 24) & 0xff);
                row[x] = 0xff000000u | (v << 16) | (v << 8) | v;
            }
        }
        return m;
    }();
    worker.mask = mask;
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    const cv::Mat maskMat(mask.height(), mask.width(), CV_8UC4, const_cast<uchar*>(mask.constBits()),
                          size_t(mask.bytesPerLine()));
    OpenCvHighlightShadow peer;
    const QVariantMap params{{"shadowAlpha", 50}, {"shadowGamma", 2.0}, {"highlightAlpha", 50}, {"highlightGamma", 3.0}};
    // The OpenCV composition goes through HLS and 8-bit tables where ours works per pixel: the
    // pictures differ by far more than rounding, so both are plain times.
    BenchSupport::timeReference(state, "highlightshadow_threads_" + std::to_string(threads), [&] {
        worker.process(src, params, 0, 100);
        benchmark::DoNotOptimize(worker.out.constBits());
    });
    BenchSupport::reference("cv_hls_dodge_burn_threads_" + std::to_string(threads), BenchSupport::medianMs([&] {
                                cv::setNumThreads(threads);
                                peer.run(in, maskMat);
                                benchmark::DoNotOptimize(peer.out.data);
                            }));
}

} // namespace

BENCHMARK(BM_DehazeVsOpenCv)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightShadowVsOpenCv)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, the same thread count for both in each case\n", kWidth, kHeight);
    });
}
