// "BoxBlur" beside cv::boxFilter, "LensBlur" beside cv::filter2D with a disc kernel and
// "MotionBlur" beside cv::filter2D with a line kernel of the same path, on a 6-megapixel RGBA
// picture, both sides with the same thread count, runs interleaved. Prints "ratio <case>: R",
// R = OpenCV's time divided by ours (above 1: we are faster).
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/kernels/LensBlurKernel.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
// Our window means divide by a fixed-point reciprocal, OpenCV's round once: a level or two.
constexpr int kBoxBound = 2;
constexpr int kLensBound = 2;
// Ours reads the path's samples between pixels, the peer's line kernel at whole pixels: on the
// picture's hard checker edges that moves about a dozen levels.
constexpr int kMotionBound = 16;

QImage& picture()
{
    static QImage image = BenchSupport::seededPicture(kWidth, kHeight, 777, [](int x, int y, quint32 s) {
        const quint32 v = ((x / 16 + y / 16) & 1) ? 210u : 30u;
        return 0xff000000u | ((v ^ (s >> 29)) << 16) | (quint32(x & 0xff) << 8) | quint32(y & 0xff);
    });
    return image;
}

using BenchSupport::controller;

// Keeps its destination and side buffer between runs, as OpenCV keeps its output matrix.
class KernelRun : public FilterWorker {
public:
    QString kernel;
    bool columns = false;
    QImage out;
    QImage side;

    void run(const QImage& image, QVariantMap parameters)
    {
        if (out.size() != image.size()) {
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            side = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        }
        parameters.insert(QStringLiteral("buf"), QVariant::fromValue(static_cast<void*>(side.bits())));
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, out);
        if (columns)
            runKernelRowsThenColumns(&req, parameters, false, 0, 100);
        else
            runKernelRows(&req, parameters, false, 0, 100);
    }
    QImage process(const QImage& image, const QVariantMap& parameters, int, int) override
    {
        run(image, parameters);
        return out;
    }
};

cv::Mat inputMat()
{
    QImage& src = picture();
    return cv::Mat(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
}

// The comparison, then our picture against the peer's away from the edges, within `bound` levels.
void compareWith(benchmark::State& state, const std::string& name, KernelRun& ours, const QVariantMap& params,
                 const std::function<void(const cv::Mat&, cv::Mat&)>& peer, int bound)
{
    ours.setController(&controller());
    const cv::Mat in = inputMat();
    cv::Mat out;
    cv::setNumThreads(BenchSupport::threads());
    BenchSupport::compare(
        state, name,
        [&] {
            ours.run(picture(), params);
            benchmark::DoNotOptimize(ours.out.constBits());
        },
        [&] {
            peer(in, out);
            benchmark::DoNotOptimize(out.data);
        });
    BenchSupport::checkOutput(name,
                              BenchSupport::worstDifference(
                                  ours.out, [&](int y) { return out.ptr<uchar>(y); }, kWidth, kHeight, 16),
                              bound);
}

void BM_BoxBlur(benchmark::State& state)
{
    const int r = int(state.range(0));
    KernelRun ours;
    ours.kernel = QStringLiteral("BoxBlur");
    ours.columns = true;
    compareWith(state, "boxblur_r" + std::to_string(r), ours, {{QStringLiteral("radius"), r}},
                [r](const cv::Mat& in, cv::Mat& out) {
                    cv::boxFilter(in, out, -1, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1), true,
                                  cv::BORDER_REPLICATE);
                },
                kBoxBound);
}

void BM_LensBlur(benchmark::State& state)
{
    const int r = int(state.range(0));
    const QVector<int> half = lensBlurHalfWidths(r);
    cv::Mat disc = cv::Mat::zeros(2 * r + 1, 2 * r + 1, CV_32F);
    int count = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -half[std::abs(dy)]; dx <= half[std::abs(dy)]; ++dx, ++count)
            disc.at<float>(dy + r, dx + r) = 1.0f;
    disc /= double(count);
    KernelRun ours;
    ours.kernel = QStringLiteral("LensBlur");
    compareWith(state, "lensblur_r" + std::to_string(r), ours, {{QStringLiteral("radius"), r}},
                [disc](const cv::Mat& in, cv::Mat& out) {
                    cv::filter2D(in, out, -1, disc, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
                },
                kLensBound);
}

// The line of the motion path: n samples dx, dy apart from the pixel, as a filter kernel.
void BM_MotionBlur(benchmark::State& state)
{
    const int amount = int(state.range(0));
    const int angle = int(state.range(1));
    const double theta = angle / 180.0 * M_PI;
    const double d = std::sqrt(double(kHeight / 2) * (kHeight / 2) + double(kWidth / 2) * (kWidth / 2));
    const double g = amount * d / 2500.0;
    const int n = std::max(16, int(g));
    const double dx = g * std::cos(theta) * -3 / n, dy = g * std::sin(theta) * -3 / n;
    const int reachX = int(std::ceil(std::abs(dx) * n)), reachY = int(std::ceil(std::abs(dy) * n));
    cv::Mat line = cv::Mat::zeros(2 * reachY + 1, 2 * reachX + 1, CV_32F);
    for (int k = 0; k < n; ++k)
        line.at<float>(reachY + int(std::floor(dy * k)), reachX + int(std::floor(dx * k))) += 1.0f / float(n);
    KernelRun ours;
    ours.kernel = QStringLiteral("MotionBlur");
    compareWith(state, "motionblur_amount" + std::to_string(amount) + "_angle" + std::to_string(angle), ours,
                {{QStringLiteral("amount"), amount}, {QStringLiteral("angle"), angle}},
                [line](const cv::Mat& in, cv::Mat& out) {
                    cv::filter2D(in, out, -1, line, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
                },
                kMotionBound);
}

} // namespace

BENCHMARK(BM_BoxBlur)->Arg(5)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LensBlur)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotionBlur)
    ->Args({20, 0})
    ->Args({20, 45})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    });
}
