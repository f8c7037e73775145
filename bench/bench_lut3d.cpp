// A 33-point ".cube" table on a 24-megapixel photo: the kernel "Lut3D" beside FFmpeg's lut3d
// filter (libavfilter, tetrahedral interpolation, slice threads), both given the same number of
// threads, the same table file and the same BGRA pixels, each writing into its own output.
// Prints the times, the largest difference between the two results and "ratio lut3d_24mp: R",
// R = FFmpeg's time / ours.
#include "BenchSupport.h"

#include "editor/filter/Lut3D.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(DMX_BENCH_HAVE_AVFILTER)
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}
#endif

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
int g_difference = -1;

// A smooth, non-trivial grade: a gamma per channel and a little crosstalk.
QString writeCube(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    const int n = 33;
    QByteArray text = "LUT_3D_SIZE 33\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const double R = r / 32.0, G = g / 32.0, B = b / 32.0;
                const double out[3] = {std::pow(0.9 * R + 0.1 * G, 0.8), std::pow(G, 1.1),
                                       std::min(1.0, 0.85 * B + 0.1 * R + 0.05)};
                text += QByteArray::number(out[0], 'f', 6) + ' ' + QByteArray::number(out[1], 'f', 6) + ' ' +
                        QByteArray::number(out[2], 'f', 6) + '\n';
            }
    file.write(text);
    return path;
}

#if defined(DMX_BENCH_HAVE_AVFILTER)
// buffer -> lut3d -> buffersink, configured once; a run pushes the frame and pulls the result.
struct AvLut3d {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* in = nullptr;
    AVFrame* out = nullptr;

    bool open(const QString& cube, const QImage& image, int threads)
    {
        graph = avfilter_graph_alloc();
        graph->nb_threads = threads;
        const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/25:pixel_aspect=1/1")
                                        .arg(image.width())
                                        .arg(image.height())
                                        .arg(int(AV_PIX_FMT_BGRA))
                                        .toLatin1();
        if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
                                         graph) < 0 ||
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph) <
                    0)
            return false;
        const enum AVPixelFormat formats[] = {AV_PIX_FMT_BGRA, AV_PIX_FMT_NONE};
        av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        QByteArray description = "lut3d=file='" + cube.toLocal8Bit() + "':interp=tetrahedral";
        const int parsed = avfilter_graph_parse_ptr(graph, description.constData(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (parsed < 0 || avfilter_graph_config(graph, nullptr) < 0)
            return false;
        in = av_frame_alloc();
        in->format = AV_PIX_FMT_BGRA;
        in->width = image.width();
        in->height = image.height();
        if (av_frame_get_buffer(in, 32) < 0)
            return false;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(in->data[0] + qsizetype(y) * in->linesize[0], image.constScanLine(y), size_t(image.width()) * 4);
        out = av_frame_alloc();
        return true;
    }

    // The input is kept (so it is not writable): the filter writes a frame of its own.
    bool run()
    {
        av_frame_unref(out);
        return av_buffersrc_add_frame_flags(source, in, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0 &&
               av_buffersink_get_frame(sink, out) >= 0;
    }

    ~AvLut3d()
    {
        av_frame_free(&in);
        av_frame_free(&out);
        avfilter_graph_free(&graph);
    }
};
#endif

void BM_Lut3dVsFfmpeg(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString cube = writeCube(dir.filePath("grade.cube"));
    Lut3D lut;
    if (cube.isEmpty() || !lut.load(cube)) {
        state.SkipWithError("the table could not be written or read");
        return;
    }
    const QImage src = BenchSupport::photoPicture(kWidth, kHeight, 7);
    const int threads = BenchSupport::threads();
    BenchSupport::RowWorker worker;
    worker.kernel = QStringLiteral("Lut3D");
    worker.setController(&BenchSupport::controller(threads));
    const QVariantMap parameters{{"lut", QVariant::fromValue(static_cast<void*>(&lut))}};
    QImage ours;
    const auto runOurs = [&]() {
        ours = worker.process(src, parameters, 0, 100);
        benchmark::DoNotOptimize(ours.constBits());
    };
#if defined(DMX_BENCH_HAVE_AVFILTER)
    AvLut3d peer;
    if (!peer.open(cube, src, threads)) {
        state.SkipWithError("libavfilter's lut3d could not be set up");
        return;
    }
    const auto runPeer = [&]() {
        peer.run();
        benchmark::DoNotOptimize(peer.out->data[0]);
    };
    BenchSupport::compare(state, "lut3d_24mp", runOurs, runPeer);
    const int largest = BenchSupport::fullDifference(
            ours, [&](int y) { return peer.out->data[0] + qsizetype(y) * peer.out->linesize[0]; }, kWidth, kHeight);
    state.counters["max_diff"] = largest;
    g_difference = largest;
    // Both interpolate tetrahedrally; FFmpeg in float, ours in fixed point.
    BenchSupport::checkOutput("lut3d_24mp", largest, 2);
#else
    for (auto _ : state)
        state.SetIterationTime(BenchSupport::milliseconds(runOurs) / 1000.0);
#endif
}

} // namespace

BENCHMARK(BM_Lut3dVsFfmpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The band threads run event loops, which need an application object.
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("picture %dx%d BGRA, 33-point table, %d threads for both\n", kWidth, kHeight,
                BenchSupport::threads());
    benchmark::RunSpecifiedBenchmarks();
#if defined(DMX_BENCH_HAVE_AVFILTER)
    std::printf("largest difference from FFmpeg (every 7th row): %d levels\n", g_difference);
#else
    std::printf("libavfilter not found: no peer\n");
#endif
    BenchSupport::printRatios();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
