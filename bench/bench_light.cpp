// The lens-flare worker on a 24-megapixel photo beside OpenCV on the same number of threads,
// with a preset of 20 bitmap objects (a 256 x 256 glow placed along the light axis at several
// scales):
// - "light_render": the first render of the preset (caches empty) against cv::warpAffine of
//   each copy into its own bounding box and cv::add into the result there;
// - "light_render_painted": the same 20 copies of a painted element (a glowball) beside the same
//   OpenCV road, which paints the element with our painter each run as our render does;
// - "light_move": the light point moved between two places with warm caches, against the same
//   OpenCV road (it keeps nothing between runs).
// Both sides read the same photo and picture and write a fresh output each run. Checks the
// render against OpenCV's and prints "ratio light_render: R", "ratio light_move: R"
// (R = OpenCV's time divided by ours).
// - "light_elements": the first render of a preset with one copy of each of the 19 painted
//   element types (drawn at the 960-pixel base, sized with the photo), timed alone with its
//   goal of 300 ms: no peer paints these.
#include "BenchSupport.h"

#include "editor/workers/FilterLensFlareWorker.h"
#include "editor/render/LightElementRenderer.h"
#include "imageworker/ThreadUtil.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

const int kWidth = 6000;
const int kHeight = 4000;
const int kObjects = 20;
const int kPicture = 256;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 65);
    return image;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QImage glowPicture()
{
    QImage image(kPicture, kPicture, QImage::Format_ARGB32_Premultiplied);
    const double c = (kPicture - 1) / 2.0;
    for (int y = 0; y < kPicture; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPicture; ++x) {
            const double v = std::pow(std::max(0.0, 1 - std::hypot(x - c, y - c) / c), 2);
            line[x] = qRgba(int(v * 220), int(v * 200), int(v * 160), 255);
        }
    }
    return image;
}

double posOf(int i)
{
    return 1.0 - 2.0 * i / (kObjects - 1);
}

double scaleOf(int i)
{
    return 0.5 + (i % 5) * 0.4;
}

QString writePreset()
{
    glowPicture().save(folder().filePath("glow.png"));
    QByteArray json = "{\"objects\": [";
    for (int i = 0; i < kObjects; ++i) {
        json += QString::asprintf("%s{\"file\": \"glow.png\", \"pos\": \"%.6f\", \"scale\": %.2f}", i ? ", " : "",
                                  posOf(i), scaleOf(i))
                    .toUtf8();
    }
    json += "]}";
    const QString path = folder().filePath("bench.len");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(json);
    return path;
}

// The painted preset: the same 20 copies of one glowball element (no softening blur, so the
// element is the painter's picture alone).
const QVariantMap& paintedElement()
{
    static const QVariantMap element{
        {"type", "glowball"}, {"scaletype", "scale"}, {"size", 0.2}, {"blurscale", 0}};
    return element;
}

QString writePaintedPreset()
{
    QVariantList objects;
    for (int i = 0; i < kObjects; ++i)
        objects << QVariantMap{{"file", "$ball"}, {"pos", QString::asprintf("%.6f", posOf(i))}, {"scale", scaleOf(i)}};
    const QByteArray json =
        QJsonDocument::fromVariant(QVariantMap{{"resources", QVariantMap{{"ball", paintedElement()}}}, {"objects", objects}})
            .toJson();
    const QString path = folder().filePath("painted.len");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(json);
    return path;
}

QVariantMap request(const QString& path, const QPointF& light)
{
    return {{"path", path},
            {"seed", 5},
            {"scale", 100},
            {"aspectratio", 100},
            {"edgeglare", 100},
            {"pointparameters", QVariantMap{{"headerpos", light}, {"centerpos", QPointF(0.5, 0.5)}}}};
}

// The same scene through OpenCV: each copy warped onto the photo's size and added.
struct Peer {
    cv::Mat picture;
    QImage pictureImage;
    cv::Mat in;

    double factor = std::min(kWidth, kHeight) / 960.0;

