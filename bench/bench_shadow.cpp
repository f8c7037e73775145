// The drop shadow of a 6000 x 4000 photo at radius 50 beside OpenCV's Gaussian blur (sigma 25)
// of the same silhouette, coloured the same way. Both sides run on one thread: the shadow is
// made on the generator's one worker thread. Our blur approximates the Gaussian, so each side
// prints a reference time, with the largest difference between the two shadows.
#include "BenchSupport.h"

#include "editor/scene/decoration/DropShadowGenerator.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QGuiApplication>
#include <QPainter>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRadius = 50;

void BM_ShadowVsGaussianBlur(benchmark::State& state)
{
    cv::setNumThreads(1);
    const QImage photo = BenchSupport::photoPicture(kWidth, kHeight, 7);
    const QRectF rect(-kWidth / 2.0 - kRadius, -kHeight / 2.0 - kRadius, kWidth + 2 * kRadius, kHeight + 2 * kRadius);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(-kWidth / 2.0, -kHeight / 2.0, kWidth, kHeight), 200, 200);
    const QColor colour(0, 0, 0, 160);

    // The peer's silhouette: the same clipped photo as an 8-bit coverage mask.
    const QSize size = rect.toAlignedRect().size();
    QImage coverage(size, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.translate(-rect.left(), -rect.top());
        p.setClipPath(clip);
        p.drawImage(QPointF(-kWidth / 2, -kHeight / 2), photo);
    }
    const cv::Mat mask(size.height(), size.width(), CV_8UC1, coverage.bits(), size_t(coverage.bytesPerLine()));
    cv::Mat blurred, out(size.height(), size.width(), CV_8UC4);
    QImage ours;
    // Our blur stands in for a Gaussian with a few cheap passes; cv::GaussianBlur is the exact
    // Gaussian (a 151-tap kernel here). The rims differ by tens of levels and the costs are not
    // those of the same method, so both are plain times.
    BenchSupport::timeReference(state, "shadow_6000x4000", [&] {
        ours = DropShadowGenerator::makeShadowImage(rect, kRadius, colour, photo, clip, QPainterPath(), QBrush());
        benchmark::DoNotOptimize(ours.constBits());
    });
    BenchSupport::reference("cv_gaussian_shadow_6000x4000", BenchSupport::medianMs([&] {
                                cv::GaussianBlur(mask, blurred, cv::Size(0, 0), kRadius / 2.0);
                                // Colour times coverage, premultiplied BGRA, as the shadow image holds it.
                                cv::Mat scaled;
                                blurred.convertTo(scaled, CV_8UC1, colour.alphaF());
                                const cv::Mat zero = cv::Mat::zeros(scaled.size(), CV_8UC1);
                                const cv::Mat planes[] = {zero, zero, zero, scaled};
                                cv::merge(planes, 4, out);
                                benchmark::DoNotOptimize(out.data);
                            }));
    const int worst = ours.size() == size ? BenchSupport::fullDifference(
                                                ours, [&](int y) { return out.ptr<uchar>(y); }, size.width(),
                                                size.height())
                                          : 256;
    // The few box passes against the exact Gaussian: the rims part by tens of levels.
    BenchSupport::checkOutput("shadow_6000x4000", worst, 32);
    // Both shadows are dense in the middle and fade out at the canvas edge.
    state.counters["ours_centre_alpha"] = qAlpha(ours.pixel(size.width() / 2, size.height() / 2));
    state.counters["peer_centre_alpha"] = out.at<cv::Vec4b>(size.height() / 2, size.width() / 2)[3];
}

} // namespace

BENCHMARK(BM_ShadowVsGaussianBlur)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("shadow of %dx%d at radius %d, 1 thread for both\n", kWidth, kHeight, kRadius);
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
