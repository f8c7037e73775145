// Focus stacking and frame alignment of the image-stack worker on three 24-megapixel frames, as
// the stacks dialog runs them, the same thread count for OpenCV. No peer stacks focus or aligns
// frames the same way (Laplacian pyramids with a window rule at the base, SURF with a RANSAC
// homography), so both print reference times, beside OpenCV cost anchors:
//   focus_stack_3x24mp             three frames each sharp in one third, fused; checked against the
//                                  sharp picture inside each third
//   focus_stack_pyramids_opencv    the same six-level Laplacian pyramids of the three frames and
//                                  one collapse with cv::pyrDown / cv::pyrUp
//   align_3x24mp                   frames two and three shifted by a few pixels, aligned to the
//                                  first; checked against the first frame
//   align_ecc_opencv               cv::findTransformECC finding one frame's homography (five steps)
#include "BenchSupport.h"

#include "tools/stack/FilterImageStacksAligner.h"
#include "tools/stack/FilterImageStacksWorker.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kLevels = 6; // the worker's count for a 4000-pixel shorter side

const QImage& sharp()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 41);
    return image;
}

cv::Mat matOf(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

// Frame i is sharp in the i-th third of the columns and blurred elsewhere.
const QList<QImage>& focusFrames()
{
    static const QList<QImage> frames = [] {
        cv::Mat blurred;
        cv::GaussianBlur(matOf(sharp()), blurred, cv::Size(0, 0), 4.0);
        QList<QImage> list;
        for (int i = 0; i < 3; ++i) {
            QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < kHeight; ++y) {
                auto* out = reinterpret_cast<quint32*>(frame.scanLine(y));
                const auto* s = reinterpret_cast<const quint32*>(sharp().constScanLine(y));
                const auto* b = blurred.ptr<quint32>(y);
                for (int x = 0; x < kWidth; ++x)
                    out[x] = x / (kWidth / 3) == i ? s[x] : b[x];
            }
            list.append(frame);
        }
        return list;
    }();
    return frames;
}

void BM_FocusStack(benchmark::State& state)
{
    FilterImageStacksWorker::registerMetaTypes();
    FilterImageStacksWorker worker;
    const QVariantMap parameters{{"usehdr", false}, {"usealign", false},
                                 {"imageList", QVariant::fromValue(focusFrames())}};
    QImage ours;
    double ms = 0;
    worker.setController(&BenchSupport::controller());
    for (auto _ : state) {
        ms = BenchSupport::medianMs([&] { ours = worker.process(QImage(), parameters, 0, 100); }, 1);
        state.SetIterationTime(ms / 1000.0);
    }
    worker.setController(nullptr);
    BenchSupport::reference("focus_stack_3x24mp", ms);
    // Inside each third, away from the seams where the pyramids' reach blends the frames, the
    // fused picture is the sharp one; both sides round the float result once.
    int worst = 255;
    if (ours.size() == sharp().size()) {
        const auto insideThird = [](int x, int, int) {
            return std::abs(x % (kWidth / 3) - kWidth / 6) <= kWidth / 6 - 300;
        };
        worst = BenchSupport::difference({QRect(QPoint(200, 200), QPoint(kWidth - 201, kHeight - 201)), 89, 97, 3},
                                         BenchSupport::imageRows(ours), BenchSupport::imageRows(sharp()), insideThird)
                .levels();
    }
    BenchSupport::checkOutput("focus_stack_3x24mp", worst, 4);
}

