// The colour effects that have no OpenCV call doing their work, each as the program runs it (its
// worker through the band controller) on a 24-megapixel photo-like picture, timed alone:
//   despeckle_24mp            thresholded median of radius 2
//   chromakey_24mp            Lab distance key (the Lab table made afresh each run, as for a new photo)
//   color_replacement_24mp    hue, saturation and lightness moved within a Lab tolerance (same)
//   color_emphasis_24mp       one hue kept, the rest desaturated
//   autocolor_<mode>_24mp     each mode of the "AutoColor" action
//   lut_bake_24mp             the colour adjustment's per-pixel stages baked into a 3D table and
//                             applied; checked against the stages on every pixel (lut_direct_24mp)
//   chromatic_aberration_24mp red/cyan and blue/yellow fringes corrected
// each checked against the same worker on one band thread (bound 0; despeckle, whose ties are
// broken at random, that each pixel comes from its window). Noise is compared with
// OpenCV drawing the same uniform noise (cv::randu) and adding it (cv::add) on the same number of
// threads, runs interleaved; its check is that no level moved further than the noise's half width.
// Reference lines are times; the ratio is OpenCV's time divided by ours.
#include "BenchSupport.h"

#include "editor/workers/FilterAutocolorWorker.h"
#include "editor/color/FilterChromakeyWorker.h"
#include "editor/workers/FilterChromaticAberrationWorker.h"
#include "editor/color/FilterColorEmphasisWorker.h"
#include "editor/color/FilterColorReplacementWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/color/FilterDespeckleWorker.h"
#include "editor/color/FilterNoiseWorker.h"

#include <opencv2/core.hpp>

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const QImage& picture()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 57);
    return image;
}

void BM_Noise(benchmark::State& state)
{
    FilterNoiseWorker worker;
    // Uniform noise: the kernel spreads amount / 4 * 3.984375 levels around each channel.
    constexpr int kAmount = 40;
    const double halfWidth = kAmount * 0.25 * 3.984375 / 2;
    const QVariantMap parameters{{"type", 0}, {"amount", kAmount}, {"mono", false}};
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(picture().constBits()),
                     size_t(picture().bytesPerLine()));
    const int h = int(std::lround(halfWidth));
    cv::Mat noise(kHeight, kWidth, CV_16SC4);
    QImage ours;
    BenchSupport::compare(
            state, "noise_24mp", [&] { ours = worker.process(picture(), parameters, 0, 100); },
            [&] {
                cv::Mat out;
                cv::randu(noise, cv::Scalar(-h, -h, -h, 0), cv::Scalar(h + 1, h + 1, h + 1, 1));
                cv::add(in, noise, out, cv::noArray(), CV_8UC4);
                benchmark::DoNotOptimize(out.data);
            });
    worker.setController(nullptr);
    BenchSupport::setGoal("noise_24mp", 1.0);
    // The picture is opaque: the alpha byte must stay, the colour bytes move by the noise at most.
    const int worst = BenchSupport::worstPointDifference(ours, picture(), [](quint32 p) { return p; }, 50);
    BenchSupport::checkOutput("noise_24mp", worst, int(std::ceil(halfWidth)));
}

void BM_Despeckle(benchmark::State& state)
{
    FilterDespeckleWorker worker;
    constexpr int kRadius = 2;
    // Ties in the median are broken by a generator each band seeds afresh, so the picture depends
    // on the bands: the check is instead that every pixel is one of its window's.
    const QImage ours = BenchSupport::timeWorker(state, "despeckle_24mp", worker, picture(),
                                                 {{"radius", kRadius}, {"black", 7}, {"white", 248}, {"adaptive", false}},
                                                 0, {}, false);
    const BenchSupport::Sample grid{BenchSupport::middle(kWidth, kHeight, 50), 89, 97, 4};
    const int worst = BenchSupport::windowDifference(ours, picture(), grid, kRadius);
    BenchSupport::checkOutput("despeckle_24mp_from_window", worst, 0);
}

