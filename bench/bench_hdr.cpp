// The "hdr" stage (contrast stretch and one local-contrast scale) on a 24-megapixel photo beside
// ImageMagick's LocalContrastImage with the stage's radius and strength, the same thread count on
// both sides, runs interleaved. Each of our runs works on a fresh copy of the photo, as
// ImageMagick's returns a new image; the two results are compared after the runs. Prints
// "ratio hdr_stage_24mp: R", R = ImageMagick's time divided by ours.
//
// Then the whole worker at the page's defaults: a first run (cache reset) against a re-run that
// changes only the brightness, which must reuse the cached stages and give the first run's
// pixels. Prints "ratio brightness_rerun: R", R = first run / re-run; the goal is above 10.
#include "editor/hdr/FilterHDRWorker.h"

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
// The stage follows ImageMagick's local contrast in integers of its own; rounding differs.
constexpr int kStageBound = 2;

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
    ExceptionInfo* exception = AcquireExceptionInfo();
    BenchSupport::compare(
        state, "hdr_stage_24mp",
        [&] {
            result = worker.processHdrStage(photo(), parameters, 0, 100);
            benchmark::DoNotOptimize(result.constBits());
        },
        [&] {
            Image* out = LocalContrastImage(magickPhoto(), stageRadius(), stageStrength(), exception);
            if (!out) {
                std::fprintf(stderr, "LocalContrastImage failed\n");
                std::exit(1);
            }
            benchmark::DoNotOptimize(out);
            DestroyImage(out);
        });
    // ImageMagick's result as BGRA rows beside ours.
    Image* peer = LocalContrastImage(magickPhoto(), stageRadius(), stageStrength(), exception);
    std::vector<uchar> peerPixels(size_t(kWidth) * kHeight * 4);
    const bool exported = peer && ExportImagePixels(peer, 0, 0, size_t(kWidth), size_t(kHeight), "BGRA", CharPixel,
                                                    peerPixels.data(), exception) == MagickTrue;
    if (peer)
        DestroyImage(peer);
    DestroyExceptionInfo(exception);
    const QImage ours = result.convertToFormat(QImage::Format_ARGB32);
    const int worst = exported && ours.size() == QSize(kWidth, kHeight)
                          ? BenchSupport::worstDifference(
                                ours, [&](int y) { return peerPixels.data() + qsizetype(y) * kWidth * 4; }, kWidth,
                                kHeight, 16)
                          : 1 << 30;
    BenchSupport::checkOutput("hdr_stage_24mp", worst, kStageBound);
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
    BenchSupport::setGoal("hdr_stage_24mp", 1.0);
    BenchSupport::setGoal("brightness_rerun", 10.0);
    magickPhoto();
    BenchSupport::finish();
    benchmark::Shutdown();
    MagickCoreTerminus();
    return BenchSupport::exitCode();
}
