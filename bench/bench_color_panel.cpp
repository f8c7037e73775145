// One preview of the colour panel ("Color" with contrast, saturation, temperature and vibrance)
// on a 24-megapixel photo beside ImageMagick's convert doing a like adjustment
// (-modulate, -brightness-contrast) on the same pixels, each with the same number of threads.
// The peer reads and writes raw RGBA through pipes; we hand the same picture to the worker.
#include "BenchSupport.h"

#include "editor/color/Filter3DlutManagerWorker.h"
#include "editor/color/FilterColorWorker.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QVariantMap previewAction(const QSize& size)
{
    QVariantMap p{{"mode", "Color"},       {"baseImageSize", size}, {"colorFilter", QString()},
                  {"negative", false},     {"autoColor", 0},        {"autoLevel", 0},
                  {"autoContrast", 0},     {"hdr", false},          {"magiccolor", false},
                  {"skintones", true},     {"contrast", 20},        {"saturation", 25},
                  {"temperature", 5500},   {"vibrance", 30}};
    for (const char* key : {"screen", "multiply", "overlay", "clarity", "shadow", "highlight", "tint", "exposure",
                            "gamma", "brightness", "bw/blackAmount", "bw/whiteAmount", "hue", "red", "green", "blue",
                            "dodge", "burn", "vivid"})
        p.insert(QLatin1String(key), 0);
    for (const char* key : {"hdr/ldrtonemap", "hdr/drago", "magiccolor/amountDrk", "magiccolor/amountBrt"})
        p.insert(QLatin1String(key), 50);
    return {{"filterList", QVariantList{QVariantMap{{"id", "Color"}, {"parameters", p}}}}};
}

void BM_ColorPanelVsConvert(benchmark::State& state)
{
    const QString convert = BenchSupport::convertPath();
    if (convert.isEmpty()) {
        state.SkipWithError("convert is not installed");
        return;
    }
    const int threads = BenchSupport::threads();
    const QImage source = BenchSupport::photoPicture(kWidth, kHeight, 7);
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    const QByteArray input(reinterpret_cast<const char*>(rgba.constBits()), int(rgba.sizeInBytes()));
    Filter3DlutManagerWorker worker;
    worker.registerWorker(QStringLiteral("Color"), new FilterColorWorker, 2);
    worker.setController(&BenchSupport::controller(threads));
    const QVariantMap parameters = previewAction(source.size());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QString::number(threads));
    env.insert(QStringLiteral("OMP_NUM_THREADS"), QString::number(threads));
    const QString raw = QStringLiteral("rgba:-");
    const QStringList args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                           QStringLiteral("-depth"), QStringLiteral("8"), raw,
                           QStringLiteral("-modulate"), QStringLiteral("100,125,100"),
                           QStringLiteral("-brightness-contrast"), QStringLiteral("0x20"),
                           QStringLiteral("-depth"), QStringLiteral("8"), raw};
    bool peerFailed = false;
    QImage ours;
    qint64 peerBytes = 0;
    BenchSupport::compare(
        state, "color_panel",
        [&] {
            ours = worker.process(source, parameters, 0, 100);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(convert, args);
            if (!p.waitForStarted(10000)) {
                peerFailed = true;
                return;
            }
            p.write(input);
            p.closeWriteChannel();
            QByteArray output;
            while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
                p.waitForReadyRead(120000);
                output += p.readAllStandardOutput();
                if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
                    break;
            }
            p.waitForFinished(120000);
            peerBytes = output.size();
            if (p.exitCode() != 0)
                peerFailed = true;
        });
    if (peerFailed || peerBytes != input.size())
        state.SkipWithError("convert failed");
    state.counters["threads"] = threads;
    state.counters["changed"] = ours.pixel(kWidth / 2, kHeight / 2) != source.pixel(kWidth / 2, kHeight / 2);
}

} // namespace

BENCHMARK(BM_ColorPanelVsConvert)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchSupport::preferOffscreen();
    return BenchSupport::runMain<QApplication>(argc, argv, [] {
        std::printf("picture %dx%d, %d threads for both\n", kWidth, kHeight, BenchSupport::threads());
    });
}
