// "LensfunImage16Geometry" (distortion and lateral colour of a generated lens profile, each
// channel resampled with the 3 x 3 Lanczos sampler) on a 24-megapixel 16-bit picture, on
// DMX_BENCH_THREADS threads. OpenCV has no 3 x 3 sampler (its Lanczos reads 8 x 8 taps, its cubic
// 4 x 4), so no peer does the same work: "reference lens_geometry_24mp: T ms". The picture is
// smooth with some noise, as a photo is. Our pixels are checked against the sampler called alone
// (exact), and against cv::remap with INTER_LANCZOS4 of each channel over the same coordinate
// maps, built from the same lens modifier, within the difference of 3 x 3 and 8 x 8 taps (1 % of
// the range).
#include "BenchSupport.h"

#include "../tests/imageworker/LensTestProfile.h"
#include "imageworker/LanczosSampling.h"
#include "imageworker/ThreadUtil.h"

#include <benchmark/benchmark.h>
#include <lensfun.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

struct Buffers {
    lfDatabase db;
    std::unique_ptr<lfModifier> mod;
    std::vector<quint16> src = std::vector<quint16>(size_t(kWidth) * kHeight * 3);
    cv::Mat planes[3], cvPlanes[3], cvOut[3], mapX[3], mapY[3];
    QVariantMap params;

    Buffers()
    {
        const QByteArray xml = lensTestProfile();
        db.Load("bench", xml.constData(), size_t(xml.size()));
        const lfLens** found = db.FindLenses(nullptr, nullptr, "Genlens Zoom 24-70mm f/2.8");
        const lfLens* lens = found ? found[0] : nullptr;
        lf_free(found);
        mod = std::make_unique<lfModifier>(lens, 1.0f, kWidth, kHeight);
        mod->Initialize(lens, LF_PF_U16, 24.0f, 2.8f, 10.0f, 1.0f, LF_RECTILINEAR,
                        LF_MODIFY_DISTORTION | LF_MODIFY_TCA, false);
        quint32 s = 7;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    s = s * 1664525u + 1013904223u;
                    const int smooth = (x * 40000 / kWidth + y * 20000 / kHeight + c * 3000) % 60000;
                    src[(size_t(y) * kWidth + x) * 3 + size_t(c)] = quint16(smooth + int(s >> 24));
                }
        for (int c = 0; c < 3; ++c) {
            planes[c] = cv::Mat(kHeight, kWidth, CV_16UC1);
            cvPlanes[c] = cv::Mat(kHeight, kWidth, CV_16UC1);
            mapX[c] = cv::Mat(kHeight, kWidth, CV_32FC1);
            mapY[c] = cv::Mat(kHeight, kWidth, CV_32FC1);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    cvPlanes[c].at<quint16>(y, x) = src[(size_t(y) * kWidth + x) * 3 + c];
        }
        params = {{"red", ptr(planes[0].data)}, {"green", ptr(planes[1].data)}, {"blue", ptr(planes[2].data)},
                  {"stride", kWidth * 2},       {"width", kWidth},             {"height", kHeight},
                  {"src", ptr(src.data())},     {"mod", ptr(mod.get())}};
    }

    void ours() { ThreadUtil::runImageKernel(QStringLiteral("LensfunImage16Geometry"), params, kHeight); }
    void theirs()
    {
        for (int c = 0; c < 3; ++c) {
            mapX[c].create(kHeight, kWidth, CV_32FC1);
            mapY[c].create(kHeight, kWidth, CV_32FC1);
        }
        cv::parallel_for_(cv::Range(0, kHeight), [this](const cv::Range& rows) {
            std::vector<float> coords(size_t(kWidth) * 6);
            for (int y = rows.start; y < rows.end; ++y) {
                mod->ApplySubpixelGeometryDistortion(0.0f, float(y), kWidth, 1, coords.data());
                for (int c = 0; c < 3; ++c) {
                    float* mx = mapX[c].ptr<float>(y);
                    float* my = mapY[c].ptr<float>(y);
                    for (int x = 0; x < kWidth; ++x) {
                        mx[x] = coords[size_t(x) * 6 + 2 * c];
                        my[x] = coords[size_t(x) * 6 + 2 * c + 1];
                    }
                }
            }
        });
        for (int c = 0; c < 3; ++c)
            cv::remap(cvPlanes[c], cvOut[c], mapX[c], mapY[c], cv::INTER_LANCZOS4, cv::BORDER_REFLECT_101);
    }

    // Levels between our planes and the sampler at lensfun's coordinates (exact), and between
    // ours and OpenCV's, on a sparse grid away from the mirrored borders.
    void check() const
    {
        std::vector<float> coords(size_t(kWidth) * 6);
        int coordsRow = -1;
        const auto want = [&](int x, int y, int c) {
            if (y != coordsRow) {
                coordsRow = y;
                mod->ApplySubpixelGeometryDistortion(0.0f, float(y), kWidth, 1, coords.data());
            }
            return sampleLanczos16(src.data(), kWidth, kHeight, 3, coords[size_t(x) * 6 + 2 * c],
                                   coords[size_t(x) * 6 + 2 * c + 1], c);
        };
        const auto mine = [&](int x, int y, int c) { return planes[c].at<quint16>(y, x); };
        const auto theirs = [&](int x, int y, int c) { return cvOut[c].at<quint16>(y, x); };
        const BenchSupport::Sample grid{BenchSupport::middle(kWidth, kHeight, 20), 89, 97, 3};
        const int exact = BenchSupport::difference(grid, mine, want).levels();
        const int peer = BenchSupport::difference(grid, mine, theirs).levels();
        BenchSupport::checkOutput("lens_geometry_24mp", exact, 0);
        BenchSupport::checkOutput("lens_geometry_24mp_opencv", peer, 655);
    }
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

void geometry(benchmark::State& state)
{
    BenchSupport::timeReference(state, "lens_geometry_24mp", [] { buffers().ours(); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int threads = BenchSupport::threads();
    ThreadUtil::setImageWorkerThreadCount(threads);
    cv::setNumThreads(threads);
    std::printf("threads: %d\n", threads);
    benchmark::RegisterBenchmark("lens_geometry_24mp", geometry)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    BenchSupport::finish([] {
        buffers().theirs();
        buffers().check();
    });
    return BenchSupport::exitCode();
}
