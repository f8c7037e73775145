// "BoxBlur" beside cv::boxFilter, "LensBlur" beside cv::filter2D with a disc kernel and
// "MotionBlur" beside the sum of the same path's shifted copies (cv::add), on a 6-megapixel RGBA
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
#include <vector>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
// Our window means divide by a fixed-point reciprocal, OpenCV's round once: a level or two.
constexpr int kBoxBound = 2;
constexpr int kLensBound = 2;
// The same samples and weights: ours divides in floats, the peer once in its conversion.
constexpr int kMotionBound = 1;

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

// The motion path as ours takes it: n whole-pixel offsets stepped in floats, the first sample
// weighted `first`, the rest 1.
struct MotionLine {
    std::vector<int> fx, fy;
    std::vector<int> weight;
    int kappa = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
};

MotionLine motionLine(int amount, int angle)
{
    const double theta = angle / 180.0 * M_PI;
    const float s = float(std::sin(theta)), c = float(std::cos(theta));
    const float d = float(std::sqrt(double(kHeight / 2) * (kHeight / 2) + double(kWidth / 2) * (kWidth / 2)));
    const float g = float(double(float(amount) * d) / 2500.0);
    const int n = std::max(16, int(g));
    const float dx = g * c * -3.0f / float(n), dy = g * s * -3.0f / float(n);
    const int first = int(std::max(1.0f, float(n) * 0.125f));
    MotionLine line;
    float tx = 0, ty = 0;
    for (int k = 0; k < n; ++k) {
        line.fx.push_back(int(std::floor(tx)));
        line.fy.push_back(int(std::floor(ty)));
        line.weight.push_back(k == 0 ? first : 1);
        line.kappa += line.weight.back();
        line.minX = std::min(line.minX, line.fx.back());
        line.maxX = std::max(line.maxX, line.fx.back());
        line.minY = std::min(line.minY, line.fy.back());
        line.maxY = std::max(line.maxY, line.fy.back());
        tx += dx;
        ty += dy;
    }
    return line;
}

// OpenCV's fastest form of the same line blur: the picture's shifted copies summed in 16 bits
// (cv::add on views of a bordered copy, no multiply by the zeros a line kernel holds), divided
// once, in row strips on OpenCV's threads.
void lineBlurPeer(const MotionLine& line, const cv::Mat& in, cv::Mat& out)
{
    out.create(in.size(), in.type());
    const int strips = BenchSupport::threads() * 4;
    cv::parallel_for_(cv::Range(0, strips), [&](const cv::Range& range) {
        cv::Mat block, block16, acc;
        for (int s = range.start; s < range.end; ++s) {
            const int y0 = in.rows * s / strips, y1 = in.rows * (s + 1) / strips;
            // Without BORDER_ISOLATED the strip's border rows come from the picture itself.
            cv::copyMakeBorder(in(cv::Range(y0, y1), cv::Range::all()), block, -line.minY, line.maxY, -line.minX,
                               line.maxX, cv::BORDER_REPLICATE);
            block.convertTo(block16, CV_16U);
            acc = cv::Mat::zeros(y1 - y0, in.cols, CV_16UC4);
            for (size_t k = 0; k < line.fx.size(); ++k) {
                const cv::Mat view = block16(cv::Rect(line.fx[k] - line.minX, line.fy[k] - line.minY, in.cols, y1 - y0));
                for (int w = 0; w < line.weight[k]; ++w)
                    cv::add(acc, view, acc);
            }
            acc.convertTo(out(cv::Range(y0, y1), cv::Range::all()), CV_8U, 1.0 / line.kappa);
        }
    });
}

void BM_MotionBlur(benchmark::State& state)
{
    const int amount = int(state.range(0));
    const int angle = int(state.range(1));
    const MotionLine line = motionLine(amount, angle);
    KernelRun ours;
    ours.kernel = QStringLiteral("MotionBlur");
    const std::string name = "motionblur_amount" + std::to_string(amount) + "_angle" + std::to_string(angle);
    BenchSupport::setGoal(name, 1.2);
    compareWith(state, name, ours,
                {{QStringLiteral("amount"), amount}, {QStringLiteral("angle"), angle}},
                [line](const cv::Mat& in, cv::Mat& out) { lineBlurPeer(line, in, out); }, kMotionBound);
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
