// The raw engine's colour arithmetic on 24 megapixels beside lcms2, both on the same threads
// (BenchSupport::threads()), runs interleaved, one block row of each output compared:
//   lab_24mp     Color::rgbToLabArray on planar float RGB (0..65535) through the ZudPhoto matrix
//                beside an lcms2 TYPE_RGB_FLT -> TYPE_Lab_FLT transform from a linear profile of
//                the same primaries to D50 Lab;
//   ciecam_24mp  CIECAM02 forward then back under the engine's viewing conditions beside
//                cmsCIECAM02Forward / cmsCIECAM02Reverse under the same conditions.
// Each side reads a 6000 x 256 block of distinct colours, cycled over 4000 rows, and writes into
// rows of its own, so the working set stays small on a shared machine.
// Prints the times and "ratio <case>: R", R = lcms2's time divided by ours (above 1: faster).
#include "raw/color/Ciecam02.h"
#include "raw/color/Color.h"
#include "raw/pipeline/ColorAppearanceDefaults.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kBlockRows = 256;

// The run's thread count, as every benchmark takes it.
int threadCount()
{
    return BenchSupport::threads();
}

// Float arithmetic on both sides: our tables and lcms2's formulas agree to a few hundredths.
constexpr int kLabBound = 5;
constexpr int kCiecamBound = 2;

// Rows 0..kHeight - 1 split into one band per thread.
template <typename Band>
void onThreads(Band band)
{
    const int n = threadCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t)
        threads.emplace_back([=] { band(t, kHeight * t / n, kHeight * (t + 1) / n); });
    for (auto& th : threads)
        th.join();
}

float noise(quint32& s)
{
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
}

struct LabInput {
    std::vector<float> r, g, b; // planar, 0..65535
    std::vector<float> rgb;     // interleaved, 0..1
    LabInput()
        : r(size_t(kWidth) * kBlockRows), g(r.size()), b(r.size()), rgb(r.size() * 3)
    {
        quint32 s = 7;
        for (size_t i = 0; i < r.size(); ++i) {
            const float v[3] = {noise(s), noise(s), noise(s)};
            r[i] = v[0] * 65535.0f;
            g[i] = v[1] * 65535.0f;
            b[i] = v[2] * 65535.0f;
            std::copy(v, v + 3, rgb.begin() + std::ptrdiff_t(i * 3));
        }
    }
};

const LabInput& labInput()
{
    static const LabInput in;
    return in;
}

Matrix3x3f zudPhotoOverWhite()
{
    const double m[3][3] = {{0.7976749, 0.1351917, 0.0313534}, {0.2880402, 0.7118741, 0.0000857}, {0.0, 0.0, 0.82521}};
    Matrix3x3f out;
    for (size_t j = 0; j < 3; ++j) {
        out[0][j] = float(m[0][j] / 0.9642);
        out[1][j] = float(m[1][j]);
        out[2][j] = float(m[2][j] / 0.8249);
    }
    return out;
}

