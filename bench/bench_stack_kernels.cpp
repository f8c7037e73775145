// The image-stack and HDR kernels beside OpenCV on 24-megapixel inputs, the same band thread
// count on both sides (OpenCV's own threads set to it), runs interleaved, medians kept, each
// output checked (a "check" line with its bound; over the bound the run fails):
// - "HDRPyramidDown" and "HDRPyramidUp" of a CV_32FC3 matrix beside cv::pyrDown and cv::pyrUp,
//   which compute the same levels bit for bit: "ratio pyramid_down_24mp: R", "ratio pyramid_up_24mp: R";
// - the exposure fusion of three frames ("HDRCalcsWeights", "HDRApplyWeights" and the pyramids)
//   and cv::MergeMertens at contrast and saturation weights 1 and exposure weight 0, as ours
//   weighs, on the same pixels: ours converts the 8-bit frames to floats with "HDRArrayConvert"
//   as the HDR merge does, OpenCV converts them itself. MergeMertens takes its grey for the
//   contrast weight as from red, green, blue (COLOR_RGB2GRAY) while ours reads blue, green, red
//   frames, so it is handed the frames in red, green, blue order and its result is turned back
//   for the check: the same merge, whose values agree within a level but where rounding alone
//   decides the weights.
//   "ratio exposure_fusion_3x24mp: R"; the pyramid steps are checked at the odd sizes its
//   levels reach;
// - "HDRSaturation" beside cv::cvtColor to HSV_FULL and back on the same pixels, checked against
//   the step written plainly: "ratio hdr_saturation_24mp: R".
// R = OpenCV's time divided by ours; the goal is R >= 1 for each ratio.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "tools/stack/FilterImageStacksWorker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;


// A photo as both merges take it: blue, green, red bytes, the exposure scaled by gain.
cv::Mat byteFrame(quint32 seed, double gain)
{
    const QImage src = BenchSupport::photoPicture(kWidth, kHeight, seed);
    const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()),
                     size_t(src.bytesPerLine()));
    cv::Mat bgr, out;
    cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
    bgr.convertTo(out, CV_8UC3, gain, 0.0);
    return out;
}

// The same bytes as floats 0..255, as our merge holds them.
cv::Mat floatOf(const cv::Mat& bytes)
{
    cv::Mat out;
    bytes.convertTo(out, CV_32FC3);
    return out;
}

const cv::Mat& frame24()
{
    static const cv::Mat m = floatOf(byteFrame(61, 1.0));
    return m;
}

// Three exposures of one scene.
const std::vector<cv::Mat>& exposuresBytes()
{
    static const std::vector<cv::Mat> frames{byteFrame(62, 0.5), byteFrame(62, 1.0), byteFrame(62, 1.8)};
    return frames;
}

const std::vector<cv::Mat>& exposures()
{
    static const std::vector<cv::Mat> frames{floatOf(exposuresBytes()[0]), floatOf(exposuresBytes()[1]),
                                             floatOf(exposuresBytes()[2])};
    return frames;
}

FilterImageStacksWorker& stackWorker()
{
    static FilterImageStacksWorker worker;
    worker.setController(&BenchSupport::controller());
    return worker;
}

// The largest difference of two float matrices in levels of `scale` (1 for 0..255 values, 255
// for 0..1), rounded up, so any difference of bit-equal work counts.
int floatLevels(const cv::Mat& ours, const cv::Mat& peer, double scale)
{
    if (ours.size() != peer.size() || ours.type() != peer.type())
        return 1 << 30;
    return int(std::ceil(cv::norm(ours, peer, cv::NORM_INF) * scale));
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
    BenchSupport::checkOutput("pyramid_down_24mp", floatLevels(ours, peer, 1.0), 0);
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
    BenchSupport::checkOutput("pyramid_up_24mp", floatLevels(ours, peer, 1.0), 0);
}

// Runs one kernel over a count of items on the shared controller.
class ItemRunner : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// The pyramid steps at the odd sizes the fusion's levels reach (a 375-pixel level from 188, a
// 125-pixel one from 63), beside cv::pyrDown and cv::pyrUp: bit for bit.
void checkOddPyramids()
{
    int worstDown = 0, worstUp = 0;
    for (const cv::Size size : {cv::Size(375, 125), cv::Size(47, 63), cv::Size(3, 5), cv::Size(188, 63)}) {
        const cv::Mat small = frame24()(cv::Rect(1000, 1000, size.width, size.height)).clone();
        cv::Mat ours, peer;
        const cv::Size down((size.width + 1) / 2, (size.height + 1) / 2);
        stackWorker().pyramidDown(small, ours, down, 0, 100);
        cv::pyrDown(small, peer, down);
        worstDown = std::max(worstDown, floatLevels(ours, peer, 1.0));
        const cv::Size up(2 * size.width - 1, 2 * size.height - 1);
        stackWorker().pyramidUp(small, ours, up, 0, 100);
        cv::pyrUp(small, peer, up);
        worstUp = std::max(worstUp, floatLevels(ours, peer, 1.0));
    }
    BenchSupport::checkOutput("pyramid_down_odd_sizes", worstDown, 0);
    BenchSupport::checkOutput("pyramid_up_odd_sizes", worstUp, 0);
}

