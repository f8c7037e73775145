// The matting filter's matte (alphaMatte) of a 24-megapixel photo with a generated 384 x 384
// one-layer model (a 1 x 1 convolution: 0.5 + 0.1 times the sum of the three normalised
// channels), beside OpenCV doing the same conversions around the same model run on the same
// threads: cv::resize INTER_AREA to 384 x 384, the per-channel normalisation with
// cv::Mat::convertTo, cv::subtract and cv::divide, the matte's levels, and cv::resize
// INTER_LINEAR back. Both sides read the model file and build their network each run, as the
// filter does. Prints "ratio matting: R" (R = OpenCV's time / ours), goal 1. The photo is
// opaque, so the peer's fourth channel (alpha / 255) is the 1 the filter feeds.
#include "BenchModels.h"
#include "BenchSupport.h"

#include "editor/filter/TensorInterpreter.h"
#include "editor/lines/AlphaMatte.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kSide = 384;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 126);
    return image;
}

QString g_model;

cv::Mat peerMatte(const cv::Mat& in)
{
    const QByteArray bytes = TensorInterpreter::readModelFile(g_model).value_or(QByteArray());
    std::unique_ptr<TensorInterpreter> interpreter = TensorInterpreter::build(bytes);
    if (!interpreter || !interpreter->allocateTensors() || !interpreter->inputData(0) ||
        interpreter->outputCount(0) != qint64(kSide) * kSide)
        return cv::Mat();
    cv::Mat small, unit;
    cv::resize(in, small, cv::Size(kSide, kSide), 0, 0, cv::INTER_AREA);
    small.convertTo(unit, CV_32F, 1 / 255.0);
    cv::subtract(unit, cv::Scalar(0.485, 0.456, 0.406, 0), unit);
    cv::Mat tensor(kSide, kSide, CV_32FC4, interpreter->inputData(0));
    cv::divide(unit, cv::Scalar(0.229, 0.224, 0.225, 1), tensor);
    if (!interpreter->invoke())
        return cv::Mat();
    const cv::Mat values(kSide, kSide, CV_32F, const_cast<float*>(interpreter->outputData(0)));
    cv::Mat levels, out;
    values.convertTo(levels, CV_8U, 255);
    cv::resize(levels, out, in.size(), 0, 0, cv::INTER_LINEAR);
    return out;
}

void BM_Matting(benchmark::State& state)
{
    cv::setNumThreads(BenchSupport::threads());
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(photo().constBits()), size_t(photo().bytesPerLine()));
    QImage ours;
    cv::Mat theirs;
    BenchSupport::compare(
        state, "matting", [&]() { ours = alphaMatte(photo()); }, [&]() { theirs = peerMatte(in); });
    if (ours.size() != photo().size() || theirs.empty()) {
        BenchSupport::checkOutput("matting size", 255, 0);
        return;
    }
    // The grey levels on a sparse grid inside the middle; the range shows the matte is not flat.
    int low = 255, high = 0;
    const auto grey = [&](int x, int y, int) {
        const int a = qBlue(ours.pixel(x, y));
        low = std::min(low, a);
        high = std::max(high, a);
        return a;
    };
    const int worst = BenchSupport::difference({BenchSupport::middle(kWidth, kHeight, 16), 89, 97, 1}, grey,
                                               [&](int x, int y, int) { return theirs.at<uchar>(y, x); })
            .levels();
    std::printf("matting: levels %d..%d\n", low, high);
    // Two area samplers and two bilinear ones over a smooth matte.
    BenchSupport::checkOutput("matting", high - low > 64 ? worst : 255, 3);
}

} // namespace

BENCHMARK(BM_Matting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        g_model = BenchModels::write("res/filter/tensorflow/deep_image_matting.tflite",
                                     {"conv", "--input-shape", "1,384,384,4", "--output-channels", "1", "--weights",
                                      "0.1,0.1,0.1,0", "--bias", "0.5"});
        BenchSupport::setGoal("matting", 1.0);
        std::printf("threads: %d\n", BenchSupport::threads());
    });
}