    // The bitmap preset's picture, placed at the photo's 960-pixel scale.
    Peer()
        : Peer(glowPicture(), std::min(kWidth, kHeight) / 960.0)
    {
    }
    // A painted element's picture, drawn at the photo's size already.
    Peer(const QImage& image, double scale)
        : pictureImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        , factor(scale)
    {
        picture = cv::Mat(pictureImage.height(), pictureImage.width(), CV_8UC4, pictureImage.bits(),
                          size_t(pictureImage.bytesPerLine()));
        in = cv::Mat(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(photo().constBits()), size_t(photo().bytesPerLine()));
    }

    // Each copy warped into its own bounding box (all a bilinear copy can reach) and added there.
    // The output kept between runs, as OpenCV's users keep their matrices (a fresh 24-megapixel
    // one costs its page faults, more than all the copies' warps), the photo copied into it in
    // row stripes on OpenCV's threads.
    mutable cv::Mat kept;
    cv::Mat photoCopy() const
    {
        kept.create(in.size(), in.type());
        cv::parallel_for_(cv::Range(0, in.rows), [&](const cv::Range& rows) {
            in.rowRange(rows.start, rows.end).copyTo(kept.rowRange(rows.start, rows.end));
        });
        return kept;
    }

    cv::Mat run(const QPointF& light) const
    {
        cv::Mat out = photoCopy();
        cv::Mat warped;
        for (int i = 0; i < kObjects; ++i) {
            const double m = posOf(i);
            const double x = kWidth * (0.5 + (light.x() - 0.5) * m);
            const double y = kHeight * (0.5 + (light.y() - 0.5) * m);
            const double s = scaleOf(i) * factor;
            // Qt places pixel centres at half coordinates, OpenCV at whole ones.
            const double half = 0.5 * (s - 1);
            const double tx = x - s * picture.cols / 2 + half, ty = y - s * picture.rows / 2 + half;
            const cv::Rect box = cv::Rect(cv::Point(int(std::floor(tx - s)) - 1, int(std::floor(ty - s)) - 1),
                                          cv::Point(int(std::ceil(tx + s * picture.cols)) + 2,
                                                    int(std::ceil(ty + s * picture.rows)) + 2)) &
                    cv::Rect(0, 0, in.cols, in.rows);
            if (box.empty())
                continue;
            const cv::Matx23d affine(s, 0, tx - box.x, 0, s, ty - box.y);
            cv::warpAffine(picture, warped, affine, box.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar(0, 0, 0, 0));
            cv::Mat target = out(box);
            cv::add(target, warped, target);
        }
        return out;
    }
};

