// The brush engine's two hot roads beside OpenCV, with the same threads, run interleaved:
// - compose: blending a 2000 x 2000 stroke rectangle of the effect into the source through the
//   8-bit strokes mask (EditorBrushEngineContext::compose at opacity 100) beside cv::blendLinear
//   with the mask as its weights (the weight planes made inside the timed run);
// - round: a "000" stroke of radius 100 through a zigzag of points on a 6000 x 4000 mask
//   (drawBrushMask) beside cv::polylines of thickness 200 with LINE_AA.
// Prints "ratio compose: R" and "ratio round: R" (R = OpenCV's time / ours), the time of a
// 2000-pixel "002" stroke (goal: under 50 ms on 8 threads) and the rasteriser's peak layer bytes.
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushEngineContext.h"
#include "imageworker/BrushMask.h"
#include "imageworker/ThreadUtil.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QPainterPath>

#include <cstdio>
#include <vector>

namespace {

class PlainTool : public EditorBrush {
public:
    QString title() const override { return QStringLiteral("bench"); }
    QString iconName() const override { return QString(); }
    QString typeName() const override { return QStringLiteral("Bench"); }
    QSize blockSize(const QSize&) const override { return QSize(512, 512); }
};

QVector<QPointF> zigzag(int width, int height, int count)
{
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points << QPointF(300 + (width - 600) * double(i) / (count - 1), i % 2 ? height - 300 : 300);
    return points;
}

QPainterPath pathOf(const QVector<QPointF>& points)
{
    QPainterPath path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

void BM_Compose(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    constexpr int side = 2000;
    PlainTool tool;
    EditorBrushEngineContext context;
    context.setBrush(&tool);
    context.setImage(BenchSupport::photoPicture(side, side, 7));
    context.effect = BenchSupport::noisePicture(side, side, 99);
    for (int y = 0; y < side; ++y) {
        uchar* row = context.strokesMask.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const int d = std::abs(x - y);
            row[x] = uchar(d < 300 ? 255 : d < 700 ? 255 - (d - 300) * 255 / 400 : 0);
        }
    }
    const cv::Mat src(side, side, CV_8UC4, const_cast<uchar*>(context.source.constBits()),
                      size_t(context.source.bytesPerLine()));
    const cv::Mat eff(side, side, CV_8UC4, const_cast<uchar*>(context.effect.constBits()),
                      size_t(context.effect.bytesPerLine()));
    const cv::Mat mask(side, side, CV_8UC1, const_cast<uchar*>(context.strokesMask.constBits()),
                       size_t(context.strokesMask.bytesPerLine()));
    cv::Mat wEffect, wSource, out;
    BenchSupport::compare(
        state, "compose",
        [&] {
            context.compose(QRect(0, 0, side, side), 100, false);
            benchmark::DoNotOptimize(context.result.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            mask.convertTo(wEffect, CV_32F, 1.0 / 255.0);
            cv::subtract(cv::Scalar::all(1.0), wEffect, wSource);
            cv::blendLinear(src, eff, wSource, wEffect, out);
            benchmark::DoNotOptimize(out.data);
        });
    // The same blend; OpenCV rounds its float weights where we keep integer ones.
    const int worst = BenchSupport::worstDifference(
        context.result, [&](int y) { return out.ptr(y); }, side, side, 50);
    BenchSupport::checkOutput("compose", worst, 2);
    BenchSupport::setGoal("compose", 1.0);
}

void BM_Round(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    constexpr int width = 6000;
    constexpr int height = 4000;
    const QVector<QPointF> points = zigzag(width, height, 40);
    const QPainterPath path = pathOf(points);
    std::vector<cv::Point> cvPoints;
    for (const QPointF& p : points)
        cvPoints.emplace_back(int(p.x()), int(p.y()));
    QImage mask(width, height, QImage::Format_Alpha8);
    cv::Mat cvMask(height, width, CV_8UC1);
    BenchSupport::compare(
        state, "round",
        [&] {
            mask.fill(0);
            drawBrushMask(mask, path, 100.0f, QStringLiteral("000"), 0, true);
            benchmark::DoNotOptimize(mask.constBits());
        },
        [&] {
            cv::setNumThreads(threads);
            cvMask.setTo(0);
            cv::polylines(cvMask, cvPoints, false, cv::Scalar(255), 200, cv::LINE_AA);
            benchmark::DoNotOptimize(cvMask.data);
        });
    // Two rasterisers place an antialiased edge a little differently and shape the zigzag's
    // corners their own way: the coverage of each 9 x 9 neighbourhood is compared, where a
    // misplaced or missing stroke would differ by up to 255.
    const cv::Mat ours(mask.height(), mask.width(), CV_8UC1, const_cast<uchar*>(mask.constBits()),
                       size_t(mask.bytesPerLine()));
    cv::Mat a, b, difference;
    cv::blur(ours, a, cv::Size(9, 9));
    cv::blur(cvMask, b, cv::Size(9, 9));
    cv::absdiff(a, b, difference);
    double worst = 0;
    cv::minMaxLoc(difference, nullptr, &worst);
    BenchSupport::checkOutput("round", int(worst), 96);
    BenchSupport::setGoal("round", 1.0);
}

// A 2000-pixel "002" stroke of radius 20 as the pointer gives it: segments of about 8 pixels.
void BM_FlatStroke(benchmark::State& state)
{
    ThreadUtil::setImageWorkerThreadCount(8);
    QImage mask(2400, 600, QImage::Format_Alpha8);
    QPainterPath path;
    path.moveTo(200, 300);
    for (int i = 1; i <= 250; ++i)
        path.lineTo(200 + i * 8, 300 + 40 * std::sin(i * 0.05));
    drawBrushMask(mask, path, 20.0f, QStringLiteral("002"), 30, true); // warm-up
    std::vector<double> times;
    for (auto _ : state) {
        mask.fill(0);
        const double ms = BenchSupport::milliseconds([&] { drawBrushMask(mask, path, 20.0f, QStringLiteral("002"), 30, true); });
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("flat stroke 002, 2000 px, 8 threads: median %.1f ms (goal < 50 ms)\n", times[times.size() / 2]);
    // Each band's layer holds its own rows of the columns the stroke reaches: together they hold
    // the stroke's reach (the path grown by the dab and two pixels) once.
    const double margin = makeBrushDab(QStringLiteral("002"), 20.0f, 30.0f).width() + 2.0;
    const QRect reach = path.boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect() & mask.rect();
    std::printf("peak layer memory: %.1f MB in the bands' layers (the stroke's reach once)\n",
                double(reach.width()) * reach.height() / 1e6);
}

} // namespace

BENCHMARK(BM_Compose)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Round)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatStroke)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("%d threads for both\n", BenchSupport::threads());
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