void BM_ExposureFusion(benchmark::State& state)
{
    checkOddPyramids();
    // Our merge weighs contrast and saturation and leaves the exposure weight out (exponent 0).
    cv::Ptr<cv::MergeMertens> mertens = cv::createMergeMertens(1.0f, 1.0f, 0.0f);
    std::vector<cv::Mat> rgbFrames;
    for (const cv::Mat& f : exposuresBytes()) {
        cv::Mat rgb;
        cv::cvtColor(f, rgb, cv::COLOR_BGR2RGB);
        rgbFrames.push_back(rgb);
    }
    ItemRunner runner;
    runner.setController(&BenchSupport::controller());
    cv::Mat ours, peer;
    const auto oursRun = [&] {
        std::vector<cv::Mat> frames;
        for (const cv::Mat& bytes : exposuresBytes()) {
            cv::Mat floats(bytes.rows, bytes.cols, CV_32FC3);
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("HDRArrayConvert");
            runner.runKernelN(&request,
                              {{"stype", CV_8UC3}, {"dtype", CV_32FC3},
                               {"src", QVariant::fromValue(static_cast<void*>(bytes.data))},
                               {"dst", QVariant::fromValue(static_cast<void*>(floats.data))},
                               {"width", bytes.cols}, {"channels", 3}},
                              bytes.rows, 0, 100);
            frames.push_back(floats);
        }
        stackWorker().fuseExposures(frames, ours, 0, 100);
        benchmark::DoNotOptimize(ours.data);
    };
    const auto peerRun = [&] {
        cv::setNumThreads(BenchSupport::threads());
        mertens->process(rgbFrames, peer);
        benchmark::DoNotOptimize(peer.data);
    };
    BenchSupport::compare(state, "exposure_fusion_3x24mp", oursRun, peerRun);
    cv::Mat peerBgr;
    cv::cvtColor(peer, peerBgr, cv::COLOR_RGB2BGR);
    // Where every frame's contrast is at the level of float rounding the weights are decided by
    // the last bit of the grey, which the two sum in other orders (OpenCV's grey adds red first,
    // ours green, as its step is defined): the normalised weights flip there, a pixel or two of
    // such places moves the merge by tens of levels there. Their share is printed.
    cv::Mat decided = cv::Mat::zeros(kHeight, kWidth, CV_8U);
    for (const cv::Mat& bytes : exposuresBytes()) {
        cv::Mat f, grey, contrast;
        bytes.convertTo(f, CV_32F, 1.0f / 255.0f);
        stackWorker().toGray(f, grey, 0, 100);
        cv::Laplacian(grey, contrast, CV_32F);
        decided |= cv::abs(contrast) > 1e-5f;
    }
    cv::Mat undecided;
    cv::erode(decided, undecided, cv::Mat::ones(33, 33, CV_8U));
    undecided = undecided == 0;
    cv::Mat diff;
    cv::absdiff(ours.reshape(1), peerBgr.reshape(1), diff);
    double all = 0;
    cv::minMaxLoc(diff.reshape(1), nullptr, &all);
    const cv::Mat over = diff.reshape(1) > 1.0 / 255;
    const double overShare = cv::countNonZero(over) / double(over.total());
    std::printf("exposure_fusion_3x24mp: %.4f %% of the pixels undecided by rounding, where the merges part by up to "
                "%d levels; %.4f %% of the values part by more than a level\n",
                100.0 * cv::countNonZero(undecided) / double(undecided.total()), int(std::ceil(all * 255)),
                100.0 * overShare);
    // Elsewhere float sums taken in other orders (OpenCV adds its frames' weights from several
    // threads) part by a level; coarse levels carry a flip's trace a little beyond those places,
    // so the check counts the values more than a level apart, in parts per million.
    BenchSupport::checkOutput("exposure_fusion_3x24mp_ppm_over_1_level", int(std::ceil(overShare * 1e6)), 20);
}

