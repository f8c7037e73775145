// The basic mode's quarter turns and flips of a 24-megapixel picture beside OpenCV, run
// interleaved with the same number of threads: "Rotate90x" at 90 degrees against cv::rotate and
// "Flip" in x and y against cv::flip. Both sides write into buffers made before the runs.
// Prints "ratio <case>: R", R = OpenCV's time / ours.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchRotate90.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

namespace {

using BenchSupport::controller;
using BenchSupport::threads;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QImage& picture()
{
    static QImage image = BenchSupport::noisePicture(kWidth, kHeight, 3939);
    return image;
}

void BM_Rotate90(benchmark::State& state)
{
    BenchSupport::compareRotate90(state, "rotate90", picture());
}

// Runs "Flip" into a destination made beforehand, as the flip worker does.
void flipCase(benchmark::State& state, const char* name, const char* direction, int cvCode)
{
    QImage& src = picture();
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0xff000000u);
    BenchSupport::KernelInto run;
    run.kernel = QStringLiteral("Flip");
    run.band = {{"direction", QString::fromLatin1(direction)}};
    run.useSource = true;
    run.destination = &ours;
    run.setController(&controller());
    const cv::Mat in(src.height(), src.width(), CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out(kHeight, kWidth, CV_8UC4);
    BenchSupport::compare(
        state, name,
        [&] {
            run.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::flip(in, out, cvCode);
            benchmark::DoNotOptimize(out.data);
        });
    BenchSupport::checkOutput(name, BenchSupport::fullDifference(ours, [&](int y) { return out.ptr<uchar>(y); },
                                                                 kWidth, kHeight),
                              0);
}

// cv::flip's code 1 mirrors left to right (about the y axis), 0 top to bottom.
void BM_FlipX(benchmark::State& state)
{
    flipCase(state, "flip_x", "x", 1);
}

void BM_FlipY(benchmark::State& state)
{
    flipCase(state, "flip_y", "y", 0);
}

} // namespace

BENCHMARK(BM_Rotate90)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipX)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipY)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA turned by 90 degrees and flipped, %d threads for both\n", kWidth, kHeight,
                    threads());
    });
}
