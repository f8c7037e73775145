// The colour filters that work pixel by pixel, each as the program runs it (its worker through
// the band controller) on a 24-megapixel photo-like picture, beside the OpenCV calls that do the
// same work, on the same number of threads, runs interleaved:
//   color_balance_24mp   "ColorBalance" with its table          cv::LUT with the same table
//   color_table_24mp     the negative colour table ("Lut")       cv::LUT with the same table
//   hue_saturation_24mp  master hue turned by 45 degrees         cv::cvtColor HSV round trip, hue by LUT
//   channel_mixer_24mp   "ChannelMixer"                          cv::transform with the same matrix
//   threshold_24mp       "ThresholdOtsu" at a fixed level        cv::cvtColor to grey, cv::threshold, back to BGRA
//   gradient_map_24mp    "GradientMap" with the ramp's table     cv::cvtColor to grey, cv::applyColorMap, to BGRA
//   posterize_24mp       hard mix of the picture with itself     cv::LUT with the two-level table
// Selective colour and black and white have no peer doing their work: they print reference
// times, and their check is the same picture from one band thread. Every ratio is OpenCV's time
// divided by ours (above 1: we are faster); every case checks its output against the peer's or
// an exact reference with a stated bound.
#include "BenchSupport.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/Lut.h"
#include "editor/workers/FilterBlendImageWorker.h"
#include "editor/color/FilterBWAdjustWorker.h"
#include "editor/color/FilterChannelMixerWorker.h"
#include "editor/color/FilterColorBalanceWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/color/FilterGradientMapWorker.h"
#include "editor/color/FilterHueSaturationWorker.h"
#include "editor/color/FilterSelectiveColorWorker.h"
#include "editor/workers/FilterThresholdWorker.h"
#include "editor/filter/ColorUtil.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBorder = 50;

const QImage& picture()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 91);
    return image;
}

