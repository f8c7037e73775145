// The sunray page's background mask (FilterSunrayWorker::segmentationMask) of a 24-megapixel
// photo with a generated 257 x 257 one-layer model (a 1 x 1 convolution to 21 scores: class 0
// the blue input, class 1 the red, the rest -1), beside OpenCV doing the same conversions around
// the same model run on the same threads: cv::resize INTER_NEAREST to 257 x 257,
// cv::Mat::convertTo with scale 1/127.5 and shift -1, an argmax over the 21 planes and
// cv::resize INTER_NEAREST back. Both sides read the model file and build their network each
// run, as the worker does. Prints "ratio sunray_mask: R" (R = OpenCV's time / ours), goal 1.
// The masks are compared away from class borders, where the two nearest-pixel samplings may
// pick neighbouring cells.
#include "BenchModels.h"
#include "BenchSupport.h"

#include "editor/filter/TensorInterpreter.h"
#include "imageworker/ThreadUtil.h"
#include "editor/lines/FilterSunrayWorker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kSide = 257;
constexpr int kClasses = FilterSunrayWorker::ClassCount;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 125);
    return image;
}

QString g_model;

// OpenCV's road around the same runner; an empty Mat when the model does not run.
cv::Mat peerMask(const cv::Mat& in)
{
    const QByteArray bytes = TensorInterpreter::readModelFile(g_model).value_or(QByteArray());
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(bytes);
    if (!interpreter || !interpreter->allocateTensors() || !interpreter->inputData(0) ||
        interpreter->outputCount(0) != qint64(kSide) * kSide * kClasses)
        return cv::Mat();
    cv::Mat small, bgr;
    cv::resize(in, small, cv::Size(kSide, kSide), 0, 0, cv::INTER_NEAREST_EXACT);
    cv::cvtColor(small, bgr, cv::COLOR_BGRA2BGR);
    cv::Mat tensor(kSide, kSide, CV_32FC3, interpreter->inputData(0));
    bgr.convertTo(tensor, CV_32F, 1 / 127.5, -1);
    if (!interpreter->invoke())
        return cv::Mat();
    const cv::Mat scores(kSide * kSide, kClasses, CV_32F, const_cast<float*>(interpreter->outputData(0)));
    cv::Mat best, top;
    cv::reduceArgMax(scores, best, 1);
    cv::reduce(scores, top, 1, cv::REDUCE_MAX);
    // Background: class 0 best (the first of equal scores) with a score above 0.
    const cv::Mat background = (best == 0) & (top > 0);
    cv::Mat mask(kSide * kSide, 1, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    mask.setTo(cv::Scalar(255, 255, 255, 255), background);
    cv::Mat out;
    cv::resize(mask.reshape(4, kSide), out, in.size(), 0, 0, cv::INTER_NEAREST_EXACT);
    return out;
}

// The largest difference on a sparse grid where the peer's mask is one class a model cell around.
int worstAwayFromBorders(const QImage& ours, const cv::Mat& theirs)
{
    const int reach = kWidth / kSide + 2;
    const auto oneClass = [&](int x, int y, int) {
        const quint32 v = theirs.at<quint32>(y, x);
        return theirs.at<quint32>(y - reach, x - reach) == v && theirs.at<quint32>(y - reach, x + reach) == v &&
               theirs.at<quint32>(y + reach, x - reach) == v && theirs.at<quint32>(y + reach, x + reach) == v;
    };
    const QRect inside(QPoint(reach, reach), QPoint(kWidth - reach - 1, kHeight - reach - 1));
    return BenchSupport::difference({inside, 89, 97, 4}, BenchSupport::imageRows(ours),
                                    BenchSupport::rows<uchar>([&](int y) { return theirs.ptr<uchar>(y); }, 4), oneClass)
        .levels();
}

void BM_SunrayMask(benchmark::State& state)
{
    cv::setNumThreads(BenchSupport::threads());
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(photo().constBits()), size_t(photo().bytesPerLine()));
    QImage ours;
    cv::Mat theirs;
    BenchSupport::compare(
        state, "sunray_mask", [&]() { ours = FilterSunrayWorker::segmentationMask(photo()); },
        [&]() { theirs = peerMask(in); });
    if (ours.size() != photo().size() || theirs.empty()) {
        BenchSupport::checkOutput("sunray_mask size", 255, 0);
        return;
    }
    const QImage argb = ours.convertToFormat(QImage::Format_ARGB32);
    // Both classes must be present for the check to mean something.
    int white = 0, black = 0;
    for (int y = 0; y < kHeight; y += 50)
        for (int x = 0; x < kWidth; x += 50)
            (qRed(argb.pixel(x, y)) ? white : black)++;
    std::printf("sunray_mask: %d background and %d other samples of %d\n", white, black, white + black);
    BenchSupport::checkOutput("sunray_mask", white && black ? worstAwayFromBorders(argb, theirs) : 255, 0);
}

} // namespace

BENCHMARK(BM_SunrayMask)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        g_model = BenchModels::write("res/filter/tensorflow/deeplabv3_257_mv_gpu.tflite",
                                     {"conv", "--input-shape", "1,257,257,3", "--output-channels", "21", "--weights",
                                      "1,0,0,0,0,1", "--bias", "0,0", "--bias-rest", "-1"});
        BenchSupport::setGoal("sunray_mask", 1.0);
        // The worker's row bands run on the image worker pool: the same thread count as the peer.
        ThreadUtil::setImageWorkerThreadCount(BenchSupport::threads());
        std::printf("threads: %d\n", BenchSupport::threads());
    });
}
