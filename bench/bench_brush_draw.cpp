// The drawing brush's renderer against libmypaint's tiled surface: 2,000 round hard dabs of
// radius 50 at opacity 0.5 on a 6000 x 4000 picture, along a straight stroke and along a
// jittered one (position, angle). Both sides use the same number of threads (libmypaint
// renders its dab queue with OpenMP). Our dab is a 102-pixel tip (the brush "radius" is the tip
// square's side less 2), libmypaint's a radius of 50: the same footprint. The two pictures
// cannot be compared pixel by pixel, so each prints a reference time; the strokes' extents are
// checked against each other.
#include "BenchSupport.h"

#include "editor/brush/engines/BrushDrawEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <omp.h>

extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kDabs = 2000;
constexpr double kStep = 2.0; // pixels between dabs

struct Dab {
    float x, y, angle;
};

// The dab centres of both cases, shared by both sides.
std::vector<Dab> dabs(bool jitter)
{
    std::vector<Dab> out;
    std::mt19937 gen(7u);
    std::uniform_real_distribution<float> offset(-25.0f, 25.0f), turn(-45.0f, 45.0f);
    for (int i = 0; i < kDabs; ++i) {
        // Along the same unit direction as our stroke, kStep apart.
        const double along = kStep * i / std::hypot(1.0, 0.3);
        Dab d{float(1000 + along), float(2000 + 0.3 * along), 0.0f};
        if (jitter) {
            d.x += offset(gen);
            d.y += offset(gen);
            d.angle = turn(gen);
        }
        out.push_back(d);
    }
    return out;
}

QString discTip(const QTemporaryDir& dir)
{
    QImage img(102, 102, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, 100, 100));
    p.end();
    const QString path = dir.filePath("disc.png");
    img.save(path);
    return path;
}

void compareCase(benchmark::State& state, bool jitter)
{
    QTemporaryDir tipDir;
    const QString tip = discTip(tipDir);
    QImage source = BenchSupport::photoPicture(kWidth, kHeight, 3);
    QImage result = source;
    BrushDrawEngine engine(nullptr, BenchSupport::threads());
    engine.init(&source, &result, true);
    engine.setMode(1, QVariantMap());
    engine.setPath(tip);
    engine.setBrushSize(50);
    engine.setAmount(50);
    engine.setColor(QColor(200, 60, 30));
    // Spacing chosen so the interval is the peer's step: radius 100 x spaceMin.
    engine.setSpacing(1);
    engine.setAmountRange(1, 100);
    QVariantMap params = engine.parameters();
    params.insert("spaceMin", kStep / 100.0);
    params.insert("spaceMax", kStep / 100.0);
    if (jitter)
        params.insert("jitterParams", QVariantMap{{"jitter-position", "-0.5, 0.5"}, {"jitter-angle", "-45, 45"}});
    engine.setParameters(params);

    const std::vector<Dab> peerDabs = dabs(jitter);
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);

    // Our stroke: the stroke start (which takes the working copy), then segments of 20 dabs sent
    // three to a request, as a replay sends them, until the engine is idle again.
    const QPoint start(1000, 2000);
    const double len = kStep * (kDabs - 1);
    const QPointF dir(1.0 / std::hypot(1.0, 0.3), 0.3 / std::hypot(1.0, 0.3));
    QVariantList points{start, start};
    QPoint last = start;
    // Segments of 40 pixels, the last one ending where the peer's last dab lies.
    for (double e = 40.0; e < len + 40.0 - 1e-9; e += 40.0) {
        const QPoint next = (QPointF(start) + dir * std::min(e, len)).toPoint();
        points << next << last;
        last = next;
    }
    const QVariant resultPointer = QVariant::fromValue(static_cast<void*>(&result));
    auto ours = [&] {
        emit engine.BrushDrawCommandRequested(
            {{"cmd", "pressed"}, {"resultImage", resultPointer}, {"parameters", engine.parameters()}});
        for (int i = 0; i < points.size(); i += 6)
            engine.drawSegments(points.mid(i, 6), &result, QVariantMap(), true);
        engine.waitIdle(false);
    };
    auto peer = [&] {
        mypaint_surface_begin_atomic(surface);
        for (const Dab& d : peerDabs)
            mypaint_surface_draw_dab(surface, d.x, d.y, 50.0f, 200 / 255.0f, 60 / 255.0f, 30 / 255.0f, 0.5f, 1.0f,
                                     1.0f, 1.0f, d.angle, 0.0f, 0.0f);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surface, &roi);
    };
    // libmypaint draws its own antialiased disc onto a transparent 15-bit surface with its own
    // jitter, ours a tip picture over the photo: no picture of the two can be compared, so both
    // are plain times.
    const std::string name = jitter ? "draw_jitter" : "draw_straight";
    BenchSupport::timeReference(state, name, ours);
    BenchSupport::reference("mypaint_" + name, BenchSupport::medianMs(peer));
    // The check against the peer: the stroke's extent. Ours is where the picture changed, the
    // peer's the rectangle its surface reports for one pass of the same dabs.
    mypaint_surface_begin_atomic(surface);
    for (const Dab& d : peerDabs)
        mypaint_surface_draw_dab(surface, d.x, d.y, 50.0f, 200 / 255.0f, 60 / 255.0f, 30 / 255.0f, 0.5f, 1.0f, 1.0f,
                                 1.0f, d.angle, 0.0f, 0.0f);
    MyPaintRectangle roi{0, 0, 0, 0};
    mypaint_surface_end_atomic(surface, &roi);
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(result.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(source.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            if (a[x] != b[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    const int worst = right < 0 || roi.width <= 0
            ? 1 << 20
            : std::max({std::abs(left - roi.x), std::abs(top - roi.y), std::abs(right + 1 - (roi.x + roi.width)),
                        std::abs(bottom + 1 - (roi.y + roi.height))});
    std::printf("%s: ours changed %d,%d to %d,%d; the peer's rectangle %d,%d %dx%d\n", name.c_str(), left, top, right,
                bottom, roi.x, roi.y, roi.width, roi.height);
    // Antialiased rims and tile rounding: a few pixels; the jittered strokes each take their own
    // random offsets of up to 25 pixels.
    BenchSupport::checkOutput(name + "_extent", worst, jitter ? 30 : 4);
    mypaint_surface_unref(surface);
}

void BM_DrawStraight(benchmark::State& state)
{
    compareCase(state, false);
}

void BM_DrawJitter(benchmark::State& state)
{
    compareCase(state, true);
}

} // namespace

BENCHMARK(BM_DrawStraight)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawJitter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    omp_set_num_threads(BenchSupport::threads());
    benchmark::Initialize(&argc, argv);
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
