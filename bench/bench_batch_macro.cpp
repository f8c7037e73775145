// Macros played on many files beside libvips: forty 12-megapixel JPEGs brought to 2000 pixels on
// the long side, one filter step (negative) and a 40-pixel blue border, written as JPEG. The peer
// is vips thumbnail + vips invert + vips embed on the same files with the same thread count: the
// same steps. DMX_BENCH_FILES sets the number of photos (default 40).
#include "BenchSupport.h"

#include "common/pickers/CoBrush.h"
#include "editor/project/ProjectWriter.h"
#include "image/save/SaveConfig.h"
#include "tools/batch/BatchMacroWorker.h"
#include "tools/batch/BatchProcessor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int LongSide = 2000;
constexpr int Border = 40;
QString g_dir;
QString g_macro;
QString g_vips;
QStringList g_ours, g_peer;

bool runPeer(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    // A plain process with an argument list: no shell between us and the tool.
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return ok;
}

void macroOurs()
{
    const QString out = g_dir + "/played";
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    SaveLocationConfig location;
    location.type = 2;
    location.customFolder = out;
    SaveOptionConfig option;
    option.jpegQuality = 90;
    const QVariantMap parameters{{"axis", "longer"}, {"length", LongSide}, {"interpolation", "lanczos"},
                                 {"macroList", QVariant::fromValue(QList<QString>{g_macro})}};
    // As from the viewer: the dialog waits to be shown and closes itself when a run ends early.
    QPointer<BatchProcessor> processor = new BatchProcessor;
    processor->setShowDelay(3600 * 1000);
    processor->setup(new BatchMacroWorker, g_ours, QVariantList(), parameters, location, SaveNameConfig(), option);
    processor->start();
    while (processor && processor->state() != BatchProcessor::Stopped)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    delete processor.data();
}

void macroPeer()
{
    const QString out = g_dir + "/played-peer";
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIPS_CONCURRENCY", QString::number(BenchSupport::threads()));
    for (const QString& f : qAsConst(g_peer)) {
        const QString small = out + "/" + QFileInfo(f).completeBaseName() + ".v";
        if (!runPeer(g_vips, {"thumbnail", f, small, QString::number(LongSide)}, env))
            continue;
        // The filter step: the negative of each band.
        const QString negative = out + "/" + QFileInfo(f).completeBaseName() + "-negative.v";
        if (!runPeer(g_vips, {"invert", small, negative}, env)) {
            QFile::remove(small);
            continue;
        }
        QFile::remove(small);
        // The thumbnail of a 4000 x 3000 photo is 2000 x 1500.
        runPeer(g_vips, {"embed", negative, out + "/" + QFileInfo(f).fileName() + "[Q=90]", QString::number(Border),
                         QString::number(Border), QString::number(LongSide + 2 * Border),
                         QString::number(LongSide * 3 / 4 + 2 * Border), "--extend", "background", "--background",
                         "0 0 255"},
                env);
        QFile::remove(negative);
    }
}

