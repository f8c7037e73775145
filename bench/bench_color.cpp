// The colour adjustment ("Color" with brightness, contrast, saturation and temperature) on a
// 24-megapixel picture beside OpenCV's cv::transform with the same matrix, both on the same number
// of threads, run interleaved. Our side runs the whole mode: image stages (all off), the point
// stages on the identity HALD, and the one "Lut3D" pass over the photo. OpenCV applies the equal
// affine colour matrix (the 3 x 4 colour part of the worker's ColorMatrix, alpha kept) directly,
// over row stripes on the same threads (cv::transform itself runs on one).
// Both make a new output picture per run, as the worker returns one. Prints the largest
// difference from OpenCV's result and "ratio color_24mp: R", R = OpenCV's time / ours.
#include "editor/filter/ColorMatrix.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

int g_difference = 0;

QImage& picture()
{
    static QImage image = BenchSupport::seededPicture(kWidth, kHeight, 4242, [](int x, int y, quint32 s) {
        return 0xff000000u | (quint32((x / 24 + (s >> 30)) & 0xff) << 16) |
               (quint32((y / 16) & 0xff) << 8) | quint32(((x + y) / 40 + (s >> 28)) & 0xff);
    });
    return image;
}

const QVariantMap& parameters()
{
    static const QVariantMap p{{"mode", "Color"}, {"brightness", 12}, {"contrast", 18}, {"saturation", 25},
                               {"temperature", 5200}};
    return p;
}

// The worker's matrix chain for those parameters, as a 4 x 5 OpenCV matrix over B, G, R, A bytes.
cv::Mat opencvMatrix()
{
    ColorMatrix m;
    ColorMatrix step;
    step.setBrightness(0.12f);
    m.postConcat(step);
    step.setContrast(0.18f);
    m.postConcat(step);
    step.setSaturation(1.25f);
    m.postConcat(step);
    step.setTemperature(5200);
    m.postConcat(step);
    // Our rows and columns are R, G, B, A; the pixels' bytes are B, G, R, A.
    const int order[4] = {2, 1, 0, 3};
    cv::Mat out(4, 5, CV_32F, cv::Scalar(0));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            out.at<float>(i, j) = m.m[order[i]][order[j]];
        out.at<float>(i, 4) = m.m[order[i]][4];
    }
    return out;
}

void BM_ColorVsOpenCv(benchmark::State& state)
{
    const int threads = BenchSupport::threads();
    FilterWorkerController controller(threads);
    FilterColorWorker worker;
    worker.setController(&controller);
    QImage& src = picture();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    const cv::Mat matrix = opencvMatrix();
    QImage ours;
    cv::Mat theirs;
    BenchSupport::compare(
        state, "color_24mp",
        [&] {
            ours = worker.process(src, parameters(), 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            // cv::transform runs on one thread; stripes of rows give it the same threads as ours.
            cv::setNumThreads(threads);
            cv::Mat out(in.rows, in.cols, in.type());
            cv::parallel_for_(cv::Range(0, threads), [&](const cv::Range& range) {
                for (int t = range.start; t < range.end; ++t) {
                    const int y0 = in.rows * t / threads, y1 = in.rows * (t + 1) / threads;
                    cv::Mat part = out.rowRange(y0, y1);
                    cv::transform(in.rowRange(y0, y1), part, matrix);
                }
            });
            benchmark::DoNotOptimize(out.data);
            theirs = out;
        });
    const int largest =
            BenchSupport::fullDifference(ours, [&](int y) { return theirs.ptr<uchar>(y); }, src.width(), src.height());
    state.counters["max_diff"] = largest;
    g_difference = largest;
    // The same matrix; OpenCV rounds its float products where the colour worker truncates, and
    // limits colours to alpha after rounding: two levels apart at most.
    BenchSupport::checkOutput("color_24mp", largest, 2);
    BenchSupport::setGoal("color_24mp", 1.15);
}

} // namespace

BENCHMARK(BM_ColorVsOpenCv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    }, [] {
        std::printf("largest difference from OpenCV: %d levels\n", g_difference);
    });
}
