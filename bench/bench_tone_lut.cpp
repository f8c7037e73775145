// The curves and levels workers on a 24-megapixel picture beside OpenCV's cv::LUT with the same
// table on the same number of threads. Both sides read the same picture and write a fresh
// output each run (the worker returns a new image, so the peer gets a new cv::Mat too). Prints
// whether the results agree and "ratio curve_24mp: R" and "ratio level_24mp: R", R = OpenCV's
// time divided by ours.
#include "BenchSupport.h"

#include "common/pickers/Curve.h"
#include "editor/color/FilterCurveWorker.h"
#include "editor/color/FilterLevelWorker.h"
#include "editor/workers/Level.h"

#include <opencv2/core.hpp>

#include <QCoreApplication>


namespace {

const int kWidth = 6000;
const int kHeight = 4000;

const QImage& picture()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 36);
    return image;
}

// The same table for OpenCV: blue, green, red, alpha per entry (the picture's byte order).
cv::Mat peerTable(const Lut& lut)
{
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(0, i) = cv::Vec4b(lut.blue[i], lut.green[i], lut.red[i], uchar(i));
    return table;
}

std::map<std::string, bool> g_same;

void compareWorker(benchmark::State& state, const std::string& name, FilterWorker& worker,
                   const QVariantMap& parameters, const Lut& lut)
{
    const QImage& source = picture();
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(source.constBits()), size_t(source.bytesPerLine()));
    const cv::Mat table = peerTable(lut);
    QImage ours;
    cv::Mat peer;
    auto runOurs = [&]() { ours = worker.process(source, parameters, 0, 100); };
    auto runPeer = [&]() {
        cv::Mat out;
        cv::LUT(in, table, out);
        peer = out;
    };
    BenchSupport::compare(state, name, runOurs, runPeer);
    worker.setController(nullptr);
    const bool sized = ours.width() == kWidth && ours.height() == kHeight && peer.rows == kHeight &&
                       peer.cols == kWidth;
    const int worst = sized ? BenchSupport::fullDifference(
                                  ours, [&](int y) { return peer.ptr<uchar>(y); }, kWidth, kHeight)
                            : 256;
    g_same[name] = worst == 0;
    // The same table over the same bytes: every pixel alike.
    BenchSupport::checkOutput(name, worst, 0);
}

void BM_Curve(benchmark::State& state)
{
    Curve::registerMetaType();
    Curve curve;
    curve.channel(0)->points = {{0, 0}, {64, 90}, {190, 210}, {255, 255}};
    curve.channel(1)->points = {{0, 10}, {128, 120}, {255, 250}};
    FilterCurveWorker worker;
    compareWorker(state, "curve_24mp", worker, {{"curve", QVariant::fromValue(curve)}, {"amount", 80}},
                  curve.toLut(0.8));
}

void BM_Level(benchmark::State& state)
{
    Level::registerMetaType();
    Level level;
    level.channel(0)->setInputHigh(230);
    level.channel(0)->setInputLow(20);
    level.channel(0)->setGamma(1.4f);
    level.channel(3)->setOutputHigh(220);
    FilterLevelWorker worker;
    compareWorker(state, "level_24mp", worker, {{"level", QVariant::fromValue(level)}}, level.toLut());
}

} // namespace

BENCHMARK(BM_Curve)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish([] {
        std::printf("threads: %d\n", BenchSupport::threads());
        for (const auto& [name, same] : g_same)
            std::printf("%s: results %s\n", name.c_str(), same ? "agree" : "DIFFER");
    });
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
