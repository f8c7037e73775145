// The "hdr" stage (contrast stretch and one local-contrast scale) on a 24-megapixel photo, each
// run on a fresh copy of the photo: "reference hdr_stage_24mp: T ms". ImageMagick's
// LocalContrastImage with the stage's radius and strength is other work (its result differs by
// tens of levels), so it is no ratio: timed once on the same thread count and printed as
// "reference hdr_stage_24mp_imagemagick_once: T ms", with the difference.
//
// Then the whole worker at the page's defaults: a first run (cache reset) against a re-run that
// changes only the brightness, which must reuse the cached stages and give the first run's
// pixels. Prints "ratio brightness_rerun: R", R = first run / re-run; the goal is above 10.
#include "editor/workers/FilterHDRWorker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <magick/MagickCore.h>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// The page's defaults.
constexpr int kAmount = 50;
constexpr int kRadius = 100;
constexpr int kVibrance = 50;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 58);
    return image;
}

// The stage's strength for an amount, as the worker sets it.
double stageStrength()
{
    return double(kAmount) * 60.0 / 100.0;
}

double stageRadius()
{
    return double(FilterHDRWorker::stageRadius(kRadius, photo().size()));
}

// The photo once as an ImageMagick image; its runs read it and make a new one.
Image* magickPhoto()
{
    static Image* image = [] {
        ExceptionInfo* exception = AcquireExceptionInfo();
        const QImage& src = photo();
        Image* im = ConstituteImage(size_t(src.width()), size_t(src.height()), "BGRA", CharPixel, src.constBits(),
                                    exception);
        if (!im) {
            std::fprintf(stderr, "ImageMagick could not take the photo\n");
            std::exit(1);
        }
        DestroyExceptionInfo(exception);
        return im;
    }();
    return image;
}

void BM_HdrStageVsImageMagick(benchmark::State& state)
{
    FilterHDRWorker worker;
    worker.setController(&BenchSupport::controller());
    const QVariantMap parameters{{"amount", kAmount}, {"radius", kRadius}};
    QImage result;
    double oursMs = 0;
    for (auto _ : state) {
        oursMs = BenchSupport::medianMs([&] {
            result = worker.processHdrStage(photo(), parameters, 0, 100);
            benchmark::DoNotOptimize(result.constBits());
        });
        state.SetIterationTime(oursMs / 1000.0);
    }
    BenchSupport::reference("hdr_stage_24mp", oursMs);
    // ImageMagick's local contrast is other work (its result differs by tens of levels) and takes
    // minutes a run, an eighth of make bench's time: it is timed once, for the record, only when
    // DMX_BENCH_SLOW_PEERS is set.
    if (qEnvironmentVariableIntValue("DMX_BENCH_SLOW_PEERS") == 0) {
        std::printf("hdr_stage_24mp: ImageMagick's local contrast not timed (DMX_BENCH_SLOW_PEERS=1 times it)\n");
        return;
    }
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* peer = nullptr;
    const double peerMs = BenchSupport::milliseconds(
        [&] { peer = LocalContrastImage(magickPhoto(), stageRadius(), stageStrength(), exception); });
    std::vector<uchar> peerPixels(size_t(kWidth) * kHeight * 4);
    const bool exported = peer && ExportImagePixels(peer, 0, 0, size_t(kWidth), size_t(kHeight), "BGRA", CharPixel,
                                                    peerPixels.data(), exception) == MagickTrue;
    if (peer)
        DestroyImage(peer);
    DestroyExceptionInfo(exception);
    const QImage ours = result.convertToFormat(QImage::Format_ARGB32);
    if (exported && ours.size() == QSize(kWidth, kHeight))
        std::printf("hdr_stage_24mp: ImageMagick's local contrast differs by up to %d levels\n",
                    BenchSupport::worstDifference(
                        ours, [&](int y) { return peerPixels.data() + qsizetype(y) * kWidth * 4; }, kWidth, kHeight,
                        16));
    BenchSupport::reference("hdr_stage_24mp_imagemagick_once", peerMs);
}

void BM_BrightnessRerun(benchmark::State& state)
{
    FilterHDRWorker worker;
    worker.setController(&BenchSupport::controller());
    QVariantMap parameters{{"type", 1}, {"amount", kAmount}, {"radius", kRadius}, {"vibrance", kVibrance},
                           {"skintones", true}, {"brightness", 20}};
    int flip = 0;
    QImage result;
    // "ours" is the re-run, "peer" the first run, so the ratio is first run / re-run.
    BenchSupport::compare(
        state, "brightness_rerun",
        [&] {
            // Only the brightness differs from the run before, so every cached stage stays valid.
            parameters.insert(QStringLiteral("brightness"), (++flip % 2) ? -20 : 20);
            result = worker.process(photo(), parameters, 0, 100);
            benchmark::DoNotOptimize(result.constBits());
        },
        [&] {
            worker.resetCache(QVariant());
            result = worker.process(photo(), parameters, 0, 100);
            benchmark::DoNotOptimize(result.constBits());
        });
    // A re-run from the cache gives what a whole run gives.
    parameters.insert(QStringLiteral("brightness"), 20);
    worker.process(photo(), parameters, 0, 100);
    parameters.insert(QStringLiteral("brightness"), -20);
    const QImage rerun = worker.process(photo(), parameters, 0, 100);
    worker.resetCache(QVariant());
    const QImage whole = worker.process(photo(), parameters, 0, 100);
    const int worst = rerun.size() == whole.size() && !whole.isNull()
                          ? BenchSupport::worstDifference(
                                rerun, [&](int y) { return whole.constScanLine(y); }, whole.width(), whole.height(), 16)
                          : 1 << 30;
    BenchSupport::checkOutput("brightness_rerun", worst, 0);
}

} // namespace

BENCHMARK(BM_HdrStageVsImageMagick)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessRerun)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The band threads run event loops, which need an application object.
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    MagickCoreGenesis(argv[0], MagickFalse);
    const int threads = BenchSupport::threads();
    SetMagickResourceLimit(ThreadResource, MagickSizeType(threads));
    std::printf("photo %dx%d, hdr amount %d radius %d (%.1f px, strength %.0f), %d threads on both sides "
                "(ImageMagick threads %llu)\n",
                kWidth, kHeight, kAmount, kRadius, stageRadius(), stageStrength(), threads,
                static_cast<unsigned long long>(GetMagickResourceLimit(ThreadResource)));
    BenchSupport::setGoal("brightness_rerun", 10.0);
    magickPhoto();
    BenchSupport::finish();
    benchmark::Shutdown();
    MagickCoreTerminus();
    return BenchSupport::exitCode();
}
