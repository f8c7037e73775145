// The image-stack and HDR kernels beside OpenCV on 24-megapixel inputs, the same band thread
// count on both sides (OpenCV's own threads set to it), runs interleaved, medians kept:
// - "HDRPyramidDown" and "HDRPyramidUp" of a CV_32FC3 matrix beside cv::pyrDown and cv::pyrUp,
//   which compute the same levels: "ratio pyramid_down_24mp: R", "ratio pyramid_up_24mp: R";
// - the exposure fusion of three frames ("HDRCalcsWeights", "HDRApplyWeights" and the pyramids)
//   beside cv::MergeMertens at contrast, saturation and exposure weights 1; each of our runs
//   copies its float frames first, as the merge scales them in place, while OpenCV converts its
//   8-bit frames itself: "ratio exposure_fusion_3x24mp: R";
// - "HDRSaturation" beside cv::cvtColor to HSV_FULL and back on the same pixels:
//   "ratio hdr_saturation_24mp: R".
// R = OpenCV's time divided by ours; the goal is R >= 1 for each.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "tools/stack/FilterImageStacksWorker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

std::map<std::string, std::string>& checks()
{
    static std::map<std::string, std::string> all;
    return all;
}

// A photo as the merge holds it: blue, green, red floats 0..255.
cv::Mat floatFrame(quint32 seed, double gain)
{
    const QImage src = BenchSupport::photoPicture(kWidth, kHeight, seed);
    const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()),
                     size_t(src.bytesPerLine()));
    cv::Mat bgr, out;
    cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
    bgr.convertTo(out, CV_32FC3, gain, 0.0);
    cv::min(out, 255.0, out);
    return out;
}

const cv::Mat& frame24()
{
    static const cv::Mat m = floatFrame(61, 1.0);
    return m;
}

// Three exposures of one scene.
const std::vector<cv::Mat>& exposures()
{
    static const std::vector<cv::Mat> frames{floatFrame(62, 0.5), floatFrame(62, 1.0), floatFrame(62, 1.8)};
    return frames;
}

const std::vector<cv::Mat>& exposuresBytes()
{
    static const std::vector<cv::Mat> frames = [] {
        std::vector<cv::Mat> out;
        for (const cv::Mat& f : exposures()) {
            cv::Mat b;
            f.convertTo(b, CV_8UC3);
            out.push_back(b);
        }
        return out;
    }();
    return frames;
}

FilterImageStacksWorker& stackWorker()
{
    static FilterImageStacksWorker worker;
    worker.setController(&BenchSupport::controller());
    return worker;
}

std::string agreement(const cv::Mat& ours, const cv::Mat& peer)
{
    if (ours.size() != peer.size() || ours.type() != peer.type())
        return "sizes differ";
    char text[96];
    std::snprintf(text, sizeof text, "largest difference %.6g", cv::norm(ours, peer, cv::NORM_INF));
    return text;
}

void BM_PyramidDown(benchmark::State& state)
{
    const cv::Size size((kWidth + 1) / 2, (kHeight + 1) / 2);
    cv::Mat ours, peer;
    BenchSupport::compare(
        state, "pyramid_down_24mp",
        [&] {
            stackWorker().pyramidDown(frame24(), ours, size, 0, 100);
            benchmark::DoNotOptimize(ours.data);
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::pyrDown(frame24(), peer, size);
            benchmark::DoNotOptimize(peer.data);
        });
    checks()["pyramid_down_24mp"] = agreement(ours, peer);
}

void BM_PyramidUp(benchmark::State& state)
{
    const cv::Size size(2 * kWidth, 2 * kHeight);
    cv::Mat ours, peer;
    BenchSupport::compare(
        state, "pyramid_up_24mp",
        [&] {
            stackWorker().pyramidUp(frame24(), ours, size, 0, 100);
            benchmark::DoNotOptimize(ours.data);
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::pyrUp(frame24(), peer, size);
            benchmark::DoNotOptimize(peer.data);
        });
    checks()["pyramid_up_24mp"] = agreement(ours, peer);
}

void BM_ExposureFusion(benchmark::State& state)
{
    cv::Ptr<cv::MergeMertens> mertens = cv::createMergeMertens(1.0f, 1.0f, 1.0f);
    cv::Mat ours, peer;
    BenchSupport::compare(
        state, "exposure_fusion_3x24mp",
        [&] {
            std::vector<cv::Mat> frames;
            for (const cv::Mat& f : exposures())
                frames.push_back(f.clone());
            stackWorker().fuseExposures(frames, ours, 0, 100);
            benchmark::DoNotOptimize(ours.data);
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            mertens->process(exposuresBytes(), peer);
            benchmark::DoNotOptimize(peer.data);
        });
    checks()["exposure_fusion_3x24mp"] = ours.empty() ? "ours is empty" : "both merged";
}

// Runs one kernel over a count of items on the shared controller.
class ItemRunner : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

void BM_HdrSaturation(benchmark::State& state)
{
    const cv::Mat& bgr = exposuresBytes()[1];
    // The working image at 4 bytes a pixel, made a little more colourful than its saved copy.
    cv::Mat working;
    cv::cvtColor(bgr, working, cv::COLOR_BGR2BGRA);
    working.convertTo(working, CV_8UC4, 1.1, -8.0);
    ItemRunner runner;
    runner.setController(&BenchSupport::controller());
    cv::Mat hsv, back;
    BenchSupport::compare(
        state, "hdr_saturation_24mp",
        [&] {
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("HDRSaturation");
            runner.runKernelN(&request,
                              {{"image", QVariant::fromValue(static_cast<void*>(working.data))},
                               {"srcimage", QVariant::fromValue(static_cast<void*>(bgr.data))},
                               {"saturation", -40}},
                              kWidth * kHeight, 0, 100);
            benchmark::DoNotOptimize(working.data);
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
            cv::cvtColor(hsv, back, cv::COLOR_HSV2BGR_FULL);
            benchmark::DoNotOptimize(back.data);
        });
}

} // namespace

BENCHMARK(BM_PyramidDown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyramidUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExposureFusion)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HdrSaturation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(
        argc, argv,
        [] {
            std::printf("%dx%d float frames, %d threads on both sides\n", kWidth, kHeight, BenchSupport::threads());
            frame24();
        },
        [] { BenchSupport::printChecks(checks()); });
}
