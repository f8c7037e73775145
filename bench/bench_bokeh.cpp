// The bokeh blur's tile convolution ("BokehBlur" mode 0, radius 30, on a 12-megapixel RGBA
// picture) beside the same tiles done with OpenCV: the same gather and write, with the spectra
// made by cv::dft, multiplied by cv::mulSpectrums and brought back by the inverse cv::dft.
// Both sides pack two channels into one complex plane, use the same thread count and run
// interleaved (BenchSupport). Prints "ratio <case>: R", R = OpenCV's time divided by ours.
#include "editor/kernels/BokehFft.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each benchmark case builds one Tiling, and both sides take their tile geometry from it. The
// disc's spectrum is computed in the two constructors, before the comparison starts, so the timed
// calls cover only gathering, transforming, multiplying and writing tiles. Each side keeps its
// result in its own `out`, which the final pixel check reads after the last runs.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRadius = 30;
// Float spectra on both sides: the last level rounds differently.
constexpr int kBound = 1;

const QImage& picture()
{
    // Built on the first call and then shared, so every tile size and both sides read identical
    // pixels.
    static const QImage image = BenchSupport::noisePicture(kWidth, kHeight, 2718);
    return image;
}

// A disc of the radius, centred in an F x T image and summing to 1.
std::vector<float> discImage(int F, int T)
{
    std::vector<float> shape(size_t(F) * size_t(T), 0.0f);
    // The pixels are counted first because the weight is 1 / count; adding the bool adds 0 or 1.
    int count = 0;
    for (int dy = -kRadius; dy <= kRadius; ++dy)
        for (int dx = -kRadius; dx <= kRadius; ++dx)
            count += dx * dx + dy * dy <= kRadius * kRadius;
    // F and T must both be at least 61: at 61 the centre is 30 and the disc spans 0 to 60, while
    // at 60 it would run one past the end.
    for (int dy = -kRadius; dy <= kRadius; ++dy)
        for (int dx = -kRadius; dx <= kRadius; ++dx)
            if (dx * dx + dy * dy <= kRadius * kRadius)
                shape[size_t((T / 2 + dy) * F + F / 2 + dx)] = 1.0f / float(count);
    return shape;
}

// Splits the picture into overlapping F x T blocks that each yield only their inner P x Q pixels.
// The FFT product is a circular convolution, so a border of one radius on each side mixes in
// pixels from the opposite edge and is dropped. With F = 128, P is 128 - 60 = 68.
struct Tiling {
    int F = 0, T = 0, P = 0, Q = 0, xcount = 0, ycount = 0;
    Tiling(int f, int t) : F(f), T(t), P(f - 2 * kRadius), Q(t - 2 * kRadius)
    {
        // Rounds up so that a partial last column is still covered: for P = 68, (4000 + 67) / 68 =
        // 59 tiles, reaching 4012. F and T must exceed 60, or P or Q would be zero or negative.
        xcount = (kWidth + P - 1) / P;
        ycount = (kHeight + Q - 1) / Q;
    }
    int tiles() const { return xcount * ycount; }
};

// The tile request, with its spectrum and engine kept between runs.
class TileWorker : public FilterWorker {
public:
    Tiling tiling;
    BokehFft fft;
    std::vector<float> mask;
    QImage out;

    // The engine is sized for the longer side, since one object serves both directions of a
    // non-square tile.
    explicit TileWorker(const Tiling& t) : tiling(t), fft(std::max(t.F, t.T))
    {
        mask = discImage(t.F, t.T);
        // Appends a zero imaginary plane behind the real one. This has to come before the pointers
        // are taken below, as resizing may move the buffer.
        mask.resize(mask.size() * 2, 0.0f);
        fft.transform2D(mask.data(), mask.data() + size_t(t.F) * size_t(t.T), t.F, t.T, true);
    }

    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        // The mask and the engine travel as raw pointers to members, so this worker must stay
        // alive, and its mask unresized, while the kernel runs.
        const QVariantMap p{{QStringLiteral("mode"), 0},
                            {QStringLiteral("radius"), kRadius},
                            {QStringLiteral("xcount"), tiling.xcount},
                            {QStringLiteral("ycount"), tiling.ycount},
                            {QStringLiteral("tileWidth"), tiling.F},
                            {QStringLiteral("tileHeight"), tiling.T},
                            {QStringLiteral("mask"), QVariant::fromValue(static_cast<void*>(mask.data()))},
                            {QStringLiteral("fft"), QVariant::fromValue(static_cast<void*>(&fft))}};
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("BokehBlur");
        req.setImages(image, out);
        runKernelN(&req, p, tiling.tiles(), from, to);
        return out;
    }
};

// The same tiles through OpenCV: gather as the kernel does, cv::dft, cv::mulSpectrums, inverse
// cv::dft with scaling, write the inner rectangle.
class OpenCvTiles {
public:
    Tiling tiling;
    cv::Mat spectrum;
    QImage out;

    explicit OpenCvTiles(const Tiling& t) : tiling(t)
    {
        std::vector<float> shape = discImage(t.F, t.T);
        const cv::Mat real(t.T, t.F, CV_32F, shape.data());
        // The full complex spectrum is requested instead of OpenCV's packed real layout, because
        // it is multiplied with full two-channel spectra in run().
        cv::dft(real, spectrum, cv::DFT_COMPLEX_OUTPUT);
    }

