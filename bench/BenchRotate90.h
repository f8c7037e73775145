#pragma once
// The quarter turn beside cv::rotate, measured by both rotation benchmarks.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <QImage>

#include <string>

namespace BenchSupport {

// "Rotate90x" at 90 degrees into a destination made beforehand, as the rotate worker does, against
// cv::rotate clockwise on as many threads. Both turned pictures must agree in their first and
// last rows.
inline void compareRotate90(benchmark::State& state, const std::string& name, QImage& src)
{
    const int w = src.width(), h = src.height();
    QImage ours(h, w, QImage::Format_ARGB32_Premultiplied);
    ours.fill(0xff000000u);
    KernelInto run;
    run.kernel = QStringLiteral("Rotate90x");
    run.band = {{"angle", 90}};
    run.destination = &ours;
    run.setController(&controller());
    const cv::Mat in(h, w, CV_8UC4, src.bits(), size_t(src.bytesPerLine()));
    cv::Mat out(w, h, CV_8UC4);
    compare(
        state, name,
        [&] {
            run.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            cv::setNumThreads(threads());
            cv::rotate(in, out, cv::ROTATE_90_CLOCKWISE);
            benchmark::DoNotOptimize(out.data);
        });
    checkOutput(name, fullDifference(ours, [&](int y) { return out.ptr<uchar>(y); }, h, w), 0);
}

} // namespace BenchSupport
