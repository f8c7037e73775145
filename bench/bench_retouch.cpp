// The retouching tools on a 24-megapixel picture, as the brushes run them:
//   inpaint_24mp        the spot-healing brush's default (patch inpainting in bands, three passes)
//                       on a brushed hole: a reference time, with cv::inpaint (TELEA, radius 3)
//                       filling the same hole of the same BGRA picture timed beside it
//                       ("inpaint_24mp_telea"). TELEA diffuses, a cheaper method than a patch
//                       search, and the packaged patch-based peers (xphoto's shift map) take
//                       seconds a megapixel, so there is no ratio. Both are checked by the hole's
//                       mean error against the picture before the hole was cut.
//   floodfill_24mp      the fill worker flooding the background from one click (the Lab table made
//                       afresh, as for a new photo), beside cv::floodFill into a mask (after its
//                       conversion to the three channels it takes); on a picture
//                       of flat shapes both masks must match exactly.
//   paint_bucket_24mp   one click of the bucket (fill and its white paint rendered), beside
//                       cv::floodFill painting white into the converted picture; results must match.
//   mixer_brush_24mp    a wet-brush stroke replayed: a reference time, checked against the live
//                       stroke.
//   liquify_24mp        a forward-warp stroke replayed (field and bilinear render): no peer builds
//                       the field, so it is a reference time, with cv::remap over the same area on a
//                       prepared map as the cost anchor; the render is checked against cv::remap
//                       with our field.
//   freckle_24mp        dark spots in a stroke found and inpainted: a reference time, checked
//                       against the same work on one band thread.
// The same thread count on both sides, runs interleaved where there is a ratio (the peer's time
// divided by ours).
#include "BenchSupport.h"

#include "editor/brush/engines/BrushLiquifyEngine.h"
#include "editor/brush/engines/BrushMixerEngine.h"
#include "editor/brush/engines/BrushPaintBucketEngine.h"
#include "editor/brushengine/FilterCutoutFloodfillWorker.h"
#include "editor/brushengine/FilterFreckleRemovalWorker.h"
#include "editor/brushengine/FilterInpaintWorker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const QImage& picture()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 29);
    return image;
}

cv::Mat matOf(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

// A brushed stroke as the brushes keep it: one byte a pixel, 255 where brushed.
QImage strokeMask(const QPointF& from, const QPointF& to, double width)
{
    QImage mask(kWidth, kHeight, QImage::Format_Alpha8);
    mask.fill(0);
    QPainter p(&mask);
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.end();
    return mask;
}

// The mean level difference over the hole's colour channels.
double holeError(const QImage& filled, const QImage& original, const QImage& mask)
{
    const auto hole = BenchSupport::imageRows(mask, 1);
    const auto inHole = [&](int x, int y, int) { return hole(x, y, 0) != 0; };
    return BenchSupport::difference({QRect(0, 0, kWidth, kHeight), 1, 1, 3}, BenchSupport::imageRows(filled),
                                    BenchSupport::imageRows(original), inHole)
        .mean();
}

void BM_Inpaint(benchmark::State& state)
{
    const QImage mask = strokeMask({2700, 1850}, {3300, 2150}, 30);
    const QRect stroke = QRect(2700, 1850, 600, 300).adjusted(-16, -16, 16, 16);
    // The hole is cut out, so neither side can read what was there.
    QImage holed = picture().copy();
    for (int y = 0; y < kHeight; ++y) {
        const uchar* m = mask.constScanLine(y);
        auto* row = reinterpret_cast<quint32*>(holed.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            if (m[x])
                row[x] = 0xff000000u;
    }
    FilterInpaintWorker worker;
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    const QVariantMap parameters{{"type", 2},
                                 {"iteration", 3},
                                 {"antialias", false},
                                 {"scale", 0},
                                 {"srcRect", stroke},
                                 {"maskImage", QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&mask)))}};
    const cv::Mat in = matOf(holed);
    const cv::Mat hole(kHeight, kWidth, CV_8UC1, const_cast<uchar*>(mask.constBits()), size_t(mask.bytesPerLine()));
    QImage ours;
    cv::Mat peer;
    const auto runPeer = [&] {
        cv::Mat bgr, filled, out;
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        cv::inpaint(bgr, hole, filled, 3, cv::INPAINT_TELEA);
        cv::cvtColor(filled, out, cv::COLOR_BGR2BGRA);
        peer = out;
    };
    BenchSupport::timeReference(state, "inpaint_24mp", [&] { ours = worker.process(holed, parameters, 0, 100); });
    worker.setController(nullptr);
    const double peerMs = BenchSupport::medianMs(runPeer);
    BenchSupport::reference("inpaint_24mp_telea", peerMs);
    std::printf("inpaint_24mp: TELEA (a cheaper method) %.1f ms beside ours\n", peerMs);
    const QImage peerImage(peer.data, kWidth, kHeight, int(peer.step), QImage::Format_ARGB32_Premultiplied);
    const double oursError = holeError(ours, picture(), mask);
    const double peerError = holeError(peerImage, picture(), mask);
    std::printf("inpaint_24mp hole mean error: ours %.2f levels, TELEA %.2f levels\n", oursError, peerError);
    // Patches copy the picture's grain where diffusion averages it away: ours may miss by up to
    // twice TELEA's error and one level more.
    BenchSupport::checkOutput("inpaint_24mp_mean_error", int(std::ceil(oursError)), int(std::ceil(2 * peerError + 1)));
}

