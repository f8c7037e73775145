// The "SuperResolution" worker on a 1024 x 768 photo with the tiny x4 model (one bilinear
// resize a tile): its 9 x 7 tiles, mirrored edge tiles, root-mean-square paste and alpha pass.
// No peer does this work, so it prints "reference superres_1024: T ms". The reference backend's own run of the
// model is no speed goal: the link wraps TensorInterpreter::invoke with a clock, and the rest of
// the worker's time in the same runs is printed as "superres_1024_rest" with its goal of 150 ms
// (what the photo waits for beyond the model runs: a tile's paste runs beside the next tile's
// model run, so only the last one adds to it). The output is checked against OpenCV's: the model
// samples without half-pixel centres (a 3/8 pixel shift on the picture's noise of 7 levels) and
// truncates, so a few levels.
#include "BenchModels.h"
#include "BenchSupport.h"

#include "editor/artistic/FilterSuperResolutionWorker.h"
#include "editor/filter/TensorInterpreter.h"
#include "imageworker/ThreadUtil.h"

#include <QElapsedTimer>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 121);
    return image;
}

QString g_model;
// Filled by the clock around the model's invocations.
double g_invoke_ms = 0;
int g_invokes = 0;
std::vector<double> g_rest, g_model_ms;

void BM_SuperResolution(benchmark::State& state)
{
    cv::setNumThreads(BenchSupport::threads());
    FilterSuperResolutionWorker worker;
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(photo().constBits()), size_t(photo().bytesPerLine()));
    QImage ours;
    cv::Mat theirs;
    // The model's enlargement is other work than any resize: a time, not a ratio. Three runs of
    // about 20 s each on the reference backend; the warm-up's figures are dropped.
    BenchSupport::timeReference(
        state, "superres_1024",
        [&]() {
            g_invoke_ms = 0;
            const double total = BenchSupport::milliseconds([&]() { ours = worker.process(photo(), {}, 0, 100); });
            g_rest.push_back(total - g_invoke_ms);
            g_model_ms.push_back(g_invoke_ms);
        },
        0, 2);
    const int runs = std::max(1, int(g_rest.size()));
    if (g_rest.size() > 1) {
        g_rest.erase(g_rest.begin());
        g_model_ms.erase(g_model_ms.begin());
    }
    // The check's anchor: the plain bilinear enlargement the tiny model stays close to.
    cv::resize(in, theirs, cv::Size(kWidth * 4, kHeight * 4), 0, 0, cv::INTER_LINEAR);

    const QImage argb = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (argb.size() != QSize(kWidth * 4, kHeight * 4)) {
        BenchSupport::checkOutput("superres_1024 size", 255, 0);
        return;
    }
    BenchSupport::checkOutput("superres_1024",
                              BenchSupport::worstDifference(
                                  argb, [&](int y) { return theirs.ptr<uchar>(y); }, argb.width(), argb.height(), 16),
                              6);

    const int tiles = FilterSuperResolutionWorker::tileColumns(kWidth) * FilterSuperResolutionWorker::tileRows(kHeight);
    std::printf("superres_1024: %d tiles, %d model runs a photo\n", tiles, g_invokes / runs);
    BenchSupport::reference("superres_1024_model", BenchSupport::median(g_model_ms));
    BenchSupport::reference("superres_1024_rest", BenchSupport::median(g_rest), 150);
    // Of the rest: reading the model and building its network, once a run as the worker does.
    const double buildMs = BenchSupport::medianMs([]() {
        const QByteArray bytes = TensorInterpreter::readModelFile(g_model).value_or(QByteArray());
        std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(bytes);
        if (interpreter)
            interpreter->allocateTensors();
    });
    BenchSupport::reference("superres_1024_build", buildMs);
}

} // namespace

// The link sends the worker's calls of TensorInterpreter::invoke here (-Wl,--wrap).
extern "C" bool __real__ZN17TensorInterpreter6invokeEv(TensorInterpreter* self);
extern "C" bool __wrap__ZN17TensorInterpreter6invokeEv(TensorInterpreter* self)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = __real__ZN17TensorInterpreter6invokeEv(self);
    g_invoke_ms += double(timer.nsecsElapsed()) / 1e6;
    ++g_invokes;
    return ok;
}

BENCHMARK(BM_SuperResolution)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        g_model = BenchModels::write("res/filter/tensorflow/edsr-16-x4.tflite", {"x4", "--side", "128", "--scale", "4"});
        // The worker's row bands run on the image worker pool: the same thread count as the peer.
        ThreadUtil::setImageWorkerThreadCount(BenchSupport::threads());
        std::printf("threads: %d\n", BenchSupport::threads());
    });
}