// Each element type once: the gradient reads light.grd and the light-shape type lamp.ies beside the preset.
QString writeElementsPreset()
{
    QProcess grd;
    grd.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import sys; sys.path.insert(0, sys.argv[1]); from gen_gradient_resources import GRD_FILES, "
                              "grd_bytes; open(sys.argv[2], 'wb').write(grd_bytes(GRD_FILES['filter/grd/gradients-2.grd']))"),
               QStringLiteral(DMX_BENCH_SCRIPTS), folder().filePath("light.grd")});
    if (!grd.waitForFinished(60000) || grd.exitCode() != 0)
        std::fprintf(stderr, "light.grd not written: %s\n", grd.readAllStandardError().constData());
    QFile ies(folder().filePath("lamp.ies"));
    ies.open(QIODevice::WriteOnly);
    ies.write("IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 5 3 1 2 0 0 0\n1 1 0\n0 22.5 45 67.5 90\n0 45 90\n"
              "1000 800 500 200 50\n1000 700 400 150 40\n1000 600 300 100 30\n");
    ies.close();
    const QByteArray json = R"({"resources": {
 "glow": {"type": "glow", "scaletype": "scale", "size": 0.5},
 "glowball": {"type": "glowball", "scaletype": "scale", "size": 0.2},
 "glowring": {"type": "glowring", "scaletype": "scale", "size": 0.6, "ringcolor": 1.5, "ringtaper": 0.5},
 "disc": {"type": "disc", "scaletype": "scale", "size": 0.15},
 "fadering": {"type": "fadering", "scaletype": "scale", "size": 0.3},
 "ring": {"type": "ring", "scaletype": "scale", "size": 0.9, "arc": 0.5},
 "starfilter": {"type": "starfilter", "scaletype": "scale", "size": 0.7},
 "stripe": {"type": "stripe", "scaletype": "scale", "size": 1.2},
 "singlepoly": {"type": "singlepoly", "scaletype": "scale", "size": 0.4, "softness": 30, "sides": 6},
 "iris": {"type": "iris", "scaletype": "scale", "size": 0.3, "sides": 7, "roundness": 40},
 "gradient": {"type": "gradient", "scaletype": "scale", "gradient": "light.grd",
              "list": [{"index": 7, "type": "linear", "angle": 30}, {"index": 8, "type": "radial", "mask": true, "scale": 0.8}]},
 "ies": {"type": "ies", "scaletype": "scale", "file": "lamp.ies", "brightness": 50, "zoom": 50, "distance": 50},
 "spikeball": {"type": "spikeball", "scaletype": "scale", "count": 1, "random": 3, "size": 0.8},
 "randomfan": {"type": "randomfan", "scaletype": "scale", "random": 5, "size": 0.6},
 "sparkle": {"type": "sparkle", "scaletype": "scale", "count": 1, "random": 7, "size": 0.5},
 "chromafan": {"type": "chromafan", "scaletype": "scale", "size": 0.5},
 "chromahoop": {"type": "chromahoop", "scaletype": "scale", "size": 0.8},
 "shimmer": {"type": "shimmer", "scaletype": "scale", "random": 11, "size": 0.7},
 "sunray": {"type": "sunray", "scaletype": "scale", "random": 13, "size": 0.9}},
 "objects": [{"file": "$glow"}, {"file": "$glowball"}, {"file": "$glowring"}, {"file": "$disc", "pos": "0.4"},
  {"file": "$fadering", "pos": "0.2"}, {"file": "$ring", "pos": "-1"}, {"file": "$starfilter"}, {"file": "$stripe"},
  {"file": "$singlepoly", "pos": "-0.3"}, {"file": "$iris", "pos": "-0.6"}, {"file": "$gradient", "opacity": 0.5},
  {"file": "$ies"}, {"file": "$spikeball"}, {"file": "$randomfan"}, {"file": "$sparkle"},
  {"file": "$chromafan", "pos": "-0.8"}, {"file": "$chromahoop", "pos": "-1"}, {"file": "$shimmer"}, {"file": "$sunray"}]})";
    const QString path = folder().filePath("elements.len");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(json);
    return path;
}

void BM_LightRender(benchmark::State& state)
{
    const QString path = writePreset();
    FilterLensFlareWorker worker;
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    const Peer peer;
    const QPointF light(0.8, 0.25);
    QImage ours;
    cv::Mat theirs;
    BenchSupport::compare(
        state, "light_render",
        [&]() {
            worker.resetCache(QVariant());
            ours = worker.process(photo(), request(path, light), 0, 100);
        },
        [&]() { theirs = peer.run(light); });
    worker.setController(nullptr);
    const QImage argb = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int worst = BenchSupport::worstDifference(
        argb, [&](int y) { return theirs.ptr<uchar>(y); }, kWidth, kHeight, 8);
    // Qt's bilinear weights come in 1/256 steps and copies enlarged up to nine times overlap
    // several deep on the axis: about a level a copy.
    BenchSupport::checkOutput("light_render", worst, 6);
}

