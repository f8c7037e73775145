// The lens-flare worker on a 24-megapixel photo beside OpenCV on the same number of threads,
// with a preset of 20 bitmap objects (a 256 x 256 glow placed along the light axis at several
// scales):
// - "light_render": the first render of the preset (caches empty) against cv::warpAffine of
//   each copy onto the photo's size and cv::add into the result;
// - "light_move": the light point moved between two places with warm caches, against the same
//   OpenCV road (it keeps nothing between runs).
// Both sides read the same photo and picture and write a fresh output each run. Prints the
// largest channel difference of the render and "ratio light_render: R", "ratio light_move: R"
// (R = OpenCV's time divided by ours).
#include "BenchSupport.h"

#include "editor/basic/FilterLensFlareWorker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QFile>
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

    Peer()
        : pictureImage(glowPicture())
    {
        picture = cv::Mat(kPicture, kPicture, CV_8UC4, pictureImage.bits(), size_t(pictureImage.bytesPerLine()));
        in = cv::Mat(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(photo().constBits()), size_t(photo().bytesPerLine()));
    }

    cv::Mat run(const QPointF& light) const
    {
        const double factor = std::min(kWidth, kHeight) / 960.0;
        cv::Mat out = in.clone();
        cv::Mat warped;
        for (int i = 0; i < kObjects; ++i) {
            const double m = posOf(i);
            const double x = kWidth * (0.5 + (light.x() - 0.5) * m);
            const double y = kHeight * (0.5 + (light.y() - 0.5) * m);
            const double s = scaleOf(i) * factor;
            const cv::Matx23d affine(s, 0, x - s * kPicture / 2, 0, s, y - s * kPicture / 2);
            cv::warpAffine(picture, warped, affine, in.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
            cv::add(out, warped, out);
        }
        return out;
    }
};

std::map<std::string, std::string> g_check;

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
    g_check["light_render"] = "largest channel difference " + std::to_string(worst);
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
}

} // namespace

BENCHMARK(BM_LightRender)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightMove)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish([] { BenchSupport::printChecks(g_check); });
    return 0;
}