// A linear profile with the ZudPhoto primaries and a D50 white.
cmsHPROFILE linearZudPhoto()
{
    const cmsCIExyY white = {0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    return p;
}

void benchLab(benchmark::State& state)
{
    const LabInput& in = labInput();
    const Matrix3x3f m = zudPhotoOverWhite();
    Color::initOnce();
    const int n = threadCount();
    std::vector<std::vector<float>> oursOut(static_cast<size_t>(n), std::vector<float>(size_t(kWidth) * 3));
    std::vector<std::vector<float>> peerOut(static_cast<size_t>(n), std::vector<float>(size_t(kWidth) * 3));
    cmsHPROFILE rgb = linearZudPhoto();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    std::vector<cmsHTRANSFORM> transforms;
    for (int t = 0; t < n; ++t)
        transforms.push_back(cmsCreateTransform(rgb, TYPE_RGB_FLT, lab, TYPE_Lab_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                                cmsFLAGS_NOCACHE));
    const auto ours = [&] {
        onThreads([&](int t, int from, int to) {
            float* L = oursOut[size_t(t)].data();
            float* a = L + kWidth;
            float* b = a + kWidth;
            for (int y = from; y < to; ++y) {
                const size_t o = size_t(y % kBlockRows) * kWidth;
                Color::rgbToLabArray(in.r.data() + o, in.g.data() + o, in.b.data() + o, L, a, b, m, kWidth);
            }
        });
    };
    const auto peer = [&] {
        onThreads([&](int t, int from, int to) {
            for (int y = from; y < to; ++y) {
                const size_t o = size_t(y % kBlockRows) * kWidth * 3;
                cmsDoTransform(transforms[size_t(t)], in.rgb.data() + o, peerOut[size_t(t)].data(), kWidth);
            }
        });
    };
    BenchSupport::compare(state, "lab_24mp", ours, peer);
    // One block row through both, in hundredths of a Lab unit; ours is scaled to L* by white's L.
    {
        std::vector<float> L(kWidth), A(kWidth), B(kWidth), theirs(size_t(kWidth) * 3);
        const float one = 65535.0f;
        float whiteL = 0, whiteA = 0, whiteB = 0;
        Color::rgbToLabArray(&one, &one, &one, &whiteL, &whiteA, &whiteB, m, 1);
        const float scale = whiteL > 0 ? 100.0f / whiteL : 1.0f;
        Color::rgbToLabArray(in.r.data(), in.g.data(), in.b.data(), L.data(), A.data(), B.data(), m, kWidth);
        cmsDoTransform(transforms[0], in.rgb.data(), theirs.data(), kWidth);
        const std::vector<float>* ours[3] = {&L, &A, &B};
        const double worst = BenchSupport::difference({QRect(0, 0, kWidth, 1), 1, 1, 3},
                                                      [&](int x, int, int c) { return (*ours[c])[size_t(x)] * scale; },
                                                      BenchSupport::rows<float>([&](int) { return theirs.data(); }, 3))
                .worst;
        BenchSupport::checkOutput("lab_24mp_hundredths", int(std::ceil(worst * 100)), kLabBound);
    }
    for (cmsHTRANSFORM x : transforms)
        cmsDeleteTransform(x);
    cmsCloseProfile(rgb);
    cmsCloseProfile(lab);
}

struct XyzInput {
    std::vector<float> x, y, z;
    std::vector<cmsCIEXYZ> xyz;
    XyzInput()
        : x(size_t(kWidth) * kBlockRows), y(x.size()), z(x.size()), xyz(x.size())
    {
        // sRGB-gamut colours away from black, white Y = 100.
        quint32 s = 11;
        for (size_t i = 0; i < x.size(); ++i) {
            const float r = 0.05f + 0.95f * noise(s), g = 0.05f + 0.95f * noise(s), b = 0.05f + 0.95f * noise(s);
            x[i] = (0.4360747f * r + 0.3850649f * g + 0.1430804f * b) * 100.0f;
            y[i] = (0.2225045f * r + 0.7168786f * g + 0.0606169f * b) * 100.0f;
            z[i] = (0.0139322f * r + 0.0971045f * g + 0.7141733f * b) * 100.0f;
            xyz[i] = {x[i], y[i], z[i]};
        }
    }
};

void benchCiecam(benchmark::State& state)
{
    static const XyzInput in;
    initColorAppearanceDefaults();
    const ColorAppearanceDefaults& v = colorAppearanceDefaults();
    const int n = threadCount();
    std::vector<std::vector<float>> oursOut(static_cast<size_t>(n), std::vector<float>(size_t(kWidth) * 3));
    std::vector<std::vector<cmsCIEXYZ>> peerOut(static_cast<size_t>(n), std::vector<cmsCIEXYZ>(static_cast<size_t>(kWidth)));
    cmsViewingConditions vc;
    vc.whitePoint = {96.42, 100.0, 82.49};
    vc.Yb = 20.0;
    vc.La = 20.0;
    vc.surround = AVG_SURROUND;
    vc.D_value = 1.0;
    cmsHANDLE model = cmsCIECAM02Init(nullptr, &vc);
    const auto ours = [&] {
        onThreads([&](int t, int from, int to) {
            float* out = oursOut[size_t(t)].data();
            for (int row = from; row < to; ++row) {
                const size_t o = size_t(row % kBlockRows) * kWidth;
                for (int i = 0; i < kWidth; ++i) {
                    float J, C, h;
                    ciecamXyzToJch(J, C, h, v.aw, v.fl, in.x[o + size_t(i)], in.y[o + size_t(i)], in.z[o + size_t(i)],
                                   v.xw, v.yw, v.zw, v.surround, v.chromaticInduction, v.chromaFactor, v.nbb, v.ncb,
                                   v.z, v.degree);
                    ciecamJchToXyz(out[3 * i], out[3 * i + 1], out[3 * i + 2], J, C, h, v.xw, v.yw, v.zw, v.surround,
                                   v.chromaticInduction, v.chromaFactor, v.nbb, v.ncb, v.fl, v.z, v.degree, v.aw);
                }
            }
        });
    };
    const auto peer = [&] {
        onThreads([&](int t, int from, int to) {
            cmsCIEXYZ* out = peerOut[size_t(t)].data();
            for (int row = from; row < to; ++row) {
                const size_t o = size_t(row % kBlockRows) * kWidth;
                for (int i = 0; i < kWidth; ++i) {
                    cmsJCh jch;
                    cmsCIECAM02Forward(model, &in.xyz[o + size_t(i)], &jch);
                    cmsCIECAM02Reverse(model, &jch, &out[i]);
                }
            }
        });
    };
    BenchSupport::compare(state, "ciecam_24mp", ours, peer);
    // One block row forward and back through both, in hundredths of an XYZ unit (white Y = 100).
    {
        const auto ours = BenchSupport::perPixel([&](int i, int) {
            float J, C, h, X, Y, Z;
            ciecamXyzToJch(J, C, h, v.aw, v.fl, in.x[size_t(i)], in.y[size_t(i)], in.z[size_t(i)], v.xw, v.yw, v.zw,
                           v.surround, v.chromaticInduction, v.chromaFactor, v.nbb, v.ncb, v.z, v.degree);
            ciecamJchToXyz(X, Y, Z, J, C, h, v.xw, v.yw, v.zw, v.surround, v.chromaticInduction, v.chromaFactor,
                           v.nbb, v.ncb, v.fl, v.z, v.degree, v.aw);
            return std::array<float, 3>{X, Y, Z};
        });
        const auto peer = BenchSupport::perPixel([&](int i, int) {
            cmsJCh jch;
            cmsCIEXYZ back;
            cmsCIECAM02Forward(model, &in.xyz[size_t(i)], &jch);
            cmsCIECAM02Reverse(model, &jch, &back);
            return std::array<double, 3>{back.X, back.Y, back.Z};
        });
        const double worst = BenchSupport::difference({QRect(0, 0, kWidth, 1), 1, 1, 3}, ours, peer).worst;
        BenchSupport::checkOutput("ciecam_24mp_hundredths", int(std::ceil(worst * 100)), kCiecamBound);
    }
    cmsCIECAM02Done(model);
}

} // namespace

BENCHMARK(benchLab)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(benchCiecam)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("threads: %d\n", BenchSupport::threads());
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