void BM_LightElements(benchmark::State& state)
{
    const QString path = writeElementsPreset();
    FilterLensFlareWorker worker;
    worker.setController(&BenchSupport::controller());
    QImage ours;
    for (auto _ : state) {
        const double ms = BenchSupport::medianMs([&]() {
            worker.resetCache(QVariant());
            ours = worker.process(photo(), request(path, QPointF(0.6, 0.4)), 0, 100);
        });
        state.SetIterationTime(ms / 1000);
        BenchSupport::reference("light_elements", ms, 300);
    }
    worker.setController(nullptr);
    // Every element must have drawn: one fresh picture a type, and the render differs from the photo.
    const int painted = int(worker.cache().timings().size());
    std::printf("light_elements: %d element pictures painted\n", painted);
    for (const auto& t : worker.cache().timings())
        std::printf("  %s %dx%d: %d ms\n", qPrintable(t.name), t.size.width(), t.size.height(), t.milliseconds);
    BenchSupport::checkOutput("light_elements painted", painted == 19 && ours != photo() ? 0 : 255, 0);
}

void BM_LightRenderPainted(benchmark::State& state)
{
    const QString path = writePaintedPreset();
    FilterLensFlareWorker worker;
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    // OpenCV has no painter: each run it paints the element with ours, as our render does once,
    // then places its copies.
    const Peer first(renderLightElement(paintedElement(), photo().size()), 1.0);
    Peer painted = first;
    const QPointF light(0.8, 0.25);
    QImage ours;
    cv::Mat theirs;
    BenchSupport::compare(
        state, "light_render_painted",
        [&]() {
            worker.resetCache(QVariant());
            ours = worker.process(photo(), request(path, light), 0, 100);
        },
        [&]() {
            Peer& peer = painted;
            peer.pictureImage = renderLightElement(paintedElement(), photo().size())
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            peer.picture = cv::Mat(peer.pictureImage.height(), peer.pictureImage.width(), CV_8UC4,
                                   peer.pictureImage.bits(), size_t(peer.pictureImage.bytesPerLine()));
            theirs = peer.run(light);
        });
    worker.setController(nullptr);
    const QImage argb = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::printf("light_render_painted: element picture %dx%d\n", first.picture.cols, first.picture.rows);
    // What the peer's time is made of: the painting alone, and the fresh copy of the photo.
    BenchSupport::reference("light_render_painted_element", BenchSupport::medianMs([&] {
        const QImage element = renderLightElement(paintedElement(), photo().size());
        benchmark::DoNotOptimize(element.constBits());
    }));
    BenchSupport::reference("light_render_peer_copy", BenchSupport::medianMs([&] {
        const cv::Mat copy = first.photoCopy();
        benchmark::DoNotOptimize(copy.data);
    }));
    BenchSupport::checkOutput("light_render_painted",
                              BenchSupport::worstDifference(
                                  argb, [&](int y) { return theirs.ptr<uchar>(y); }, kWidth, kHeight, 8),
                              3);
}

void BM_LightMove(benchmark::State& state)
{
    const QString path = writePreset();
    FilterLensFlareWorker worker;
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    const Peer peer;
    const QPointF lights[2] = {QPointF(0.8, 0.25), QPointF(0.3, 0.7)};
    int ourTurn = 0, peerTurn = 0;
    worker.process(photo(), request(path, lights[0]), 0, 100);
    QImage ours;
    cv::Mat theirs;
    BenchSupport::compare(
        state, "light_move", [&]() { ours = worker.process(photo(), request(path, lights[++ourTurn % 2]), 0, 100); },
        [&]() { theirs = peer.run(lights[++peerTurn % 2]); });
    worker.setController(nullptr);
    // Both ended at the same light point: the moved render beside OpenCV's.
    const QImage argb = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int worst = ourTurn % 2 == peerTurn % 2
            ? BenchSupport::worstDifference(argb, [&](int y) { return theirs.ptr<uchar>(y); }, kWidth, kHeight, 8)
            : 255;
    BenchSupport::checkOutput("light_move", worst, 6);
}

} // namespace

BENCHMARK(BM_LightRender)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightRenderPainted)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightMove)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightElements)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("threads: %d\n", BenchSupport::threads());
        // The element painters band their canvases on the image worker's pool.
        ThreadUtil::setImageWorkerThreadCount(BenchSupport::threads());
        for (const char* name : {"light_render", "light_render_painted", "light_move"})
            BenchSupport::setGoal(name, 1.0);
    });
}