// Flat shapes on a flat ground: any tolerance below their contrast floods the same pixels.
const QImage& shapes()
{
    static const QImage image = [] {
        QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(90, 140, 200));
        QPainter p(&img);
        p.setPen(Qt::NoPen);
        quint32 s = 7;
        for (int i = 0; i < 400; ++i) {
            s = s * 1664525u + 1013904223u;
            const int x = int(s % kWidth);
            s = s * 1664525u + 1013904223u;
            const int y = int(s % kHeight);
            s = s * 1664525u + 1013904223u;
            const int r = 20 + int(s % 180);
            p.setBrush(QColor(i % 2 ? 230 : 30, 60 + i % 3 * 60, i % 5 * 40));
            p.drawEllipse(QPoint(x, y), r, r);
        }
        p.end();
        return img;
    }();
    return image;
}

// The first background seed of the shapes picture.
QPoint groundSeed(const QImage& source)
{
    QPoint seed(10, 10);
    while (source.pixel(seed) != QColor(90, 140, 200).rgba())
        seed += QPoint(13, 7);
    return seed;
}

void BM_FloodFill(benchmark::State& state)
{
    const QImage& source = shapes();
    const QPoint seed = groundSeed(source);
    QImage startMask(kWidth, kHeight, QImage::Format_Alpha8);
    startMask.fill(255);
    FilterCutoutFloodfillWorker worker;
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    const QVariantMap request{{"type", 1},         {"mode", 0},           {"tolerance", 20}, {"contiguous", true},
                              {"feathering", 0},   {"mask", startMask},   {"color", uint(source.pixel(seed))},
                              {"point", seed}};
    const cv::Mat image = matOf(source);
    cv::Mat bgr;
    cv::Mat peerMask(kHeight + 2, kWidth + 2, CV_8UC1);
    QImage ours;
    BenchSupport::compare(
            state, "floodfill_24mp",
            [&] {
                worker.resetCache(QVariant());
                ours = worker.process(source, request, 0, 100);
            },
            [&] {
                // cv::floodFill takes one or three channels.
                cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
                peerMask.setTo(0);
                cv::floodFill(bgr, peerMask, cv::Point(seed.x(), seed.y()), cv::Scalar(), nullptr,
                              cv::Scalar::all(20), cv::Scalar::all(20), 4 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            });
    worker.setController(nullptr);
    BenchSupport::setGoal("floodfill_24mp", 1.0);
    // Ours lowers filled pixels to 0 and leaves the rest at 255; OpenCV marks filled pixels 255.
    int worst = 255;
    if (ours.size() == source.size() && ours.depth() == 8) {
        const auto expected = [&](int x, int y, int) { return peerMask.at<uchar>(y + 1, x + 1) ? 0 : 255; };
        worst = BenchSupport::difference({QRect(0, 0, kWidth, kHeight), 5, 7, 1}, BenchSupport::imageRows(ours, 1),
                                         expected)
                .levels();
    }
    BenchSupport::checkOutput("floodfill_24mp", worst, 0);
}

void BM_PaintBucket(benchmark::State& state)
{
    const QImage& source = shapes();
    const QPoint seed = groundSeed(source);
    QImage result = source.copy();
    QImage startMask(kWidth, kHeight, QImage::Format_Alpha8);
    startMask.fill(255);
    BrushPaintBucketEngine engine;
    engine.setController(&BenchSupport::controller());
    engine.setTolerance(20);
    engine.setContiguous(true);
    engine.setBlurMask(false);
    engine.setMode(0);
    cv::setNumThreads(BenchSupport::threads());
    const cv::Mat image = matOf(source);
    cv::Mat peer;
    BenchSupport::compare(
            state, "paint_bucket_24mp",
            [&] {
                // A new photo each click: the Lab table is made afresh.
                engine.setImages(&source, &result);
                engine.fillAt(&startMask, seed);
            },
            [&] {
                cv::Mat bgr, out;
                cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
                cv::floodFill(bgr, cv::Point(seed.x(), seed.y()), cv::Scalar::all(255), nullptr, cv::Scalar::all(20),
                              cv::Scalar::all(20), 4);
                cv::cvtColor(bgr, out, cv::COLOR_BGR2BGRA);
                peer = out;
            });
    engine.setController(nullptr);
    BenchSupport::setGoal("paint_bucket_24mp", 1.0);
    // The bucket's default paint is opaque white, as OpenCV's fill here.
    BenchSupport::checkOutput("paint_bucket_24mp",
                              BenchSupport::worstDifference(result, [&](int y) { return peer.ptr<uchar>(y); }, kWidth,
                                                            kHeight, 50),
                              0);
}

void BM_MixerBrush(benchmark::State& state)
{
    const QImage& source = picture();
    QImage live = source.copy();
    BrushMixerEngine engine;
    engine.setImages(&source, &live);
    engine.setAmountPercent(50);
    // As the tool does at every press: a new strength reaches the weights through the size.
    engine.setSize(120);
    engine.press({1500, 1500});
    for (int x = 1530; x <= 4500; x += 30)
        engine.move({x, 1500 + (x - 1500) / 3});
    engine.release({4500, 2500});
    const QVariant strokes = engine.history();
    QImage replay;
    double ms = 0;
    for (auto _ : state) {
        // The replay smears the picture it is given, so each run starts from a fresh copy.
        ms = BenchSupport::medianMs([&] {
            replay = source.copy();
            BrushMixerEngine::renderStrokes(nullptr, &source, &replay, strokes);
        });
        state.SetIterationTime(ms / 1000.0);
    }
    BenchSupport::reference("mixer_brush_24mp", ms);
    // The replay of the recorded stroke must give what the live stroke painted.
    const int worst = BenchSupport::worstDifference(replay, [&](int y) { return live.constScanLine(y); }, kWidth,
                                                    kHeight, 50);
    BenchSupport::checkOutput("mixer_brush_24mp_replay", worst, 0);
}

void BM_Liquify(benchmark::State& state)
{
    const QImage& source = picture();
    QImage target = source.copy();
    BrushLiquifyEngine engine;
    engine.setImages(&source, &target);
    engine.setSize(200);
    engine.setMode(2);
    engine.setAmountPercent(50);
    QRect area = engine.press({1800, 2000});
    for (int x = 1840; x <= 4200; x += 40)
        area |= engine.move({x, 2000 + (x - 1800) / 8});
    area |= engine.release({4200, 2300});
    area &= source.rect();
    const QVariant strokes = engine.history();

    QImage ours = source.copy();
    double oursMs = 0, peerMs = 0;
    cv::setNumThreads(BenchSupport::threads());
    cv::Mat mapX(area.height(), area.width(), CV_32FC1), mapY(area.height(), area.width(), CV_32FC1);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QPointF d = engine.displacement(area.left() + x, area.top() + y);
            mapX.at<float>(y, x) = float(area.left() + x + d.x());
            mapY.at<float>(y, x) = float(area.top() + y + d.y());
        }
    const cv::Mat in = matOf(source);
    cv::Mat peer = in.clone();
    cv::Mat peerArea = peer(cv::Rect(area.left(), area.top(), area.width(), area.height()));
    for (auto _ : state) {
        oursMs = BenchSupport::medianMs([&] { BrushLiquifyEngine::renderStrokes(nullptr, &source, &ours, strokes); });
        peerMs = BenchSupport::medianMs(
                [&] { cv::remap(in, peerArea, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar()); });
        state.SetIterationTime(oursMs / 1000.0);
    }
    std::printf("liquify_24mp: warped area %dx%d\n", area.width(), area.height());
    BenchSupport::reference("liquify_24mp", oursMs);
    BenchSupport::reference("liquify_24mp_remap_opencv", peerMs);
    // Bilinear both; OpenCV weighs in 1/32 of a pixel, so neighbours apart by the grain's 8 levels
    // can land one level off, and each side rounds once.
    const int worst = BenchSupport::worstDifference(ours, [&](int y) { return peer.ptr<uchar>(y); }, kWidth, kHeight, 50);
    BenchSupport::checkOutput("liquify_24mp", worst, 2);
}

void BM_Freckle(benchmark::State& state)
{
    QImage spotted = picture().copy();
    {
        QPainter p(&spotted);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 40, 30));
        for (int i = 0; i < 40; ++i)
            p.drawEllipse(QPoint(2600 + (i % 8) * 90, 1800 + (i / 8) * 90), 5, 5);
    }
    const QImage mask = strokeMask({2550, 1750}, {3300, 2250}, 500);
    const QRect stroke(2300, 1500, 1250, 1000);
    FilterFreckleRemovalWorker worker;
    const QVariantMap parameters{{"srcRect", stroke},
                                 {"viewThreshold", false},
                                 {"detail", 5},
                                 {"erode", false},
                                 {"maskImage", QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&mask)))}};
    // About ten seconds a run: one timed run after the warm-up.
    BenchSupport::timeWorker(state, "freckle_24mp", worker, spotted, parameters, 0, {}, true, 1);
}

} // namespace

BENCHMARK(BM_Inpaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintBucket)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixerBrush)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Liquify)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Freckle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    });
}