// Our first written photo beside the peer's: the same negative in the middle, the same blue
// border. Both went through a JPEG at
// quality 90 and a reduction of their own on a picture with seven levels of pixel noise, so the
// means of 8 x 8 blocks are compared: they show the geometry, the step and the border.
void checkFirstPhoto()
{
    const QFileInfoList ours = QDir(g_dir + "/played").entryInfoList({"*.jpg"}, QDir::Files, QDir::Name);
    const QImage a = ours.isEmpty() ? QImage() : QImage(ours.first().filePath()).convertToFormat(QImage::Format_RGB32);
    const QImage b = ours.isEmpty() ? QImage()
                                    : QImage(g_dir + "/played-peer/" + ours.first().fileName()).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || a.size() != b.size()) {
        std::printf("batch_macro: outputs %dx%d and %dx%d\n", a.width(), a.height(), b.width(), b.height());
        BenchSupport::checkOutput("batch_macro", 255, 0);
        return;
    }
    // Blocks wholly inside the border or the photo. The test photo's red and green wrap to 0 in
    // its last 3% on the right and at the bottom, a hard edge each resampler rings on in its own
    // way, so those strips are left out.
    // A JPEG's colour is stored at half size in 16-pixel blocks, so 16 pixels on either side of
    // the photo's edge are left out too.
    const auto kept = [&](int x, int y, int) {
        const bool border = x + 8 <= Border - 16 || y + 8 <= Border - 16 || x >= a.width() - Border + 16 ||
                            y >= a.height() - Border + 16;
        const bool photo = x >= Border + 16 && y >= Border + 16 && x + 8 <= a.width() - Border - 64 &&
                           y + 8 <= a.height() - Border - 64;
        return border || photo;
    };
    const auto means = [](const QImage& image) {
        return BenchSupport::perPixel([&image](int x, int y) {
            const auto sum = BenchSupport::blockSums(image, x, y, 8);
            return std::array<int, 3>{int(sum[0] / 64), int(sum[1] / 64), int(sum[2] / 64)};
        });
    };
    const QRect blocks(QPoint(0, 0), QPoint(a.width() - 8, a.height() - 8));
    const int worst = BenchSupport::difference({blocks, 8, 8, 3}, means(a), means(b), kept).levels();
    std::printf("batch_macro: %dx%d written\n", a.width(), a.height());
    BenchSupport::checkOutput("batch_macro", worst, 4);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir(QDir::tempPath() + "/dmx-bench-batchmacro-XXXXXX");
    g_dir = dir.path();
    BenchSupport::useScratchFolder(g_dir);
    QApplication app(argc, argv);
    g_vips = QStandardPaths::findExecutable("vips");
    const int files = qBound(1, qEnvironmentVariableIsEmpty("DMX_BENCH_FILES") ? 40 : qEnvironmentVariableIntValue("DMX_BENCH_FILES"), 200);

    const QImage photo = BenchSupport::photoPicture(4000, 3000, 5).convertToFormat(QImage::Format_RGB32);
    const QString first = g_dir + "/photo.jpg";
    if (!photo.save(first, "JPEG", 92)) {
        std::fprintf(stderr, "cannot write the test photo\n");
        return 1;
    }
    QDir().mkpath(g_dir + "/ours");
    QDir().mkpath(g_dir + "/peer");
    for (int i = 0; i < files; ++i) {
        g_ours << g_dir + QString("/ours/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        g_peer << g_dir + QString("/peer/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile::copy(first, g_ours.last());
        QFile::copy(first, g_peer.last());
    }
    const QString m = QString::number(Border);
    const QVariantMap macro{
        {"version", 1},
        {"filter", QVariantList{QVariantMap{{"action", "Color"}, {"macroId", "BASIC_Negative"},
                                            {"parameters", QVariantMap{{"mode", "Negative"}}}}}},
        {"decoration", QVariantMap{{"mode", "border"},
                                   {"border", QVariantMap{{"margins", QStringList{m, m, m, m}.join(',')},
                                                          {"marginsUnit", "px"},
                                                          {"backgroundBrush", CoBrush(QColor(0, 0, 255), QString(), 255).toString()}}}}}};
    g_macro = g_dir + "/bench.dmxmcr";
    {
        ProjectWriter writer;
        writer.addJson("dmxmacro.json", macro);
        QString error;
        if (!writer.writeFile(g_macro, &error)) {
            std::fprintf(stderr, "cannot write the macro: %s\n", qPrintable(error));
            return 1;
        }
    }

    std::printf("%d photos of 4000 x 3000 to %d pixels, a negative step and a %d-pixel border\n", files, LongSide,
                Border);
    if (!g_vips.isEmpty())
        // Twenty seconds a pair: three interleaved rounds after the warm-up.
        BenchSupport::addComparison("batch_macro", "batch_macro", macroOurs, macroPeer, 3);
    else
        std::printf("libvips is not installed: batch_macro skipped\n");
    BenchSupport::setGoal("batch_macro", 1.0);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish([] {
        if (!g_vips.isEmpty())
            checkFirstPhoto();
    });
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
