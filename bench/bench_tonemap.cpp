// The Drago tone-map at amount 100 on a 24-megapixel photo: ours measures the photo, maps the
// colour table and applies it, the cache reset before every run so each run does the whole work.
// OpenCV's TonemapDrago maps every pixel in float instead, which is other work, so this prints a
// time alone: "reference drago_24mp: T ms".
//
// Then the "DragoLevel" pass alone on a 24-megapixel luminance plane, eight or four pixels at a
// time with vector logarithms, beside a plain std::log / std::exp loop of the same formula on the
// same thread count (OpenCV's parallel loop over row stripes), our levels checked against the
// plain loop's in levels of the byte they become. Prints "ratio drago_level_24mp: R",
// R = the plain loop's time divided by ours; the goal is R >= 2.
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/workers/FilterTonemapWorker.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 57);
    return image;
}

void BM_Drago(benchmark::State& state)
{
    FilterTonemapWorker worker;
    worker.setController(&BenchSupport::controller());
    const QVariantMap parameters{{"type", "drago"}, {"amount", 100}, {"gamma", 0.7},
                                 {"bias", 0.85},    {"skintones", false}, {"bluetones", false}};
    QImage result;
    double ms = 0;
    for (auto _ : state) {
        ms = BenchSupport::medianMs([&] {
            worker.resetCache(QVariant());
            result = worker.process(photo(), parameters, 0, 100);
            benchmark::DoNotOptimize(result.constBits());
        });
        state.SetIterationTime(ms / 1000.0);
    }
    BenchSupport::reference("drago_24mp", ms);
}

// World luminance as the operator hands it to the level pass, with a black pixel now and then.
const std::vector<float>& luminance()
{
    static const std::vector<float> plane = [] {
        std::vector<float> p(size_t(kWidth) * kHeight);
        quint32 s = 91;
        for (size_t i = 0; i < p.size(); ++i) {
            s = s * 1664525u + 1013904223u;
            p[i] = i % 97 == 0 ? 0.0f : float(s >> 8) / float(1 << 24) * 4.0f;
        }
        return p;
    }();
    return plane;
}

class PlaneHost : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

void BM_DragoLevel(benchmark::State& state)
{
    const std::vector<float>& gray = luminance();
    std::vector<float> ours(gray.size()), plain(gray.size());
    const float avlum = 2.0f, d = 4.0f / avlum;
    const float biasp = std::log(0.85f) / -0.693147f, divider = std::log10(d + 1.0f), logmaxlum = std::log(d);
    PlaneHost host;
    host.setController(&BenchSupport::controller());
    const QVariantMap parameters{{"gray", QVariant::fromValue(const_cast<void*>(static_cast<const void*>(gray.data())))},
                                 {"level", QVariant::fromValue(static_cast<void*>(ours.data()))},
                                 {"width", kWidth},
                                 {"avlum", avlum},
                                 {"biasp", biasp},
                                 {"divider", divider},
                                 {"logmaxlum", logmaxlum}};
    BenchSupport::compare(
        state, "drago_level_24mp",
        [&] {
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("DragoLevel");
            host.runKernelN(&request, parameters, kHeight, 0, 100);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            cv::setNumThreads(BenchSupport::threads());
            cv::parallel_for_(cv::Range(0, kHeight), [&](const cv::Range& rows) {
                for (qsizetype i = qsizetype(rows.start) * kWidth; i < qsizetype(rows.end) * kWidth; ++i) {
                    const float yn = gray[size_t(i)] / avlum;
                    plain[size_t(i)] = yn > 0.0f ? std::log(yn + 1.0f) /
                                                       (std::log(std::exp((std::log(yn) - logmaxlum) * biasp) * 8.0f +
                                                                 2.0f) *
                                                        divider)
                                                 : 0.0f;
                }
            }, BenchSupport::threads());
            benchmark::DoNotOptimize(plain.data());
        });
    const auto level = [](const std::vector<float>& v) {
        return BenchSupport::rows<float>([&v](int y) { return v.data() + size_t(y) * kWidth; }, 1);
    };
    const double worst =
            BenchSupport::difference({QRect(0, 0, kWidth, kHeight), 1, 1, 1}, level(ours), level(plain)).worst;
    std::printf("drago_level_24mp: largest difference from the plain loop %.3g\n", worst);
    // Levels run 0..1 and become bytes: any difference counts as at least one level.
    BenchSupport::checkOutput("drago_level_24mp", int(std::ceil(worst * 255.0)), 1);
}

} // namespace

BENCHMARK(BM_Drago)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragoLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("photo %dx%d, drago amount 100, %d threads on both sides\n", kWidth, kHeight,
                    BenchSupport::threads());
        BenchSupport::setGoal("drago_level_24mp", 2.0);
        photo();
    });
}
