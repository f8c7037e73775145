// The outline band of a 2000-subpath shape (closed curved outlines, as a line of text gives),
// width 20: pathToOutline (flattening and Clipper offsetting in bands on the image worker pool,
// then the union of the band pieces) beside QPainterPathStroker with round joins and caps
// followed by simplified(), which Qt runs on the calling thread only and cannot share out (the
// union of its band pieces is a second simplified() of the whole). Both start from the same path
// and end with one united outline path; the ratio is taken at equal threads, ours on one band:
// "ratio outline: R", R = Qt's time / ours. Ours on DMX_BENCH_THREADS bands is a reference time.
#include "editor/objects/PathOutline.h"
#include "imageworker/ThreadUtil.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

QPainterPath shapes()
{
    QPainterPath path;
    for (int i = 0; i < 2000; ++i) {
        const qreal x = (i % 50) * 40.0;
        const qreal y = (i / 50) * 40.0;
        // A rounded blob made of four cubics, its size varying so no two rows are alike.
        const qreal r = 8 + (i * 7) % 9;
        path.moveTo(x + r, y);
        path.cubicTo(x + r, y + r * 0.6, x + r * 0.4, y + r, x, y + r);
        path.cubicTo(x - r * 0.8, y + r, x - r, y + r * 0.3, x - r, y);
        path.cubicTo(x - r, y - r * 0.7, x - r * 0.2, y - r, x, y - r);
        path.cubicTo(x + r * 0.5, y - r, x + r, y - r * 0.5, x + r, y);
        path.closeSubpath();
    }
    return path;
}

void BM_OutlineVsStroker(benchmark::State& state)
{
    ThreadUtil::setImageWorkerThreadCount(1);
    static const QPainterPath input = shapes();
    QPainterPath ours, peer;
    BenchSupport::compare(
        state, "outline",
        [&] {
            ours = pathToOutline(input, 10, 2000);
            benchmark::DoNotOptimize(ours.elementCount());
        },
        [&] {
            QPainterPathStroker stroker;
            stroker.setWidth(20);
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setCapStyle(Qt::RoundCap);
            peer = stroker.createStroke(input).simplified();
            benchmark::DoNotOptimize(peer.elementCount());
        });
    const QRectF a = ours.boundingRect();
    const QRectF b = peer.boundingRect();
    const double boundsDiff = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                                        std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
    state.counters["bounds_diff"] = boundsDiff;
    // The same outline of the same width: its bounds agree to within a pixel.
    BenchSupport::checkOutput("outline", int(std::ceil(boundsDiff)), 1);
    BenchSupport::setGoal("outline", 1.0);
}

void BM_OutlineBands(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    static const QPainterPath input = shapes();
    QPainterPath ours;
    BenchSupport::timeReference(state, "outline_threads_" + std::to_string(threads), [&] {
        ours = pathToOutline(input, 10, 2000);
        benchmark::DoNotOptimize(ours.elementCount());
    });
    ThreadUtil::setImageWorkerThreadCount(1);
    const QPainterPath single = pathToOutline(input, 10, 2000);
    // The band count changes where the pieces meet, not the outline.
    const QRectF a = ours.boundingRect(), b = single.boundingRect();
    const double boundsDiff = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                                        std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
    BenchSupport::checkOutput("outline_threads", int(std::ceil(boundsDiff)), 1);
}

} // namespace

BENCHMARK(BM_OutlineVsStroker)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineBands)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("2000 subpaths, width 20, one thread for both (Qt's stroker has one); ours also on %d bands\n",
                    BenchSupport::threads());
    });
}