cv::Mat matOf(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

int worstAgainstPeer(const QImage& ours, const cv::Mat& peer)
{
    if (ours.size() != QSize(peer.cols, peer.rows) || peer.type() != CV_8UC4)
        return 255;
    return BenchSupport::worstDifference(ours, [&](int y) { return peer.ptr<uchar>(y); }, kWidth, kHeight, kBorder);
}

// Our worker through the band controller beside the peer, interleaved; ours' last picture.
template <typename Peer>
QImage compareWorker(benchmark::State& state, const std::string& name, FilterWorker& worker,
                     const QVariantMap& parameters, Peer&& peer)
{
    worker.setController(&BenchSupport::controller());
    cv::setNumThreads(BenchSupport::threads());
    QImage ours;
    BenchSupport::compare(state, name, [&] { ours = worker.process(picture(), parameters, 0, 100); }, peer);
    worker.setController(nullptr);
    BenchSupport::setGoal(name, 1.0);
    return ours;
}

cv::Mat tableMat(const Lut& lut)
{
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(0, i) = cv::Vec4b(lut.blue[i], lut.green[i], lut.red[i], uchar(i));
    return table;
}

void BM_ColorBalance(benchmark::State& state)
{
    FilterColorBalanceWorker worker;
    const QVariantMap parameters{{"red0", 20}, {"blue0", -15}, {"green1", 25}, {"red1", -10},
                                 {"blue2", 30}, {"preserve_luminosity", false}};
    const cv::Mat in = matOf(picture());
    const cv::Mat table = tableMat(FilterColorBalanceWorker::tableFor(parameters));
    cv::Mat peer;
    const QImage ours = compareWorker(state, "color_balance_24mp", worker, parameters, [&] {
        // A new output each run, as the worker returns a new picture; the kept matrix it had
        // made the peer skip the first touch of 96 MB that ours pays.
        cv::Mat out;
        cv::LUT(in, table, out);
        peer = out;
    });
    BenchSupport::checkOutput("color_balance_24mp", worstAgainstPeer(ours, peer), 0);
    BenchSupport::setGoal("color_balance_24mp", 1.15);
}

void BM_ColorTable(benchmark::State& state)
{
    FilterColorWorker worker;
    const QVariantMap parameters{{"mode", "Negative"}};
    Lut lut;
    lut.setInvert();
    const cv::Mat in = matOf(picture());
    const cv::Mat table = tableMat(lut);
    cv::Mat peer;
    const QImage ours = compareWorker(state, "color_table_24mp", worker, parameters, [&] {
        cv::Mat out;
        cv::LUT(in, table, out);
        peer = out;
    });
    BenchSupport::checkOutput("color_table_24mp", worstAgainstPeer(ours, peer), 0);
}

// The pixel's hue turned by 45 degrees in doubles, rounded once at the end.
quint32 turnedHue(quint32 p)
{
    const double r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), c = mx - mn;
    if (c == 0)
        return p;
    double h = mx == r ? (g - b) / c : (mx == g ? 2 + (b - r) / c : 4 + (r - g) / c);
    h = std::fmod(h * 60 + 45 + 720, 360) / 60;
    const double x = c * (1 - std::abs(std::fmod(h, 2) - 1));
    double rgb[3];
    const int sector = int(h) % 6;
    const double table[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::lround(table[sector][i] + mn);
    return (p & 0xff000000u) | (quint32(rgb[0]) << 16) | (quint32(rgb[1]) << 8) | quint32(rgb[2]);
}

void BM_HueSaturation(benchmark::State& state)
{
    FilterHueSaturationWorker worker;
    // The master slot alone, hue turned by 45 degrees: 32 steps of OpenCV's full-range hue byte.
    const QVariantMap parameters{{"process", 1},  {"channel", 1},  {"opacity", 100},
                                 {"hue0", 45},    {"saturation0", 0}, {"lightness0", 0}};
    cv::Mat hueTurn(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        hueTurn.at<cv::Vec3b>(0, i) = cv::Vec3b(uchar((i + 32) & 0xff), uchar(i), uchar(i));
    const cv::Mat in = matOf(picture());
    cv::Mat peer;
    const QImage ours = compareWorker(state, "hue_saturation_24mp", worker, parameters, [&] {
        cv::Mat bgr, hsv, out;
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
        cv::LUT(hsv, hueTurn, hsv);
        cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR_FULL);
        cv::cvtColor(bgr, out, cv::COLOR_BGR2BGRA);
        peer = out;
    });
    // The two round their hues differently (OpenCV to 1.4 degrees), so ours is checked against the
    // exact turn in doubles: whole degrees and byte saturation and value cost ours up to 2 levels
    // each at full chroma.
    const int worst = BenchSupport::worstPointDifference(ours, picture(), turnedHue, kBorder);
    BenchSupport::checkOutput("hue_saturation_24mp", worst, 4);
}

void BM_ChannelMixer(benchmark::State& state)
{
    FilterChannelMixerWorker worker;
    const int m[3][4] = {{80, 30, -10, 5}, {10, 70, 20, 0}, {-5, 25, 90, -3}}; // r, g, b weights, constant
    const QVariantMap parameters{{"rr", m[0][0]}, {"rg", m[0][1]}, {"rb", m[0][2]}, {"cr", m[0][3]},
                                 {"gr", m[1][0]}, {"gg", m[1][1]}, {"gb", m[1][2]}, {"cg", m[1][3]},
                                 {"br", m[2][0]}, {"bg", m[2][1]}, {"bb", m[2][2]}, {"cb", m[2][3]},
                                 {"mono", false}};
    // BGRA in and out: each output row weighs blue, green, red, alpha and adds the constant.
    cv::Matx<float, 4, 5> matrix = cv::Matx<float, 4, 5>::zeros();
    const int order[3] = {2, 1, 0}; // output blue comes from the blue row of the mixer
    for (int o = 0; o < 3; ++o) {
        const int* row = m[order[o]];
        matrix(o, 0) = row[2] / 100.0f;
        matrix(o, 1) = row[1] / 100.0f;
        matrix(o, 2) = row[0] / 100.0f;
        matrix(o, 4) = row[3] * 2.55f;
    }
    matrix(3, 3) = 1.0f;
    const cv::Mat in = matOf(picture());
    cv::Mat peer;
    const QImage ours = compareWorker(state, "channel_mixer_24mp", worker, parameters, [&] {
        cv::Mat out;
        cv::transform(in, out, matrix);
        peer = out;
    });
    // Ours truncates each channel, OpenCV rounds.
    BenchSupport::checkOutput("channel_mixer_24mp", worstAgainstPeer(ours, peer), 1);
}

void BM_Threshold(benchmark::State& state)
{
    FilterThresholdWorker worker;
    constexpr int kLevel = 128;
    const QVariantMap parameters{{"threshold", kLevel}, {"blur", 0}, {"adaptive", false}};
    const cv::Mat in = matOf(picture());
    cv::Mat peer;
    const QImage ours = compareWorker(state, "threshold_24mp", worker, parameters, [&] {
        cv::Mat grey, binary, out;
        cv::cvtColor(in, grey, cv::COLOR_BGRA2GRAY);
        cv::threshold(grey, binary, kLevel - 1, 255, cv::THRESH_BINARY);
        cv::cvtColor(binary, out, cv::COLOR_GRAY2BGRA);
        peer = out;
    });
    // OpenCV weighs the channels as Rec. 601, ours by 11/16/5 of 32: the check is the exact grey
    // of our weights at the level.
    const int worst = BenchSupport::worstPointDifference(ours, picture(), [](quint32 p) {
        const int l = (11 * int((p >> 16) & 0xff) + 16 * int((p >> 8) & 0xff) + 5 * int(p & 0xff)) >> 5;
        return l < kLevel ? 0xff000000u : 0xffffffffu;
    }, kBorder);
    BenchSupport::checkOutput("threshold_24mp", worst, 0);
}

void BM_GradientMap(benchmark::State& state)
{
    FilterGradientMapWorker worker;
    QLinearGradient ramp(0, 0, 1, 0);
    ramp.setColorAt(0.0, QColor(20, 10, 90));
    ramp.setColorAt(0.45, QColor(230, 110, 30));
    ramp.setColorAt(1.0, QColor(255, 250, 220));
    const QVariantMap parameters{{"gradientColor", QVariant::fromValue(QGradient(ramp))},
                                 {"smoothness", 0}, {"reverse", false}, {"blend", ""}, {"alpha", 100}};
    const QVector<quint32> colors = FilterGradientMapWorker::colorTable(parameters);
    cv::Mat userColor(256, 1, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        const quint32 c = colors[i];
        userColor.at<cv::Vec3b>(i, 0) = cv::Vec3b(uchar(c & 0xff), uchar((c >> 8) & 0xff), uchar((c >> 16) & 0xff));
    }
    // The largest colour step between neighbouring entries of the table.
    const auto entry = [&](int i, int, int c) { return int((colors[i] >> (8 * c)) & 0xff); };
    const int step = BenchSupport::difference({QRect(1, 0, 255, 1), 1, 1, 3}, entry,
                                              [&](int i, int y, int c) { return entry(i - 1, y, c); })
            .levels();
    const cv::Mat in = matOf(picture());
    cv::Mat peer;
    const QImage ours = compareWorker(state, "gradient_map_24mp", worker, parameters, [&] {
        cv::Mat grey, mapped, out;
        cv::cvtColor(in, grey, cv::COLOR_BGRA2GRAY);
        cv::applyColorMap(grey, mapped, userColor);
        cv::cvtColor(mapped, out, cv::COLOR_BGR2BGRA);
        peer = out;
    });
    // Ours truncates the grey, OpenCV rounds it: one entry of the table apart at most.
    BenchSupport::checkOutput("gradient_map_24mp", worstAgainstPeer(ours, peer), step);
}

void BM_Posterize(benchmark::State& state)
{
    FilterBlendImageWorker worker;
    const QVariantMap parameters{{"alpha", 100}, {"blend", ColorUtil::blendModeName(ColorUtil::HardMix)}, {"blur", 0}};
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i) {
        const uchar v = i >= 128 ? 255 : 0;
        table.at<cv::Vec4b>(0, i) = cv::Vec4b(v, v, v, uchar(i));
    }
    const cv::Mat in = matOf(picture());
    cv::Mat peer;
    const QImage ours = compareWorker(state, "posterize_24mp", worker, parameters, [&] {
        cv::Mat out;
        cv::LUT(in, table, out);
        peer = out;
    });
    BenchSupport::checkOutput("posterize_24mp", worstAgainstPeer(ours, peer), 0);
}

