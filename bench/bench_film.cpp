// The film worker on a 24-megapixel photo beside OpenCV on the same number of threads:
// - "film_lut": an RGB look (".acv" file) against cv::LUT with the same table;
// - "film_overlay": an overlay picture file at "multiply" 50 % against the same file read by the
//   same reader, cv::resize to the photo (the cover fit here is a plain 3x zoom), cv::multiply
//   and cv::addWeighted.
// Both sides read the same inputs and write a fresh output each run. Prints whether the look
// results agree, the overlay's largest channel difference, and "ratio film_lut: R",
// "ratio film_overlay: R" (R = OpenCV's time divided by ours).
#include "BenchSupport.h"

#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "editor/film/FilterFilmWorker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>



namespace {

const int kWidth = 6000;
const int kHeight = 4000;
// Bilinear zoom and the multiply blend in integers on our side, in floats on OpenCV's.
const int kOverlayBound = 2;

const QImage& picture()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 64);
    return image;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<std::string, std::string> g_check;

// Our film worker on the shared band threads against peer(photo) on as many OpenCV threads; ours and
// peerOut keep the last results for the checks (the worker stays the caller's, as ours may use it).
template <typename Peer>
void compareFilm(benchmark::State& state, const std::string& name, FilterFilmWorker& worker, const QVariantMap& map,
                 Peer&& peer, QImage& ours, cv::Mat& peerOut)
{
    const QImage& source = picture();
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(source.constBits()), size_t(source.bytesPerLine()));
    BenchSupport::compare(
        state, name, [&]() { ours = worker.process(source, map, 0, 100); }, [&]() { peerOut = peer(in); });
    worker.setController(nullptr);
}

void BM_FilmLut(benchmark::State& state)
{
    Curve curve;
    curve.channel(0)->points = {{0, 8}, {64, 80}, {190, 212}, {255, 250}};
    curve.channel(1)->points = {{0, 0}, {128, 140}, {255, 255}};
    curve.channel(3)->points = {{0, 20}, {128, 118}, {255, 240}};
    const QString path = folder().filePath("look.acv");
    curve.saveFile(path);
    const QVariantMap map{{"mode", "Film"}, {"path", path}, {"strength", 1.0}};
    Lut rgb, hsl;
    FilterFilmWorker::loadLookLuts(map, &rgb, &hsl);
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(0, i) = cv::Vec4b(rgb.blue[i], rgb.green[i], rgb.red[i], uchar(i));

    FilterFilmWorker worker;
    QImage ours;
    cv::Mat peer;
    compareFilm(
        state, "film_lut", worker, map,
        [&](const cv::Mat& in) {
            cv::Mat out;
            cv::LUT(in, table, out);
            return out;
        },
        ours, peer);
    const int worst = ours.size() == QSize(kWidth, kHeight) && peer.rows == kHeight && peer.cols == kWidth
                          ? BenchSupport::fullDifference(ours, [&](int y) { return peer.ptr<uchar>(y); }, kWidth,
                                                         kHeight)
                          : 256;
    g_check["film_lut"] = worst == 0 ? "results agree" : "results DIFFER";
    // The same table over the same bytes.
    BenchSupport::checkOutput("film_lut", worst, 0);
}

void BM_FilmOverlay(benchmark::State& state)
{
    // A third of the photo's size each way: the cover fit zooms it by exactly 3.
    const QImage layer = BenchSupport::photoPicture(kWidth / 3, kHeight / 3, 9).convertToFormat(QImage::Format_RGB32);
    const QString path = folder().filePath("overlay.png");
    layer.save(path, "PNG", 10);
    const QVariantMap map{{"mode", "Overlay"}, {"path", path}, {"blend", "multiply"}, {"opacity", 50}};

    FilterFilmWorker worker;
    QImage ours;
    cv::Mat peer;
    compareFilm(
        state, "film_overlay", worker, map,
        [&](const cv::Mat& in) {
            QImageReader reader(path);
            const QImage read = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const cv::Mat small(read.height(), read.width(), CV_8UC4, const_cast<uchar*>(read.constBits()),
                                size_t(read.bytesPerLine()));
            cv::Mat placed, product, out;
            cv::resize(small, placed, cv::Size(kWidth, kHeight), 0, 0, cv::INTER_LINEAR);
            cv::multiply(in, placed, product, 1.0 / 255.0);
            cv::addWeighted(in, 0.5, product, 0.5, 0.0, out);
            return out;
        },
        ours, peer);
    const int worst = BenchSupport::worstDifference(
        ours, [&](int y) { return peer.ptr<uchar>(y); }, kWidth, kHeight, 8);
    g_check["film_overlay"] = "largest channel difference " + std::to_string(worst);
    BenchSupport::checkOutput("film_overlay", worst, kOverlayBound);
}

} // namespace

BENCHMARK(BM_FilmLut)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilmOverlay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish([] { BenchSupport::printChecks(g_check); });
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
