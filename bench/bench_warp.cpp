// The warp pass of the transform worker on a 24-megapixel picture with all twelve points moved,
// beside OpenCV's cv::remap (INTER_LINEAR) of the same displacement taken as a backward map,
// with the same number of threads. The maps are made once before the runs; our pass includes
// its field, fold-free core, splats and normalising. Both sides write a fresh output each run and
// let the last one go. Prints "ratio warp_24mp: R".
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

void BM_Warp(benchmark::State& state)
{
    const QImage src = BenchSupport::photoPicture(kWidth, kHeight, 777);
    QVariantMap geometry{{"mode", 3}, {"canTransform", true}};
    for (int i = 0; i < 12; ++i)
        geometry.insert(kKeys[i], kOffsets[i]);
    const QVariantMap parameters{{"transformParameters", geometry}};

    WarpMeshEngine mesh;
    mesh.setImageSize(src.size());
    mesh.setCorners(kOffsets[0], kOffsets[1], kOffsets[2], kOffsets[3]);
    mesh.setEdgeHandles(kOffsets + 4);
    mesh.prepare();
    FieldWorker field;
    field.setController(&controller());
    field.process(src, {{"engine", QVariant::fromValue(static_cast<void*>(&mesh))}, {"func", "calc"}}, 0, 100);
    cv::Mat mapX(kHeight, kWidth, CV_32FC1), mapY(kHeight, kWidth, CV_32FC1);
    for (int y = 0; y < kHeight; ++y) {
        float* mx = mapX.ptr<float>(y);
        float* my = mapY.ptr<float>(y);
        for (int x = 0; x < kWidth; ++x) {
            const qsizetype i = qsizetype(y) * kWidth + x;
            mx[x] = float(x - mesh.dx()[i]);
            my[x] = float(y - mesh.dy()[i]);
        }
    }
    const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()),
                     size_t(src.bytesPerLine()));
    cv::Mat out;

    FilterTransformWorker worker;
    worker.setController(&controller());
    QImage ours;
    BenchSupport::compare(
        state, "warp_24mp",
        [&] {
            QPoint offset(0, 0);
            ours = worker.warpImage(src, parameters, 0, 100, offset);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::Mat fresh;
            cv::remap(in, fresh, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
            out = fresh;
            benchmark::DoNotOptimize(out.data);
        });
    // Speed work must keep our pixels: their hash is printed for comparison between builds.
    std::printf("warp output hash %016llx\n", BenchSupport::imageHash(ours));
    if (ours.width() < kWidth || ours.height() < kHeight)
        state.SkipWithError("the warp gave no picture");
}

} // namespace

BENCHMARK(BM_Warp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA warped by twelve points, %d threads for both\n", kWidth, kHeight, threads());
    });
}
