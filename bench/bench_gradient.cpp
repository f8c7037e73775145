// The gradient fill ("GradientFill" in row bands on the band threads, a colour renderer and an
// opacity renderer prepared as the gradient fill filter prepares them) filling a 24-megapixel
// picture, linear and radial, beside ImageMagick drawing the same size of gradient in the process
// (its "gradient:" and "radial-gradient:" coders read through MagickCore, no program started)
// with the same thread count (its thread resource). Runs are interleaved; prints
// "ratio linear_24mp: R" and "ratio radial_24mp: R", R = ImageMagick's time divided by ours
// (above 1: we are faster). After the runs ImageMagick draws its gradient once more, exported as
// grey bytes, and our fill is compared with it; both draw straight ramps (our smoothness 0) of
// the same extent.
#include "BenchSupport.h"

#include <magick/MagickCore.h>

#include "common/pickers/CoColorHsvPages.h"
#include "common/pickers/CoGradientPolyEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>

#include <memory>
#include <string>
#include <vector>

using namespace CoGradientPolyEngine;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// convert's ramps are straight lines between their stops: ours unsmoothed draws the same.
constexpr double kSmoothness = 0.0;
// Both ramps are computed in floats and rounded to bytes each their own way.
constexpr int kGradientBound = 1;

std::unique_ptr<FilterGradient> renderer(bool radial, const QGradientStops& stops)
{
    QLinearGradient ramp;
    ramp.setStops(stops);
    std::unique_ptr<FilterGradient> g;
    if (radial)
        g = std::make_unique<FilterRadialGradient>(ramp);
    else
        g = std::make_unique<FilterLinearGradient>(ramp);
    g->setRect(QPointF(0, 0), QPointF(kWidth - 1, kHeight - 1));
    // convert's plain gradient runs from top to bottom.
    g->setAngle(radial ? 0 : 90);
    // convert's radial ramp ends at half the larger side (3000 pixels); ours at scale 100 at 4000.
    g->setScale(radial ? 75 : 100);
    g->smoothness = kSmoothness;
    g->reverse = false;
    g->setCenter(QPointF(0.5, 0.5));
    g->prepare();
    return g;
}

// ImageMagick's gradient coder in the process, as its library users call it: the image read
// from "gradient:" (or "radial-gradient:") at the picture's size, then let go.
Image* magickGradient(bool radial, ExceptionInfo* exception)
{
    ImageInfo* info = AcquireImageInfo();
    CopyMagickString(info->filename, radial ? "radial-gradient:white-black" : "gradient:white-black", MaxTextExtent);
    CloneString(&info->size, QByteArray::number(kWidth).append('x').append(QByteArray::number(kHeight)).constData());
    Image* image = ReadImage(info, exception);
    DestroyImageInfo(info);
    return image;
}

// ImageMagick's gradient as 8-bit grey rows, beside our fill's red, green and blue.
void checkAgainstMagick(const std::string& name, const QImage& ours, bool radial)
{
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = magickGradient(radial, exception);
    std::vector<uchar> grey(size_t(kWidth) * kHeight);
    const bool exported = image && ExportImagePixels(image, 0, 0, size_t(kWidth), size_t(kHeight), "I", CharPixel,
                                                     grey.data(), exception) == MagickTrue;
    if (image)
        DestroyImage(image);
    DestroyExceptionInfo(exception);
    if (!exported || ours.size() != QSize(kWidth, kHeight)) {
        BenchSupport::checkOutput(name, 1 << 30, kGradientBound);
        return;
    }
    std::vector<uchar> peerRow(size_t(kWidth) * 4);
    const int worst = BenchSupport::worstDifference(
        ours.convertToFormat(QImage::Format_RGB32),
        [&](int y) {
            const uchar* g = grey.data() + qsizetype(y) * kWidth;
            for (int x = 0; x < kWidth; ++x) {
                peerRow[size_t(4 * x)] = peerRow[size_t(4 * x + 1)] = peerRow[size_t(4 * x + 2)] = g[x];
                peerRow[size_t(4 * x + 3)] = 255;
            }
            return peerRow.data();
        },
        kWidth, kHeight, 16);
    BenchSupport::checkOutput(name, worst, kGradientBound);
}