// The saturation step written plainly from its definition, with the division and rounding of
// doubles, as the exact reference of the kernel's integer road.
void plainSaturation(uchar* image, const uchar* saved, qsizetype pixels, int saturation)
{
    saturation = std::clamp(saturation, -100, 100);
    const int L = saturation > 0 ? saturation : saturation + 100;
    const int D = 100 - L;
    for (qsizetype k = 0; k < pixels; ++k) {
        uchar* p = image + k * 4;
        const uchar* o = saved + k * 3;
        const unsigned omax = std::max({o[0], o[1], o[2]});
        const unsigned omin = std::min({o[0], o[1], o[2]});
        const unsigned so = omax == 0 ? 0u : (omax - omin) * 255u / omax;
        const int p0 = p[0], p1 = p[1], p2 = p[2];
        const int v = std::max({p0, p1, p2});
        const int c = v - std::min({p0, p1, p2});
        const unsigned s = v == 0 ? 0u : unsigned(c) * 255u / unsigned(v);
        int h = 0;
        if (v != 0 && c != 0) {
            if (v == p0)
                h = ((p1 - p2) * 4096 / c + 24576) % 24576;
            else if (v == p1)
                h = (p2 - p0) * 4096 / c + 8192;
            else
                h = (p0 - p1) * 4096 / c + 16384;
        }
        double sn;
        if (saturation > 0) {
            sn = std::floor((1.0 - v / 255.0) * ((255.0 - s) * 0.5) * L / 100.0 + s + 0.5);
        } else {
            sn = std::floor(((100.0 - D) * s + double(so) * D) / 100.0 + 0.5);
            if (unsigned(v) > omax) {
                const unsigned scaled = unsigned(sn) * omax / unsigned(v + 1);
                sn = std::floor((double(scaled) * D + L * sn) / 100.0 + 0.5);
            }
        }
        const int sat = std::clamp(int(sn), 0, 255);
        if (sat == 0) {
            p[0] = p[1] = p[2] = uchar(v);
            continue;
        }
        const int f = (h >> 4) & 255;
        const int pp = (v * (255 - sat)) >> 8;
        const int qq = (v * (65535 - f * sat)) >> 16;
        const int tt = (v * (65535 - (255 - f) * sat)) >> 16;
        const int sector = (h >> 12) % 6;
        const int b[6][3] = {{v, tt, pp}, {qq, v, pp}, {pp, v, tt}, {pp, qq, v}, {tt, pp, v}, {v, pp, qq}};
        p[0] = uchar(b[sector][0]);
        p[1] = uchar(b[sector][1]);
        p[2] = uchar(b[sector][2]);
    }
}

void runSaturation(ItemRunner& runner, cv::Mat& working, const cv::Mat& saved, int saturation)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("HDRSaturation");
    runner.runKernelN(&request,
                      {{"image", QVariant::fromValue(static_cast<void*>(working.data))},
                       {"srcimage", QVariant::fromValue(static_cast<void*>(saved.data))},
                       {"saturation", saturation}},
                      int(working.total()), 0, 100);
}

void BM_HdrSaturation(benchmark::State& state)
{
    const cv::Mat& bgr = exposuresBytes()[1];
    // The working image at 4 bytes a pixel, made a little more colourful than its saved copy.
    cv::Mat start;
    cv::cvtColor(bgr, start, cv::COLOR_BGR2BGRA);
    start.convertTo(start, CV_8UC4, 1.1, -8.0);
    ItemRunner runner;
    runner.setController(&BenchSupport::controller());
    // The kernel works in place, so the timed runs go on over their own results: the same
    // pixel count and steps each run; the output is checked on the starting pixels below.
    cv::Mat working = start.clone();
    cv::Mat hsv, back;
    BenchSupport::compare(
        state, "hdr_saturation_24mp",
        [&] {
            runSaturation(runner, working, bgr, -40);
            benchmark::DoNotOptimize(working.data);
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
            cv::cvtColor(hsv, back, cv::COLOR_HSV2BGR_FULL);
            benchmark::DoNotOptimize(back.data);
        });
    // Against the plain definition, lowered and raised.
    int worst = 0;
    for (const int saturation : {-40, 60}) {
        cv::Mat ours = start.clone(), plain = start.clone();
        runSaturation(runner, ours, bgr, saturation);
        plainSaturation(plain.data, bgr.data, qsizetype(plain.total()), saturation);
        worst = std::max(worst, int(cv::norm(ours, plain, cv::NORM_INF)));
    }
    BenchSupport::checkOutput("hdr_saturation_24mp", worst, 0);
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
            for (const char* name : {"pyramid_up_24mp", "hdr_saturation_24mp", "exposure_fusion_3x24mp"})
                BenchSupport::setGoal(name, 1.0);
            BenchSupport::setGoal("pyramid_down_24mp", 1.2);
            frame24();
        });
}
