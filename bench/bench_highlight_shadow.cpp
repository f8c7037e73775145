// Highlights and shadows on a 24-megapixel photo: FilterHighlightShadowWorker's full run (tone
// mask, blur, tone step) beside GEGL's gegl:shadows-highlights, with the same number of threads,
// the same pixels (RGBA bytes for GEGL) and the blur radius our worker picks for the size; then
// our amount-only re-run, which takes the blurred mask from the worker's cache. The two methods
// differ, so all three print reference times, with the re-run's share of the full run. Checked by
// second roads: the re-run against a fresh full run of its amounts, and one band thread (exact).
#include "BenchSupport.h"

#include "editor/workers/FilterHighlightShadowWorker.h"

#include <QCoreApplication>

#include <cstdio>

#if defined(DMX_BENCH_HAVE_GEGL)
// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gegl.h>
#pragma pop_macro("signals")
#endif

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
double g_rerunShare = 0;
double g_rerunMs = 0;

const QVariantMap& amounts(bool second)
{
    static const QVariantMap first{{"shadowAlpha", 50}, {"highlightAlpha", 50}};
    static const QVariantMap other{{"shadowAlpha", 60}, {"highlightAlpha", 40}};
    return second ? other : first;
}

#if defined(DMX_BENCH_HAVE_GEGL)
// A fresh graph per run, so GEGL's node caches never hand back an earlier result.
struct GeglShadowsHighlights {
    GeglBuffer* input = nullptr;
    GeglBuffer* output = nullptr;
    GeglRectangle rect{0, 0, 0, 0};
    double radius = 0;

    void open(const QImage& image, int threads, double blurRadius)
    {
        g_object_set(gegl_config(), "threads", threads, nullptr);
        radius = blurRadius;
        rect = {0, 0, image.width(), image.height()};
        const Babl* format = babl_format("R'G'B'A u8");
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        input = gegl_buffer_new(&rect, format);
        gegl_buffer_set(input, &rect, 0, format, rgba.constBits(), rgba.bytesPerLine());
        output = gegl_buffer_new(&rect, format);
    }

    void run()
    {
        GeglNode* graph = gegl_node_new();
        GeglNode* source = gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", input, nullptr);
        GeglNode* filter = gegl_node_new_child(graph, "operation", "gegl:shadows-highlights", "shadows", 50.0,
                                               "highlights", -50.0, "radius", radius, nullptr);
        GeglNode* sink = gegl_node_new_child(graph, "operation", "gegl:write-buffer", "buffer", output, nullptr);
        gegl_node_link_many(source, filter, sink, nullptr);
        gegl_node_process(sink);
        g_object_unref(graph);
    }

    ~GeglShadowsHighlights()
    {
        if (input)
            g_object_unref(input);
        if (output)
            g_object_unref(output);
    }
};
#endif

void BM_HighlightShadowVsGegl(benchmark::State& state)
{
    const QImage src = BenchSupport::photoPicture(kWidth, kHeight, 11);
    const int threads = BenchSupport::threads();
    FilterHighlightShadowWorker worker;
    worker.setController(&BenchSupport::controller(threads));
    QImage ours;
    const auto full = [&]() {
        worker.resetCache(QVariant());
        ours = worker.process(src, amounts(false), 0, 100);
        benchmark::DoNotOptimize(ours.constBits());
    };
    bool second = false;
    const auto rerun = [&]() {
        second = !second;
        ours = worker.process(src, amounts(second), 0, 100);
        benchmark::DoNotOptimize(ours.constBits());
    };
    // GEGL's operation has its own tone curves and blur: not the same picture, so both print
    // reference times, no ratio.
    const double fullMs = BenchSupport::timeReference(state, "highlight_shadow_24mp", full);
#if defined(DMX_BENCH_HAVE_GEGL)
    if (gegl_has_operation("gegl:shadows-highlights")) {
        GeglShadowsHighlights peer;
        peer.open(src, threads, FilterHighlightShadowWorker::radiusFor(src.size(), 50));
        BenchSupport::reference("gegl_shadows_highlights_24mp",
                                BenchSupport::medianMs([&]() { peer.run(); }, BenchSupport::kSlowRounds));
    } else {
        std::printf("GEGL has no gegl:shadows-highlights\n");
    }
#endif
    // The re-run after a full run, interleaved in the same way: mask and blur come from the cache.
    full();
    std::vector<double> reruns;
    for (int i = 0; i < BenchSupport::repeats(); ++i)
        reruns.push_back(BenchSupport::milliseconds(rerun));
    g_rerunMs = BenchSupport::median(reruns);
    g_rerunShare = fullMs > 0 ? g_rerunMs / fullMs : 0;
    BenchSupport::reference("highlight_shadow_rerun_24mp", g_rerunMs);
    state.counters["rerun_ms"] = g_rerunMs;
    // Second roads: the re-run from the cache gives what a full run of its amounts gives, and a
    // full run on one band thread what one on all of them gives.
    const QImage rerunPicture = ours;
    worker.resetCache(QVariant());
    const QImage fresh = worker.process(src, amounts(second), 0, 100);
    BenchSupport::checkImages("highlight_shadow_rerun_24mp", rerunPicture, fresh, 0);
    worker.setController(&BenchSupport::controller(1));
    worker.resetCache(QVariant());
    const QImage single = worker.process(src, amounts(second), 0, 100);
    worker.setController(nullptr);
    BenchSupport::checkImages("highlight_shadow_24mp_one_thread", fresh, single, 0);
    BenchSupport::checkOutput("highlight_shadow_24mp_changed",
                              BenchSupport::imageDifference(fresh.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                                            src) > 0 ? 0 : 255,
                              0);
}

} // namespace

BENCHMARK(BM_HighlightShadowVsGegl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The band threads run event loops, which need an application object.
    QCoreApplication app(argc, argv);
#if defined(DMX_BENCH_HAVE_GEGL)
    // The operation is licensed GPL3+; GEGL lists it only for an application that says so,
    // before its modules are loaded.
    g_object_set(gegl_config(), "application-license", "GPL3", nullptr);
    gegl_init(&argc, &argv);
#endif
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    benchmark::RunSpecifiedBenchmarks();
#if !defined(DMX_BENCH_HAVE_GEGL)
    std::printf("GEGL not found: no peer\n");
#endif
    BenchSupport::printRatios();
    std::printf("amount-only re-run: %.1f ms, %.2f of the full run\n", g_rerunMs, g_rerunShare);
    benchmark::Shutdown();
#if defined(DMX_BENCH_HAVE_GEGL)
    gegl_exit();
#endif
    return BenchSupport::exitCode();
}