    void run(const QImage& image)
    {
        if (out.size() != image.size())
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        const auto* src = reinterpret_cast<const quint32*>(image.constBits());
        // bits() may detach the image, so it is called once here, before the threads start.
        auto* dst = reinterpret_cast<quint32*>(out.bits());
        const Tiling t = tiling;
        cv::parallel_for_(cv::Range(0, t.tiles()), [&](const cv::Range& range) {
            // Allocated once per range, so threads share no scratch and successive tiles reuse it.
            cv::Mat first(t.T, t.F, CV_32FC2), second(t.T, t.F, CV_32FC2);
            std::vector<int> columns(size_t(t.F));
            for (int n = range.start; n < range.end; ++n) {
                const int tx = n % t.xcount, ty = n / t.xcount;
                // The block starts one radius outside its output area: tile 0 begins at -30, and
                // clamping repeats the picture's edge pixels there.
                const int x0 = tx * t.P - kRadius, y0 = ty * t.Q - kRadius;
                // The last tiles are cut at the picture's edge: with P = 68, column 58 starts at
                // 3944 and writes only 56 pixels.
                const int innerW = std::min(t.P, kWidth - tx * t.P), innerH = std::min(t.Q, kHeight - ty * t.Q);
                for (int c = 0; c < t.F; ++c)
                    columns[size_t(c)] = std::clamp(x0 + c, 0, kWidth - 1);
                for (int i = 0; i < t.T; ++i) {
                    const quint32* line = src + size_t(std::clamp(y0 + i, 0, kHeight - 1)) * kWidth;
                    auto* a = first.ptr<cv::Vec2f>(i);
                    auto* b = second.ptr<cv::Vec2f>(i);
                    for (int c = 0; c < t.F; ++c) {
                        const quint32 p = line[columns[size_t(c)]];
                        a[c] = cv::Vec2f(float(p >> 24), float((p >> 16) & 0xff));
                        b[c] = cv::Vec2f(float((p >> 8) & 0xff), float(p & 0xff));
                    }
                }
                // The disc is real, so its convolution acts on the real and imaginary parts
                // separately and the two packed channels never mix. DFT_SCALE divides by F x T,
                // which the unscaled transform pair would otherwise leave in the values.
                for (cv::Mat* m : {&first, &second}) {
                    cv::dft(*m, *m);
                    cv::mulSpectrums(*m, spectrum, *m, 0);
                    cv::dft(*m, *m, cv::DFT_INVERSE | cv::DFT_SCALE);
                }
                // Only inner pixels are written, so the tiles' output rectangles never overlap and
                // need no locking.
                for (int i = kRadius; i < kRadius + innerH; ++i) {
                    const auto* a = first.ptr<cv::Vec2f>((i + t.T / 2) % t.T);
                    const auto* b = second.ptr<cv::Vec2f>((i + t.T / 2) % t.T);
                    quint32* row = dst + size_t(y0 + i) * kWidth;
                    for (int c = kRadius; c < kRadius + innerW; ++c) {
                        // The disc sits at the block's centre, not at its origin, which shifts the
                        // result cyclically by half a block. For F = 128, column 30 is read from
                        // 94 and column 97 from 33.
                        const int k = (c + t.F / 2) % t.F;
                        // Truncates instead of rounding, and clamps small negative or overshooting
                        // FFT results to 0..255.
                        auto byte = [](float v) { return v > 0 ? (v >= 255 ? 255u : quint32(v)) : 0u; };
                        const quint32 al = byte(a[k][0]);
                        // Colours are capped at alpha, since a premultiplied pixel may not hold a
                        // colour above its alpha.
                        row[x0 + c] = (al << 24) | (std::min(byte(a[k][1]), al) << 16) |
                                      (std::min(byte(b[k][0]), al) << 8) | std::min(byte(b[k][1]), al);
                    }
                }
            }
        });
    }
};

void BM_BokehVsOpenCv(benchmark::State& state, int F, int T)
{
    const Tiling tiling(F, T);
    TileWorker worker(tiling);
    worker.setController(&BenchSupport::controller());
    OpenCvTiles peer(tiling);
    const QImage& src = picture();
    cv::setNumThreads(BenchSupport::threads());
    const std::string name = "bokeh_r30_tiles_" + std::to_string(F) + "x" + std::to_string(T);
    std::printf("tiles %d x %d: %d tiles\n", F, T, tiling.tiles());
    BenchSupport::compare(
        state, name,
        [&] {
            worker.process(src, {}, 0, 100);
            benchmark::DoNotOptimize(worker.out.constBits());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            peer.run(src);
            benchmark::DoNotOptimize(peer.out.constBits());
        });
    // The same float spectra on both sides, every pixel compared.
    BenchSupport::checkOutput(name,
                              BenchSupport::fullDifference(
                                  worker.out, [&](int y) { return peer.out.constScanLine(y); }, src.width(),
                                  src.height()),
                              kBound);
}

} // namespace

// Larger tiles transform more samples at once but waste less on the border: 68 x 68 of 128 x 128
// is about 28% useful output, 196 x 196 of 256 x 256 about 59%, and 196 x 68 of 256 x 128 about
// 41%.
BENCHMARK_CAPTURE(BM_BokehVsOpenCv, tiles_128, 128, 128)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BokehVsOpenCv, tiles_256, 256, 256)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BokehVsOpenCv, tiles_256x128, 256, 128)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("picture %dx%d RGBA, radius %d, %d threads on both sides\n", kWidth, kHeight, kRadius,
                    BenchSupport::threads());
    });
}
