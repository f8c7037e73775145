// One preview of the colour panel ("Color" with contrast, saturation, temperature and vibrance)
// on a 24-megapixel photo, and ImageMagick's like adjustment (modulate, brightness-contrast)
// called in the process on the same pixels, each with the same number of threads. The two do
// not do the same work, so both print reference times. Our preview is checked against the same
// preview on one band thread (exact).
#include "BenchSupport.h"

#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/FilterColorWorker.h"

#include <QApplication>

#include <magick/MagickCore.h>

#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QVariantMap previewAction(const QSize& size)
{
    QVariantMap p{{"mode", "Color"},       {"baseImageSize", size}, {"colorFilter", QString()},
                  {"negative", false},     {"autoColor", 0},        {"autoLevel", 0},
                  {"autoContrast", 0},     {"hdr", false},          {"magiccolor", false},
                  {"skintones", true},     {"contrast", 20},        {"saturation", 25},
                  {"temperature", 5500},   {"vibrance", 30}};
    for (const char* key : {"screen", "multiply", "overlay", "clarity", "shadow", "highlight", "tint", "exposure",
                            "gamma", "brightness", "bw/blackAmount", "bw/whiteAmount", "hue", "red", "green", "blue",
                            "dodge", "burn", "vivid"})
        p.insert(QLatin1String(key), 0);
    for (const char* key : {"hdr/ldrtonemap", "hdr/drago", "magiccolor/amountDrk", "magiccolor/amountBrt"})
        p.insert(QLatin1String(key), 50);
    return {{"filterList", QVariantList{QVariantMap{{"id", "Color"}, {"parameters", p}}}}};
}

// The panel's adjustment and ImageMagick's are alike, not the same (no vibrance, skin tones or
// temperature there), so both are plain times: no ratio compares them.
void BM_ColorPanel(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    const QImage source = BenchSupport::photoPicture(kWidth, kHeight, 7);
    Filter3DlutManagerWorker worker;
    worker.registerWorker(QStringLiteral("Color"), new FilterColorWorker, 2);
    worker.setController(&BenchSupport::controller(threads));
    const QVariantMap parameters = previewAction(source.size());
    QImage ours;
    BenchSupport::timeReference(state, "color_panel_24mp", [&] {
        ours = worker.process(source, parameters, 0, 100);
        benchmark::DoNotOptimize(ours.constBits());
    });
    state.counters["threads"] = threads;
    state.counters["changed"] = ours.pixel(kWidth / 2, kHeight / 2) != source.pixel(kWidth / 2, kHeight / 2);
    // The second road: the same preview on one band thread gives the same pixels, and it changed the photo.
    worker.setController(&BenchSupport::controller(1));
    const QImage single = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    BenchSupport::checkImages("color_panel_24mp_one_thread", ours, single, 0);
    BenchSupport::checkOutput("color_panel_24mp_changed",
                              BenchSupport::imageDifference(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                                            source) > 0 ? 0 : 255,
                              0);

    // ImageMagick in the process, as its library users call it: the picture is handed over once,
    // the two operations run in place on it (no pipes, no raw bytes written or read).
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* image = ConstituteImage(size_t(kWidth), size_t(kHeight), "BGRA", CharPixel, source.constBits(), exception);
    if (!image) {
        DestroyExceptionInfo(exception);
        state.SkipWithError("ImageMagick could not take the picture");
        return;
    }
    BenchSupport::reference("im_modulate_brightness_contrast_24mp", BenchSupport::medianMs([&] {
                                ModulateImage(image, "100,125,100");
                                BrightnessContrastImage(image, 0.0, 20.0);
                            }));
    DestroyImage(image);
    DestroyExceptionInfo(exception);
}

} // namespace

BENCHMARK(BM_ColorPanel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchSupport::preferOffscreen();
    MagickCoreGenesis(argv[0], MagickFalse);
    SetMagickResourceLimit(ThreadResource, MagickSizeType(BenchSupport::threads()));
    const int code = BenchSupport::runMain<QApplication>(argc, argv, [] {
        std::printf("picture %dx%d, %d threads for both (ImageMagick threads %llu)\n", kWidth, kHeight,
                    BenchSupport::threads(), static_cast<unsigned long long>(GetMagickResourceLimit(ThreadResource)));
    });
    MagickCoreTerminus();
    return code;
}
