// The local tone-map operators of the tone-map worker (Durand, Fattal, Mantiuk, local Laplacian)
// and Reinhard's, each at its page's defaults with the amount at 100, on a 12-megapixel preview
// of a photo-like picture, the cache dropped before every run so each run does the whole work.
// OpenCV 4.6's tone maps take linear float radiance where ours take the 8-bit picture and work
// through their own colour table or planes, so no peer does the same work: each prints a
// reference time against the goal of a preview under 1 s, and is checked against the same
// operator on one band thread (bound 0; Reinhard's, whose range is gathered band by band,
// against a second run on the same bands).
#include "BenchSupport.h"

#include "editor/workers/FilterTonemapWorker.h"

#include <cstdio>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kPreviewGoalMs = 1000;

const QImage& preview()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 63);
    return image;
}

QVariantMap common(const char* type)
{
    return {{"type", QString::fromLatin1(type)}, {"amount", 100}, {"skintones", false}, {"bluetones", false}};
}

// Operators of a second or more get three rounds after their warm-up.
void runOperator(benchmark::State& state, const std::string& name, QVariantMap parameters, bool byBands = false,
                 int rounds = 0)
{
    FilterTonemapWorker worker;
    const auto fresh = [&] { worker.resetCache(QVariant()); };
    const QImage ours = BenchSupport::timeWorker(state, name, worker, preview(), parameters, kPreviewGoalMs, fresh, !byBands, rounds);
    if (!byBands)
        return;
    // Reinhard's range starts from each band's first pixel before the transform, so the picture
    // depends on the band count: the check is a second run on the same bands, whose sums may
    // meet in another order.
    worker.setController(&BenchSupport::controller());
    fresh();
    const QImage again = worker.process(preview(), parameters, 0, 100);
    worker.setController(nullptr);
    const int worst = again.size() == ours.size()
            ? BenchSupport::worstDifference(ours, [&](int y) { return again.constScanLine(y); }, kWidth, kHeight, 50)
            : 255;
    BenchSupport::checkOutput(name + "_second_run", worst, 1);
}

void BM_Durand(benchmark::State& state)
{
    QVariantMap p = common("durand");
    p.insert({{"gamma", 0.35}, {"contrast", 5.0}, {"sigmas", 2.0}, {"sigmar", 0.2}});
    runOperator(state, "tonemap_durand_12mp", p);
}

void BM_Fattal(benchmark::State& state)
{
    QVariantMap p = common("fattal02");
    p.insert({{"gamma", 0.4}, {"alpha", 0.5}, {"beta", 0.9}, {"saturation", 0.8}, {"noise", 0.3}, {"detail", 3}});
    runOperator(state, "tonemap_fattal_12mp", p, false, 3);
}

void BM_Mantiuk(benchmark::State& state)
{
    QVariantMap p = common("mantiuk06");
    p.insert({{"gamma", 0.5}, {"scale", 1.0}, {"saturation", 2.0}, {"detail", 1.0}, {"conteq", false}});
    runOperator(state, "tonemap_mantiuk_12mp", p, false, 3);
}

void BM_Reinhard(benchmark::State& state)
{
    QVariantMap p = common("reinhard05");
    p.insert({{"gamma", 0.6}, {"brightness", 2.4}, {"chadapt", 0.1}, {"liadapt", 0.9}});
    runOperator(state, "tonemap_reinhard_12mp", p, true);
}

void BM_LocalLaplacian(benchmark::State& state)
{
    QVariantMap p = common("laplacian");
    p.insert({{"alpha", 1.0}, {"beta", 0.0}, {"sigma", 0.5}, {"gamma", 0.5}, {"iteration", 15},
              {"preserve_color", true}});
    runOperator(state, "tonemap_local_laplacian_12mp", p, false, 3);
}

} // namespace

BENCHMARK(BM_Durand)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fattal)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mantiuk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reinhard)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalLaplacian)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        std::printf("preview %dx%d, %d threads\n", kWidth, kHeight, BenchSupport::threads());
    });
}