void BM_FocusPyramidsOpenCv(benchmark::State& state)
{
    cv::setNumThreads(BenchSupport::threads());
    std::vector<cv::Mat> frames;
    for (const QImage& f : focusFrames()) {
        cv::Mat bgr, floats;
        cv::cvtColor(matOf(f), bgr, cv::COLOR_BGRA2BGR);
        bgr.convertTo(floats, CV_32FC3);
        frames.push_back(floats);
    }
    double ms = 0;
    for (auto _ : state) {
        ms = BenchSupport::medianMs(
                [&] {
                    std::vector<cv::Mat> top;
                    for (const cv::Mat& f : frames) {
                        cv::Mat current = f;
                        for (int l = 0; l < kLevels; ++l) {
                            cv::Mat down, up;
                            cv::pyrDown(current, down);
                            cv::pyrUp(down, up, current.size());
                            cv::Mat detail = current - up;
                            benchmark::DoNotOptimize(detail.data);
                            current = down;
                        }
                        top.push_back(current);
                    }
                    cv::Mat collapsed = top.front();
                    for (int l = kLevels - 1; l >= 0; --l) {
                        cv::Mat up;
                        cv::pyrUp(collapsed, up);
                        collapsed = up;
                    }
                    benchmark::DoNotOptimize(collapsed.data);
                },
                3);
        state.SetIterationTime(ms / 1000.0);
    }
    BenchSupport::reference("focus_stack_pyramids_opencv", ms);
}

// The picture moved by (dx, dy), its edges repeated.
QImage shifted(int dx, int dy)
{
    cv::Mat out;
    const cv::Mat m = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
    cv::warpAffine(matOf(sharp()), out, m, cv::Size(kWidth, kHeight), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
    return QImage(out.data, kWidth, kHeight, int(out.step), QImage::Format_ARGB32_Premultiplied).copy();
}

void BM_Align(benchmark::State& state)
{
    FilterImageStacksAligner aligner;
    aligner.setController(&BenchSupport::controller());
    const QVector<QImage> images{sharp(), shifted(9, -6), shifted(-7, 5)};
    const std::vector<cv::Mat> frames = aligner.convertImages(images, 0, 0);
    std::vector<cv::Mat> aligned;
    double ms = 0;
    for (auto _ : state) {
        // Each run gets its own copy of the float frames, as each stack run converts its own.
        ms = BenchSupport::medianMs(
                [&] {
                    std::vector<cv::Mat> copies;
                    for (const cv::Mat& f : frames)
                        copies.push_back(f.clone());
                    aligned = aligner.alignImages(std::move(copies), 0, 100);
                },
                3);
        state.SetIterationTime(ms / 1000.0);
    }
    aligner.setController(nullptr);
    BenchSupport::reference("align_3x24mp", ms);
    // A whole-pixel shift found to a fraction of a pixel: the grain (8 levels) can show that
    // fraction, nothing more.
    int worst = 255;
    if (aligned.size() == 3 && aligned[1].size() == aligned[0].size() && aligned[2].size() == aligned[0].size()) {
        const BenchSupport::Sample grid{BenchSupport::middle(aligned[0].cols, aligned[0].rows, 50), 89, 97, 3};
        const auto frame = [&](int k) {
            return BenchSupport::rows<float>([&aligned, k](int y) { return aligned[k].ptr<float>(y); }, 3);
        };
        double largest = 0;
        for (int k = 1; k < 3; ++k)
            largest = std::max(largest, BenchSupport::difference(grid, frame(k), frame(0)).worst);
        worst = int(std::lround(largest));
    }
    BenchSupport::checkOutput("align_3x24mp", worst, 8);
}

void BM_AlignEccOpenCv(benchmark::State& state)
{
    cv::setNumThreads(BenchSupport::threads());
    cv::Mat a, b;
    cv::cvtColor(matOf(sharp()), a, cv::COLOR_BGRA2GRAY);
    const QImage moved = shifted(9, -6);
    cv::cvtColor(matOf(moved), b, cv::COLOR_BGRA2GRAY);
    double ms = 0;
    for (auto _ : state) {
        ms = BenchSupport::medianMs(
                [&] {
                    cv::Mat warp = cv::Mat::eye(3, 3, CV_32F);
                    cv::findTransformECC(a, b, warp, cv::MOTION_HOMOGRAPHY,
                                         cv::TermCriteria(cv::TermCriteria::COUNT, 5, 0), cv::noArray(), 5);
                    benchmark::DoNotOptimize(warp.data);
                },
                1);
        state.SetIterationTime(ms / 1000.0);
    }
    BenchSupport::reference("align_ecc_opencv", ms);
}

} // namespace

BENCHMARK(BM_FocusStack)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FocusPyramidsOpenCv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Align)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlignEccOpenCv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("frames %dx%d, %d threads\n", kWidth, kHeight, BenchSupport::threads());
    });
}