void runFill(benchmark::State& state, bool radial)
{
    const int threads = BenchSupport::threads();
    static const QImage source = BenchSupport::photoPicture(kWidth, kHeight, 4242);
    const auto colors = renderer(radial, {{0.0, QColor(255, 255, 255)}, {1.0, QColor(0, 0, 0)}});
    const auto opacities =
        renderer(radial, {{0.0, QColor(255, 255, 255, 255)}, {1.0, QColor(255, 255, 255, 255)}});
    FilterWorkerController controller(threads);
    BenchSupport::RowWorker worker;
    worker.kernel = QStringLiteral("GradientFill");
    worker.setController(&controller);
    const QVariantMap parameters{
        {QStringLiteral("colorEngine"), QVariant::fromValue(static_cast<void*>(colors.get()))},
        {QStringLiteral("opacityEngine"), QVariant::fromValue(static_cast<void*>(opacities.get()))},
        {QStringLiteral("blend"), QStringLiteral("normal")},
        {QStringLiteral("alpha"), 100}};
    bool peerFailed = false;
    QImage ours;
    ExceptionInfo* exception = AcquireExceptionInfo();
    BenchSupport::compare(
        state, radial ? "radial_24mp" : "linear_24mp",
        [&] {
            ours = worker.process(source, parameters, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            Image* image = magickGradient(radial, exception);
            if (image)
                DestroyImage(image);
            else
                peerFailed = true;
        });
    DestroyExceptionInfo(exception);
    if (peerFailed)
        state.SkipWithError("ImageMagick could not draw the gradient");
    // The fill really is the gradient: white at the start, black at the end.
    const QRgb first = ours.pixel(radial ? kWidth / 2 : 0, radial ? kHeight / 2 : 0);
    const QRgb last = ours.pixel(radial ? 0 : kWidth - 1, radial ? 0 : kHeight - 1);
    state.counters["start_grey"] = qGray(first);
    state.counters["end_grey"] = qGray(last);
    checkAgainstMagick(radial ? "radial_24mp" : "linear_24mp", ours, radial);
}

void BM_LinearFillVsConvert(benchmark::State& state)
{
    runFill(state, false);
}

void BM_RadialFillVsConvert(benchmark::State& state)
{
    runFill(state, true);
}

// The colour popup's wheel page redraws its 600 x 600 hue/saturation wheel when the value bar
// moves; the goal is under 10 ms a rebuild. Prints the median of the repeats.
void BM_WheelRebuild600(benchmark::State& state)
{
    CoColorButtonPrivate::HueSatWidget wheel;
    wheel.resize(600, 600);
    wheel.setValue(200);
    wheel.rebuildWheel(); // warm-up
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < BenchSupport::repeats(); ++i) {
            QElapsedTimer timer;
            timer.start();
            wheel.rebuildWheel();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double ms = BenchSupport::median(times);
        state.SetIterationTime(ms / 1000.0);
        state.counters["median_ms"] = ms;
        BenchSupport::reference("wheel_600", ms, 10);
    }
    benchmark::DoNotOptimize(wheel.wheelImage().constBits());
}

} // namespace

BENCHMARK(BM_LinearFillVsConvert)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialFillVsConvert)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelRebuild600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The band threads run event loops, and the wheel is a widget: an application object
    // without a display.
    BenchSupport::preferOffscreen();
    MagickCoreGenesis(argv[0], MagickFalse);
    SetMagickResourceLimit(ThreadResource, MagickSizeType(BenchSupport::threads()));
    const int code = BenchSupport::runMain<QApplication>(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads for both (ImageMagick threads %llu)\n", kWidth, kHeight,
                    BenchSupport::threads(), static_cast<unsigned long long>(GetMagickResourceLimit(ThreadResource)));
        BenchSupport::setGoal("linear_24mp", 1.0);
        BenchSupport::setGoal("radial_24mp", 1.0);
    });
    MagickCoreTerminus();
    return code;
}
