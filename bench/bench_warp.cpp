// The warp pass of the transform worker on a 24-megapixel picture with all twelve points moved,
// beside OpenCV's cv::remap (INTER_LINEAR) of the same displacement taken as a backward map,
// with the same number of threads. Both sides make the field each run: ours its edge tables,
// fold-free core, splats and normalising; the peer the field in memory through the same "calc"
// pass, its backward map of it and the remap. The field's construction alone is a reference
// ("reference warp_24mp_field"). Both sides write a fresh output each run and let the last one
// go. Prints "ratio warp_24mp: R".
// The warp panel's drag-end run (the whole "Transform" action with "fullSize" on its
// 1620 x 1080 copy, twelve points moved as much relative to the picture) beside the same remap
// at that size. Prints "ratio warp_preview: R" and the preview's time against its 100 ms goal, and
// the time of a preview after only the fill changed, which lays the kept warp on a new canvas.
// Both outputs are checked against OpenCV's.
#include "common/pickers/CoBrush.h"
#include "editor/distort/FilterTransformWorker.h"
#include "editor/kernels/WarpMeshEngine.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using BenchSupport::controller;
using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const char* const kKeys[12] = {"warptopleft", "warptopright", "warpbottomright", "warpbottomleft",
                               "warpleft1",   "warpleft2",    "warpright1",      "warpright2",
                               "warptop1",    "warptop2",     "warpbottom1",     "warpbottom2"};
const QPointF kOffsets[12] = {{60, 40},  {-50, 30},  {-70, -45}, {40, -60}, {90, 10},  {-60, 20},
                              {-80, 15}, {70, -25},  {20, 110},  {-15, -90}, {25, -80}, {-30, 95}};

// The displacement field the worker's "calc" pass makes for these offsets.
class FieldWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Warp");
        req.setSourceImage(image);
        runKernelRows(&req, parameters, true, from, to);
        return QImage();
    }
};

// Runs our side and OpenCV's on a width x height picture with the offsets scaled to it; with
// `preview` ours is the panel's whole drag-end action, else the warp pass alone.
void runWarp(benchmark::State& state, int width, int height, const char* name, bool preview)
{
    const QImage src = BenchSupport::photoPicture(width, height, 777);
    const double scale = double(width) / kWidth;
    QPointF offsets[12];
    for (int i = 0; i < 12; ++i)
        offsets[i] = kOffsets[i] * scale;
    const QRectF band(-width / 2, -height / 2, width, height);
    QVariantMap geometry{{"mode", 3},
                         {"canTransform", true},
                         {"rect", band},
                         {"topLeft", band.topLeft()},
                         {"topRight", band.topRight()},
                         {"bottomRight", band.bottomRight()},
                         {"bottomLeft", band.bottomLeft()},
                         {"center", -band.topLeft()}};
    for (int i = 0; i < 12; ++i)
        geometry.insert(kKeys[i], offsets[i]);
    const QVariantMap parameters{{"mode", "Transfrom"},
                                 {"angle", 0},
                                 {"orgRect", QRect(0, 0, width, height)},
                                 {"keepOriginal", false},
                                 {"fullSize", true},
                                 {"transformParameters", geometry}};

    FieldWorker field;
    field.setController(&controller());
    // The displacement field of these offsets in memory, made by the worker's "calc" pass.
    const auto buildField = [&](WarpMeshEngine& mesh) {
        mesh.setImageSize(src.size());
        mesh.setCorners(offsets[0], offsets[1], offsets[2], offsets[3]);
        mesh.setEdgeHandles(offsets + 4);
        mesh.prepare();
        field.process(src, {{"engine", QVariant::fromValue(static_cast<void*>(&mesh))}, {"func", "calc"}}, 0, 100);
    };
    // The field's construction alone: a reference, no peer builds it.
    {
        std::unique_ptr<WarpMeshEngine> kept;
        BenchSupport::reference(std::string(name) + "_field", BenchSupport::medianMs([&] {
            kept = std::make_unique<WarpMeshEngine>();
            buildField(*kept);
        }));
    }
    const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()),
                     size_t(src.bytesPerLine()));
    cv::Mat mapX, mapY, out;
    // The peer's backward map of the same field, taken to first order, built on OpenCV's threads.
    const auto buildMaps = [&](const WarpMeshEngine& mesh) {
        mapX.create(height, width, CV_32FC1);
        mapY.create(height, width, CV_32FC1);
        cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
            for (int y = rows.start; y < rows.end; ++y) {
                float* mx = mapX.ptr<float>(y);
                float* my = mapY.ptr<float>(y);
                const qsizetype row = qsizetype(y) * width;
                for (int x = 0; x < width; ++x) {
                    mx[x] = float(x - mesh.dx()[row + x]);
                    my[x] = float(y - mesh.dy()[row + x]);
                }
            }
        });
    };

    FilterTransformWorker worker;
    worker.setController(&controller());
    QImage ours;
    const auto c = BenchSupport::compare(
        state, name,
        [&] {
            if (preview) {
                // Every run warps afresh: the worker would otherwise lay the last run's warp again.
                worker.resetCache(QVariant());
                ours = worker.process(src, parameters, 0, 100);
            } else {
                QPoint offset(0, 0);
                ours = worker.warpImage(src, parameters, 0, 100, offset);
            }
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            // The same field made afresh (ours makes its own each run), then the peer's map and remap.
            cv::setNumThreads(threads());
            WarpMeshEngine mesh;
            buildField(mesh);
            buildMaps(mesh);
            cv::Mat fresh;
            cv::remap(in, fresh, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
            out = fresh;
            benchmark::DoNotOptimize(out.data);
        });
    // Speed work must keep our pixels: their hash is printed for comparison between builds.
    std::printf("%s output hash %016llx\n", name, BenchSupport::imageHash(ours));
    if (ours.width() < width || ours.height() < height) {
        state.SkipWithError("the warp gave no picture");
        BenchSupport::checkOutput(name, 255, 0);
        return;
    }
    // The forward splat beside a backward map of the same field taken to first order: they part
    // by up to the picture's noise of seven levels where the field bends most.
    const QImage argb = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    BenchSupport::checkOutput(name,
                              BenchSupport::worstDifference(
                                  argb, [&](int y) { return out.ptr<uchar>(y); }, width, height, 8),
                              8);
    if (preview) {
        BenchSupport::reference(std::string(name) + "_time", c.oursMs, 100);
        // The panel's next preview after only the fill changed lays the kept warp on a new canvas.
        QVariantMap refill = parameters;
        bool red = false;
        const double ms = BenchSupport::medianMs([&] {
            red = !red;
            refill.insert("backgroundBrush", CoBrush(red ? QColor(Qt::red) : QColor(Qt::blue), QString(), 255).toString());
            const QImage again = worker.process(src, refill, 0, 100);
            benchmark::DoNotOptimize(again.constBits());
        });
        BenchSupport::reference(std::string(name) + "_fill_change_time", ms);
    }
}

void BM_Warp(benchmark::State& state)
{
    runWarp(state, kWidth, kHeight, "warp_24mp", false);
}

void BM_WarpPreview(benchmark::State& state)
{
    runWarp(state, 1620, 1080, "warp_preview", true);
}

} // namespace

BENCHMARK(BM_Warp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarpPreview)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA warped by twelve points, %d threads for both\n", kWidth, kHeight, threads());
        BenchSupport::setGoal("warp_24mp", 1.0);
        BenchSupport::setGoal("warp_preview", 1.0);
    });
}