void BM_SelectiveColor(benchmark::State& state)
{
    FilterSelectiveColorWorker worker;
    QVariantMap parameters{{"process", 1}, {"channel", 9}, {"relative", true}, {"opacity", 100}};
    const int shifts[9][4] = {{-20, 10, 15, 0}, {0, -15, 20, 5}, {10, 0, -25, 0}, {15, 20, 0, -5}, {-10, 5, 0, 10},
                              {0, 15, -10, 0},  {5, 0, 0, -10}, {0, 0, 10, 5},   {-5, -5, 0, 15}};
    for (int i = 0; i < 9; ++i) {
        parameters.insert(QStringLiteral("cyan%1").arg(i), shifts[i][0]);
        parameters.insert(QStringLiteral("magenta%1").arg(i), shifts[i][1]);
        parameters.insert(QStringLiteral("yellow%1").arg(i), shifts[i][2]);
        parameters.insert(QStringLiteral("black%1").arg(i), shifts[i][3]);
    }
    BenchSupport::timeWorker(state, "selective_color_24mp", worker, picture(), parameters);
}

void BM_BlackWhite(benchmark::State& state)
{
    FilterBWAdjustWorker worker;
    const QVariantMap parameters{{"red", 40}, {"yellow", 60}, {"green", 40}, {"cyan", 60},
                                 {"blue", 20}, {"magenta", 80}, {"tint", false}};
    BenchSupport::timeWorker(state, "black_white_24mp", worker, picture(), parameters);
}

} // namespace

BENCHMARK(BM_ColorBalance)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorTable)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HueSaturation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelMixer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectiveColor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlackWhite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Threshold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientMap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Posterize)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    });
}
