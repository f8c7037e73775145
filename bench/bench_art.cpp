// The artistic renderers that no peer does the same way, each as its page runs it on a
// 24-megapixel photo-like picture, its cache dropped before every run: reference times.
//   stipple_24mp      weighted Voronoi stippling (relaxed on the working picture, painted at size)
//   triangles_24mp    edge and corner samples, Lloyd relaxation of the Delaunay mesh, painted
//   render3d_24mp     the photo on a gallery-wrap box, offscreen OpenGL
//   page_curl_24mp    the first curled-page shape, offscreen OpenGL
// The Voronoi and Lloyd engines are timed inside the first two, as the program runs them. The
// mesh renderers are checked against the same worker on one band thread (bound 0); the OpenGL
// renders against a second render (bound 0) and must differ from the photo, since without a
// usable OpenGL the worker hands the photo back: run it with a display (xvfb-run will do).
#include "BenchSupport.h"

#include "common/shell/Resources.h"
#include "editor/artistic/FilterStippleWorker.h"
#include "editor/artistic/FilterTrianglesWorker.h"
#include "editor/threed/Filter3DWorker.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const QImage& picture()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 83);
    return image;
}

void BM_Stipple(benchmark::State& state)
{
    FilterStippleWorker worker;
    BenchSupport::timeWorker(state, "stipple_24mp", worker, picture(), {{"detail", 1}, {"radius", 50}}, 0,
                             [&] { worker.resetCache(QVariant()); });
}

void BM_Triangles(benchmark::State& state)
{
    FilterTrianglesWorker worker;
    BenchSupport::timeWorker(state, "triangles_24mp", worker, picture(),
                             {{"detail", 0}, {"border", false}, {"uniform", false}, {"edge", false}}, 0,
                             [&] { worker.resetCache(QVariant()); });
}

int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.depth() != 32 || b.depth() != 32)
        return 255;
    return BenchSupport::worstDifference(a, [&](int y) { return b.constScanLine(y); }, a.width(), a.height(), 50);
}

void render(benchmark::State& state, const std::string& name, const QVariantMap& parameters)
{
    Filter3DWorker worker;
    // A software OpenGL render takes seconds: three rounds.
    const QImage ours = BenchSupport::timeWorker(state, name, worker, picture(), parameters, 0, {}, false, 3);
    worker.setController(&BenchSupport::controller());
    const QImage again = worker.process(picture(), parameters, 0, 100);
    worker.setController(nullptr);
    const bool drawn = ours.size() != picture().size() || largestDifference(ours, picture()) > 0;
    if (!drawn)
        std::printf("%s: the photo came back unchanged (no usable OpenGL)\n", name.c_str());
    BenchSupport::checkOutput(name + "_second_render", drawn ? largestDifference(ours, again) : 255, 0);
}

QVariantMap lights()
{
    return {{"brightness", 50}, {"direction", 45}, {"intensity", 50}, {"shininess", 30}};
}

void BM_Render3D(benchmark::State& state)
{
    render(state, "render3d_24mp",
           {{"mode", 0}, {"thickness", 20}, {"distance", 0}, {"rotateX", 20}, {"rotateY", -25}, {"rotateZ", 0},
            {"offsetX", 0}, {"offsetY", 0}, {"lights", lights()}});
}

void BM_PageCurl(benchmark::State& state)
{
    render(state, "page_curl_24mp",
           {{"mode", 10}, {"distance", 0}, {"rotateX", 0}, {"rotateY", 0}, {"rotateZ", 0}, {"offsetX", 0},
            {"offsetY", 0}, {"lights", lights()}});
}

} // namespace

BENCHMARK(BM_Stipple)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triangles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render3D)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCurl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The OpenGL renders need a display's OpenGL (Xvfb will do); without one the offscreen
    // platform runs the rest and the renders' checks fail.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        BenchSupport::preferOffscreen();
    return BenchSupport::runMain<QApplication>(argc, argv, [] {
        std::printf("picture %dx%d, %d threads\n", kWidth, kHeight, BenchSupport::threads());
        // The shaders come from the built-in tree of the bundle beside the benchmarks' build.
        const QString bundle =
                QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/resources/resource.rsc");
        if (!registerResourceBundle(bundle))
            std::printf("no resource bundle at %s: the renders have no shaders\n", qPrintable(bundle));
    });
}
