// The batch tab's pipeline beside ImageMagick and libvips, each with the same band threads:
// a 24-megapixel photo decoded, cropped, brought to 1600 pixels on its long side, coloured and
// sharpened (the preview latency; no encoding on either side), and save-all of 20 photos with
// the same chain into JPEG files. DMX_BENCH_SAVE_SIZE sets the save photos' long side (default
// 3000; 6000 is the full 24-megapixel case). The peers' chains are alike, not the same, so every
// case prints a reference time.
#include "BenchSupport.h"

#include "browser/strip/TnListModel.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoSliderBox.h"
#include "browser/explorer/ShowInFinderDialog.h"
#include "tools/batch/BatchControlFrame.h"
#include "tools/batch/BatchSaveProgressDialog.h"
#include "tools/batch/BatchWidget.h"
#include "tools/batch/BatchWidgetPrivate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Margin = 100;
QString g_dir;
QString g_photo;
QStringList g_savePhotos;
QString g_convert;
QString g_vips;
BatchWidget* g_page = nullptr;
BatchWidget* g_savePage = nullptr;

bool runPeer(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {})
{
    // A plain process with an argument list: no shell between us and the tool.
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return ok;
}

void waitIdle(BatchWidget* page)
{
    BatchWidgetPrivate* pipeline = page->pipeline();
    while (pipeline->stage() != BatchWidgetPrivate::Idle || pipeline->mode() != 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void setUpPanel(BatchWidget* page)
{
    BatchControlFrame* panel = page->controlFrame();
    for (int side = 0; side < 4; ++side)
        panel->marginBox(side)->setValue(Margin);
    panel->sizeRadio(4)->click();
    panel->lengthCombo(4)->setEditText(QStringLiteral("1600"));
    qobject_cast<CoSliderBox*>(panel->filterWidget(QStringLiteral("Color"), QStringLiteral("contrast")))->setValue(20);
    qobject_cast<QComboBox*>(panel->filterWidget(QStringLiteral("Sharpen"), QStringLiteral("amount")))
        ->setCurrentIndex(1);
}

void previewOurs()
{
    g_page->pipeline()->loadPhoto(g_page->model()->index(0, 0), true, false);
    waitIdle(g_page);
}

QStringList magickChain(const QSize& size)
{
    const QString crop = QStringLiteral("%1x%2+%3+%3").arg(size.width() - 2 * Margin).arg(size.height() - 2 * Margin).arg(Margin);
    return {"-limit", "thread", QString::number(BenchSupport::threads()), "-crop", crop, "+repage",
            "-resize", "1600x1600", "-brightness-contrast", "0x20", "-unsharp", "0x1"};
}

void previewMagick()
{
    runPeer(g_convert, QStringList{g_photo} + magickChain(QSize(6000, 4000)) + QStringList{"null:"});
}

void previewVips()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIPS_CONCURRENCY", QString::number(BenchSupport::threads()));
    const QString a = g_dir + "/v1.v", b = g_dir + "/v2.v", c = g_dir + "/v3.v";
    runPeer(g_vips, {"crop", g_photo, a, QString::number(Margin), QString::number(Margin),
                     QString::number(6000 - 2 * Margin), QString::number(4000 - 2 * Margin)}, env);
    runPeer(g_vips, {"resize", a, b, QString::number(1600.0 / (6000 - 2 * Margin), 'f', 6)}, env);
    runPeer(g_vips, {"sharpen", b, c}, env);
}

void saveOurs()
{
    const QString out = g_dir + "/saved";
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    SaveLocationConfig location;
    location.type = 2;
    location.customFolder = out;
    SaveOptionConfig option;
    option.jpegQuality = 90;
    option.keepExif = false;
    g_savePage->saveAll(location, SaveNameConfig(), option);
    waitIdle(g_savePage);
}

void saveMagick()
{
    const QString out = g_dir + "/saved-peer";
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const int side = qMax(16, qEnvironmentVariableIsEmpty("DMX_BENCH_SAVE_SIZE") ? 3000 : qEnvironmentVariableIntValue("DMX_BENCH_SAVE_SIZE"));
    for (const QString& f : qAsConst(g_savePhotos))
        runPeer(g_convert, QStringList{f} + magickChain(QSize(side, side * 2 / 3))
                               + QStringList{"-quality", "90", out + "/" + QFileInfo(f).fileName()});
}

// The check against the peer: every photo written, and our first beside ImageMagick's of the
// same chain: the same size within a pixel, and the means of 16 x 16 blocks (both are JPEGs, and the contrast
// curves differ by up to 17 levels of a block mean, the sharpening a little) within the bound.
void checkSaved()
{
    const QFileInfoList ours = QDir(g_dir + "/saved").entryInfoList({"*.jpg"}, QDir::Files, QDir::Name);
    BenchSupport::checkOutput("saveall_20_written", ours.size() == g_savePhotos.size() ? 0 : 255, 0);
    if (g_convert.isEmpty() || ours.isEmpty())
        return;
    const QImage a = QImage(ours.first().filePath()).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(g_dir + "/saved-peer/" + ours.first().fileName()).convertToFormat(QImage::Format_RGB32);
    std::printf("saveall_20: ours %dx%d, ImageMagick's %dx%d\n", a.width(), a.height(), b.width(), b.height());
    // A size of 1028.6 pixels is cut by ours and rounded by ImageMagick: a pixel either way.
    if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1) {
        BenchSupport::checkOutput("saveall_20", 255, 0);
        return;
    }
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    const auto means = [](const QImage& image) {
        return BenchSupport::perPixel([&image](int x, int y) {
            const auto sum = BenchSupport::blockSums(image, x, y, 16);
            return std::array<double, 3>{sum[0] / 256.0, sum[1] / 256.0, sum[2] / 256.0};
        });
    };
    // Whole levels of the blocks' means, truncated.
    const QRect blocks(QPoint(16, 16), QPoint(w - 32, h - 32));
    const int worst = int(BenchSupport::difference({blocks, 16, 16, 3}, means(a), means(b)).worst);
    BenchSupport::checkOutput("saveall_20", worst, 24);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir(QDir::tempPath() + "/dmx-bench-batchpipe-XXXXXX");
    g_dir = dir.path();
    BenchSupport::useScratchFolder(g_dir);
    QApplication app(argc, argv);
    // The closing notice of a save run would wait for a click.
    CoConfigStore::setValue(ShowInFinderDialog::settingKey(), true);

    g_convert = BenchSupport::convertPath();
    g_vips = QStandardPaths::findExecutable("vips");
    g_photo = g_dir + "/photo.jpg";
    BenchSupport::photoPicture(6000, 4000, 7).save(g_photo, "JPEG", 92);
    const int side = qMax(16, qEnvironmentVariableIsEmpty("DMX_BENCH_SAVE_SIZE") ? 3000 : qEnvironmentVariableIntValue("DMX_BENCH_SAVE_SIZE"));
    QDir().mkpath(g_dir + "/many");
    const QImage small = BenchSupport::photoPicture(side, side * 2 / 3, 11);
    for (int i = 0; i < 20; ++i) {
        const QString path = g_dir + QStringLiteral("/many/p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        small.save(path, "JPEG", 92);
        g_savePhotos << path;
    }

    BatchWidget page;
    g_page = &page;
    BatchWidget savePage;
    g_savePage = &savePage;
    page.loadFiles({g_photo});
    savePage.loadFiles(g_savePhotos);
    for (BatchWidget* p : {g_page, g_savePage}) {
        waitIdle(p);
        setUpPanel(p);
        // The panel commits its numbers after its delay; let that run go by.
        while (p->controlFrame()->delayTimer()->isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        waitIdle(p);
    }

    benchmark::Initialize(&argc, argv);
    // The peers' chains are like ours, not the same (another contrast curve and sharpening, no
    // contrast step in vips), and their pictures differ: every case is a plain time.
    const auto timed = [](const char* name, void (*run)(), int rounds) {
        benchmark::RegisterBenchmark(name, [name, run, rounds](benchmark::State& state) {
            BenchSupport::timeReference(state, name, run, 0, rounds);
        })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    timed("pipeline_24mp", previewOurs, 0);
    if (!g_convert.isEmpty())
        timed("pipeline_24mp_magick", previewMagick, 0);
    if (!g_vips.isEmpty())
        timed("pipeline_24mp_vips", previewVips, 0);
    // A save-all run takes seconds.
    timed("saveall_20", saveOurs, BenchSupport::kSlowRounds);
    if (!g_convert.isEmpty())
        timed("saveall_20_magick", saveMagick, BenchSupport::kSlowRounds);
    BenchSupport::finish(checkSaved);
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