void BM_Chromakey(benchmark::State& state)
{
    FilterChromakeyWorker worker;
    const QVariantMap parameters{{"type", 1}, {"color", uint(qRgb(40, 180, 60))}, {"tolerance", 30}, {"feathering", 20}};
    BenchSupport::timeWorker(state, "chromakey_24mp", worker, picture(), parameters, 0,
                             [&] { worker.resetCache(QVariant()); });
}

void BM_ColorReplacement(benchmark::State& state)
{
    FilterColorReplacementWorker worker;
    const QVariantMap parameters{{"color", uint(qRgb(200, 120, 40))}, {"tolerance", 40}, {"hue", 120},
                                 {"saturation", 20}, {"lightness", -10}};
    BenchSupport::timeWorker(state, "color_replacement_24mp", worker, picture(), parameters, 0,
                             [&] { worker.resetCache(QVariant()); });
}

void BM_ColorEmphasis(benchmark::State& state)
{
    FilterColorEmphasisWorker worker;
    const QVariantMap parameters{{"colorList", QVariantList{qlonglong(qRgb(220, 60, 40))}},
                                 {"tolerance", 30},
                                 {"saturationIn", 0.3},
                                 {"saturationOut", -1.0},
                                 {"saturationInAll", false}};
    BenchSupport::timeWorker(state, "color_emphasis_24mp", worker, picture(), parameters);
}

void BM_Autocolor(benchmark::State& state, const char* mode)
{
    FilterAutocolorWorker worker;
    BenchSupport::timeWorker(state, std::string("autocolor_") + mode + "_24mp", worker, picture(),
                             {{"mode", QString::fromLatin1(mode)}, {"threshold", 50}});
}

void BM_LutBake(benchmark::State& state)
{
    // The colour adjustment's per-pixel stages baked into a 3D table through an identity HALD,
    // then the table over the photo; the exact reference is the same stages on every pixel.
    FilterColorWorker worker;
    const QVariantMap stages{{"mode", "Color"}, {"exposure", 20},    {"gamma", 10},      {"vibrance", 15},
                             {"brightness", 5}, {"contrast", 10},    {"saturation", 20}, {"temperature", 5500}};
    QVariantMap direct = stages;
    direct.insert(QStringLiteral("lut3dmode"), QStringLiteral("hald"));
    const QImage baked = BenchSupport::timeWorker(state, "lut_bake_24mp", worker, picture(), stages, 0,
                                                  [&] { worker.resetCache(QVariant()); });
    worker.setController(&BenchSupport::controller());
    QImage exact;
    const double directMs = BenchSupport::medianMs([&] { exact = worker.process(picture(), direct, 0, 100); }, 3);
    worker.setController(nullptr);
    BenchSupport::reference("lut_direct_24mp", directMs);
    // Between the table's 64 steps (4 levels apart) the stages' curvature and the trilinear
    // weights cost a few levels.
    const int worst = baked.size() == exact.size()
            ? BenchSupport::worstDifference(baked, [&](int y) { return exact.constScanLine(y); }, kWidth, kHeight, 50)
            : 255;
    BenchSupport::checkOutput("lut_bake_24mp", worst, 4);
}

void BM_ChromaticAberration(benchmark::State& state)
{
    FilterChromaticAberrationWorker worker;
    BenchSupport::timeWorker(state, "chromatic_aberration_24mp", worker, picture(),
                             {{"redcyan", 40}, {"blueyellow", -30}});
}

} // namespace

BENCHMARK(BM_Noise)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Despeckle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chromakey)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorReplacement)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorEmphasis)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Autocolor, awb, "awb")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Autocolor, yuv, "yuv")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Autocolor, gray, "gray")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Autocolor, retinex, "retinex")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Autocolor, qm, "qm")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Autocolor, awbps, "awbps")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Autocolor, awbxyz, "awbxyz")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LutBake)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChromaticAberration)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d, %d threads\n", kWidth, kHeight, BenchSupport::threads());
    });
}
