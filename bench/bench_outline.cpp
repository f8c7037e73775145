// The outline band, width 20, of many small closed curved outlines: pathToOutline (flattening
// and Clipper offsetting in bands on the image worker pool, then the union of the band pieces)
// beside QPainterPathStroker with round joins and caps followed by simplified(), which Qt runs on
// the calling thread only and cannot share out (the union of its band pieces is a second
// simplified() of the whole). Both start from the same path and end with one united outline
// path, timed at equal threads, ours on one band.
// Our road is fixed: one Clipper run per band, then the union of the pieces, and no road that
// keeps to it beats Qt's stroker on these shapes. So both sides are plain times without a goal;
// the output checks hold them to the same outline.
// "outline": 2000 outlines on a page of 50 by 40, as a traced sticker's specks give.
// "outline_line": 400 outlines in one row, as a line of text gives; Clipper's sweep walks every
// edge across the row at each step, so this is its hardest shape.
// Ours on DMX_BENCH_THREADS bands is a reference time too.
#include "editor/objects/PathOutline.h"
#include "imageworker/ThreadUtil.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// count rounded blobs, columns to a row, 40 apart.
QPainterPath shapes(int count = 2000, int columns = 50)
{
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        const qreal x = (i % columns) * 40.0;
        const qreal y = (i / columns) * 40.0;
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

// The outline drawn antialiased, white on black, one pixel a unit.
QImage coverage(const QPainterPath& path, const QRect& area)
{
    QImage image(area.size(), QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-area.topLeft());
    painter.fillPath(path, Qt::white);
    return image;
}

// The area covered by one outline and not the other, in parts in 10,000 of the area either covers.
int areaApart(const QPainterPath& ours, const QPainterPath& peer)
{
    const QRect area = ours.boundingRect().united(peer.boundingRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
    const QImage a = coverage(ours, area);
    const QImage b = coverage(peer, area);
    double apart = 0, covered = 0;
    for (int y = 0; y < area.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < area.width(); ++x) {
            apart += std::abs(int(p[x]) - int(q[x]));
            covered += std::max(p[x], q[x]);
        }
    }
    return covered > 0 ? int(std::ceil(apart / covered * 10000)) : 10000;
}

void compareWithStroker(benchmark::State& state, const std::string& name, const QPainterPath& input)
{
    ThreadUtil::setImageWorkerThreadCount(1);
    // The image object passes the smaller side of its rectangle as the shape's width.
    const QRectF bounds = input.boundingRect();
    const qreal width = std::min(bounds.width(), bounds.height());
    QPainterPath ours, peer;
    BenchSupport::timeReference(state, name, [&] {
        ours = pathToOutline(input, 10, width);
        benchmark::DoNotOptimize(ours.elementCount());
    });
    BenchSupport::reference("qt_stroker_" + name, BenchSupport::medianMs([&] {
                                QPainterPathStroker stroker;
                                stroker.setWidth(20);
                                stroker.setJoinStyle(Qt::RoundJoin);
                                stroker.setCapStyle(Qt::RoundCap);
                                peer = stroker.createStroke(input).simplified();
                                benchmark::DoNotOptimize(peer.elementCount());
                            }));
    const QRectF a = ours.boundingRect();
    const QRectF b = peer.boundingRect();
    const double boundsDiff = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                                        std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
    state.counters["bounds_diff"] = boundsDiff;
    state.counters["ours_points"] = ours.elementCount();
    state.counters["peer_points"] = peer.elementCount();
    // The same outline of the same width: its bounds agree to within a pixel, and the area that
    // only one of them covers is a thin seam along the edges (the "levels" of the second check
    // are parts in 10,000 of the covered area).
    BenchSupport::checkOutput(name, int(std::ceil(boundsDiff)), 1);
    BenchSupport::checkOutput(name + "_area", areaApart(ours, peer), 100);
}

void BM_OutlineVsStroker(benchmark::State& state)
{
    static const QPainterPath input = shapes();
    compareWithStroker(state, "outline", input);
}

void BM_OutlineLineVsStroker(benchmark::State& state)
{
    static const QPainterPath input = shapes(400, 400);
    compareWithStroker(state, "outline_line", input);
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
BENCHMARK(BM_OutlineLineVsStroker)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineBands)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("2000 subpaths on a page and 400 in a row, width 20, one thread for both (Qt's stroker has one); ours also on %d bands\n",
                    BenchSupport::threads());
    });
}
