// The art-style panel's preview run ("ArtisticST" with "mode" "preview") of a 12-megapixel photo
// with the tiny style model (two 256 x 256 inputs, output the content): the photo reduced to
// 256 x 256, the style's canvas texture laid over it, the style picture and the content turned
// into the model's inputs, its output back to pixels and enlarged to the photo's size. No peer
// does this chain, so it prints "reference artisticst_preview: T ms" with its goal of 50 ms on
// the bench's threads; the model's own run is clocked around TensorInterpreter::invoke at link
// time and left out. The result is checked on every pixel against the same chain on Qt's
// single-threaded smooth scaling (the texture drawn from the same random choices): the worker's
// enlargement rounds once where Qt rounds after each axis, so a level at most.
#include "BenchModels.h"
#include "BenchSupport.h"

#include "editor/workers/FilterArtisticSTWorker.h"
#include "editor/filter/TensorInterpreter.h"
#include "image/Image.h"
#include "imageworker/ThreadUtil.h"

#include <QElapsedTimer>
#include <QPainter>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const QImage& photo()
{
    static const QImage image = BenchSupport::photoPicture(kWidth, kHeight, 126);
    return image;
}

QString g_style;
double g_invoke_ms = 0;

// The chain on Qt's own scaling, the texture's tiles drawn with the same seeds as the worker's.
QImage qtChain(const QImage& image, const QString& style)
{
    const QString stylePath = FilterArtisticSTWorker::styleImagePath(style);
    QImage texture(FilterArtisticSTWorker::TextureSide, FilterArtisticSTWorker::TextureSide, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    FilterArtisticSTWorker::buildStyleTexture(texture, stylePath, FilterArtisticSTWorker::styleTileCount(stylePath));
    const int side = FilterArtisticSTWorker::PreviewSide;
    QImage content = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    texture = texture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        QPainter painter(&content);
        painter.setOpacity(FilterArtisticSTWorker::TextureOpacity);
        painter.drawImage(0, 0, texture);
    }
    IMG::Image styleImage;
    styleImage.load(stylePath, FilterArtisticSTWorker::MaximumPicturePixels, 0);
    const QImage styled = FilterArtisticSTWorker::runStyleTransfer(
        styleImage.image().convertToFormat(QImage::Format_ARGB32_Premultiplied), content);
    return styled.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void BM_ArtisticSTPreview(benchmark::State& state)
{
    FilterArtisticSTWorker worker;
    const QVariantMap parameters{{QStringLiteral("mode"), QStringLiteral("preview")},
                                 {QStringLiteral("style"), g_style}};
    QImage ours, qt;
    // Rounds alternate with the same chain on Qt's scaling, timed the same way, for scale.
    std::vector<double> rest, model, qtRest;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i)
            ours = worker.process(photo(), parameters, 0, 100);
        for (int i = 0; i < BenchSupport::repeats(); ++i) {
            g_invoke_ms = 0;
            const double total = BenchSupport::milliseconds([&]() { ours = worker.process(photo(), parameters, 0, 100); });
            rest.push_back(total - g_invoke_ms);
            model.push_back(g_invoke_ms);
            g_invoke_ms = 0;
            const double qtTotal = BenchSupport::milliseconds([&]() { qt = qtChain(photo(), g_style); });
            qtRest.push_back(qtTotal - g_invoke_ms);
        }
        state.SetIterationTime(BenchSupport::median(rest) / 1000.0);
    }
    // The same seeds for the texture's random tiles on both roads (the worker draws with qrand).
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(7);
    std::srand(7);
    ours = worker.process(photo(), parameters, 0, 100);
    qsrand(7);
    std::srand(7);
    QT_WARNING_POP
    const QImage reference = qtChain(photo(), g_style);
    if (ours.size() != photo().size() || reference.size() != photo().size()) {
        BenchSupport::checkOutput("artisticst_preview size", 255, 0);
        return;
    }
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    BenchSupport::checkOutput("artisticst_preview",
                              BenchSupport::fullDifference(a, [&](int y) { return b.constScanLine(y); }, a.width(),
                                                           a.height()),
                              1);
    BenchSupport::reference("artisticst_preview_model", BenchSupport::median(model));
    BenchSupport::reference("artisticst_preview_on_qt_scaling", BenchSupport::median(qtRest));
    BenchSupport::reference("artisticst_preview", BenchSupport::median(rest), 50);
    // Of the rest: the style's canvas texture (its tiles decoded and painted at 1024 x 1024 on
    // one thread), which does not depend on the photo.
    const QString stylePath = FilterArtisticSTWorker::styleImagePath(g_style);
    const int count = FilterArtisticSTWorker::styleTileCount(stylePath);
    BenchSupport::reference("artisticst_preview_texture", BenchSupport::medianMs([&]() {
                                QImage texture(FilterArtisticSTWorker::TextureSide, FilterArtisticSTWorker::TextureSide,
                                               QImage::Format_ARGB32);
                                texture.fill(Qt::transparent);
                                FilterArtisticSTWorker::buildStyleTexture(texture, stylePath, count);
                            }));
}

} // namespace

// The link sends the worker's calls of TensorInterpreter::invoke here (-Wl,--wrap).
extern "C" bool __real__ZN17TensorInterpreter6invokeEv(TensorInterpreter* self);
extern "C" bool __wrap__ZN17TensorInterpreter6invokeEv(TensorInterpreter* self)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = __real__ZN17TensorInterpreter6invokeEv(self);
    g_invoke_ms += double(timer.nsecsElapsed()) / 1e6;
    return ok;
}

BENCHMARK(BM_ArtisticSTPreview)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return BenchSupport::runMain(argc, argv, [] {
        BenchModels::write("res/filter/tensorflow/arbitrary_style_transfer.tflite",
                           {"style", "--side", "256", "--style-weight", "0", "--content-weight", "1"});
        g_style = BenchModels::writeStyles() + QStringLiteral("/zud/zud-Oil-Waves.ini");
        // The worker's row bands run on the image worker pool.
        ThreadUtil::setImageWorkerThreadCount(BenchSupport::threads());
        std::printf("threads: %d\n", BenchSupport::threads());
    });
}
