// The batch runner over real files beside the tools people use for the same job, each on one
// thread, file to file: lossless 90° turns (jpegtran -rotate 90 -trim), resizes to 1600 pixels
// on the longer side (ImageMagick convert -resize to the same size, when installed) and a large
// copy (cp). DMX_BENCH_FILES sets the number of 24-megapixel photos (default 5, which keeps make
// bench within its time; the full set is 50) and DMX_BENCH_COPY_MB the size of the copied file
// (default 256; the full case is 2048); the ratio names say the sizes run ("rotate_jpeg_5x24mp",
// "copy_256mb"). What both sides wrote is compared afterwards.
#include "BenchSupport.h"

#include "image/save/SaveConfig.h"
#include "tools/batch/BatchCopyWorker.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchResizeWorker.h"
#include "tools/batch/BatchRotateWorker.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>

namespace {

QString g_dir;
// Ours turns its photos in place, so its resize reads copies of its own that stay upright.
QStringList g_ours, g_oursUpright, g_peer;
QString g_jpegtran, g_convert, g_cp;
QString g_copySource;
// Lanczos of 3 lobes on both sides, each saved at JPEG quality 90 by its own encoder.
constexpr int kResizeBound = 4;

// Runs one batch to its end on this thread's event loop.
void runBatch(BatchWorker* worker, const QStringList& files, const QVariantMap& parameters,
              const SaveLocationConfig& location, const SaveOptionConfig& option)
{
    // As from the viewer: the dialog waits to be shown and closes itself when a run ends early.
    QPointer<BatchProcessor> processor = new BatchProcessor;
    processor->setShowDelay(3600 * 1000);
    processor->setup(worker, files, QVariantList(), parameters, location, SaveNameConfig(), option);
    processor->start();
    while (processor && processor->state() != BatchProcessor::Stopped)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    delete processor.data();
}

bool runPeer(const QString& program, const QStringList& arguments)
{
    // A plain process with an argument list: no shell between us and the tool.
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void rotateOurs()
{
    runBatch(new BatchRotateWorker, g_ours, {{"operation", "rotate90"}}, SaveLocationConfig(), SaveOptionConfig());
}

void rotatePeer()
{
    for (const QString& f : qAsConst(g_peer))
        if (!runPeer(g_jpegtran, {"-rotate", "90", "-trim", "-copy", "all", "-outfile", f + ".out.jpg", f}))
            std::fprintf(stderr, "jpegtran failed\n");
}

SaveLocationConfig resizeLocation()
{
    SaveLocationConfig location;
    location.type = 2;
    location.customFolder = g_dir + "/resized";
    return location;
}

QVariantMap resizeParameters()
{
    return {{"axis", "longer"}, {"length", 1600}, {"interpolation", "lanczos"}};
}

void resizeOurs()
{
    QDir(g_dir + "/resized").removeRecursively();
    QDir().mkpath(g_dir + "/resized");
    SaveOptionConfig option;
    option.jpegQuality = 90;
    runBatch(new BatchResizeWorker, g_oursUpright, resizeParameters(), resizeLocation(), option);
}

void resizePeer()
{
    QDir(g_dir + "/resized-peer").removeRecursively();
    QDir().mkpath(g_dir + "/resized-peer");
    // The size ours makes, exactly: the short side rounds down on our side and to nearest on
    // ImageMagick's, which would make the two outputs differ by a row.
    const QSize size = BatchResizeWorker::targetSize(resizeParameters(), QSize(6000, 4000), nullptr);
    const QString geometry = QStringLiteral("%1x%2!").arg(size.width()).arg(size.height());
    for (const QString& f : qAsConst(g_peer))
        if (!runPeer(g_convert, {"-limit", "thread", "1", f, "-resize", geometry, "-quality", "90",
                                 g_dir + "/resized-peer/" + QFileInfo(f).fileName()}))
            std::fprintf(stderr, "convert failed\n");
}

void copyOurs()
{
    QFile::remove(g_dir + "/copied/big.bin");
    SaveLocationConfig none;
    runBatch(new BatchCopyWorker, {g_copySource}, {{"folder", g_dir + "/copied"}}, none, SaveOptionConfig());
}

void copyPeer()
{
    QFile::remove(g_dir + "/copied-peer/big.bin");
    if (!runPeer(g_cp, {"--preserve=mode,timestamps", g_copySource, g_dir + "/copied-peer/big.bin"}))
        std::fprintf(stderr, "cp failed\n");
}

// A photo as it is shown: decoded with its orientation applied, in 32-bit pixels.
QImage shown(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The largest level difference of two saved photos; every level (256) when their sizes differ.
int photoDifference(const QString& ours, const QString& peer)
{
    const QImage a = shown(ours), b = shown(peer);
    if (a.isNull() || a.size() != b.size()) {
        std::printf("%s (%dx%d) and %s (%dx%d) differ in size\n", qPrintable(ours), a.width(), a.height(),
                    qPrintable(peer), b.width(), b.height());
        return 256;
    }
    return BenchSupport::worstDifference(
        a, [&](int y) { return b.constScanLine(y); }, a.width(), a.height(), 16);
}

// What each side wrote, compared once after the timings: the turned photo (lossless on both
// sides: the same pixels), the resized photo (two Lanczos filters and two JPEG encoders at
// quality 90), and the copy (the same bytes).
void checkOutputs(const std::string& rotateName, const std::string& resizeName, const std::string& copyName)
{
    if (!g_jpegtran.isEmpty()) {
        QDir().mkpath(g_dir + "/check");
        const QString mine = g_dir + "/check/turned.jpg", theirs = g_dir + "/check/turned-peer.jpg";
        QFile::remove(mine);
        QFile::copy(g_dir + "/photo.jpg", mine);
        runBatch(new BatchRotateWorker, {mine}, {{"operation", "rotate90"}}, SaveLocationConfig(), SaveOptionConfig());
        runPeer(g_jpegtran, {"-rotate", "90", "-trim", "-copy", "all", "-outfile", theirs, g_dir + "/photo.jpg"});
        BenchSupport::checkOutput(rotateName, photoDifference(mine, theirs), 0);
    }
    if (!g_convert.isEmpty()) {
        const QString name = QFileInfo(g_oursUpright.first()).fileName();
        BenchSupport::checkOutput(resizeName,
                                  photoDifference(g_dir + "/resized/" + name, g_dir + "/resized-peer/" + name),
                                  kResizeBound);
    }
    if (!g_cp.isEmpty()) {
        QFile a(g_dir + "/copied/big.bin"), b(g_dir + "/copied-peer/big.bin");
        bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size();
        while (same && !a.atEnd())
            same = a.read(1 << 22) == b.read(1 << 22);
        BenchSupport::checkOutput(copyName, same ? 0 : 256, 0);
    }
}

QString tool(const QString& packaged, const QString& name)
{
    return QFileInfo::exists(packaged) ? packaged : QStandardPaths::findExecutable(name);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir(qEnvironmentVariableIsEmpty("DMX_BENCH_DIR")
                          ? QDir::tempPath() + "/dmx-bench-batch-XXXXXX"
                          : qEnvironmentVariable("DMX_BENCH_DIR") + "/batch-XXXXXX");
    g_dir = dir.path();
    BenchSupport::useScratchFolder(g_dir);
    QApplication app(argc, argv);

    g_jpegtran = tool("/usr/bin/jpegtran", "jpegtran");
    g_convert = tool("/usr/bin/convert-im6.q16", "convert-im6.q16");
    g_cp = tool("/usr/bin/cp", "cp");
    const int files = qBound(1, qEnvironmentVariableIsEmpty("DMX_BENCH_FILES") ? 5 : qEnvironmentVariableIntValue("DMX_BENCH_FILES"), 50);
    const int copyMb = qBound(16, qEnvironmentVariableIsEmpty("DMX_BENCH_COPY_MB") ? 256 : qEnvironmentVariableIntValue("DMX_BENCH_COPY_MB"), 2048);

    // One 24-megapixel photo, copied: both sides get the same bytes, whole MCUs both ways.
    const QImage photo = BenchSupport::photoPicture(6000, 4000, 7).convertToFormat(QImage::Format_RGB32);
    const QString first = g_dir + "/photo.jpg";
    if (!photo.save(first, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write the test photo\n");
        return 1;
    }
    QDir().mkpath(g_dir + "/ours");
    QDir().mkpath(g_dir + "/ours-upright");
    QDir().mkpath(g_dir + "/peer");
    for (int i = 0; i < files; ++i) {
        const QString name = QString("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        g_ours << g_dir + "/ours/" + name;
        g_oursUpright << g_dir + "/ours-upright/" + name;
        g_peer << g_dir + "/peer/" + name;
        QFile::copy(first, g_ours.last());
        QFile::copy(first, g_oursUpright.last());
        QFile::copy(first, g_peer.last());
    }
    g_copySource = g_dir + "/big.bin";
    {
        QFile big(g_copySource);
        big.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 s = 1;
        for (int i = 0; i < block.size(); ++i) {
            s = s * 1664525u + 1013904223u;
            block[i] = char(s >> 24);
        }
        for (int i = 0; i < copyMb; ++i)
            big.write(block);
    }
    QDir().mkpath(g_dir + "/copied");
    QDir().mkpath(g_dir + "/copied-peer");

    std::printf("%d photos of 6000 x 4000, a copy of %d MB; one worker thread on our side, one process at a "
                "time on the peer's (ImageMagick limited to one thread)\n",
                files, copyMb);
    // The names carry the sizes, which the environment may change.
    const std::string photos = "_" + std::to_string(files) + "x24mp";
    const std::string rotateName = "rotate_jpeg" + photos, resizeName = "resize_1600" + photos;
    const std::string copyName = "copy_" + std::to_string(copyMb) + "mb";
    if (!g_jpegtran.isEmpty())
        BenchSupport::addComparison(rotateName.c_str(), rotateName, rotateOurs, rotatePeer);
    else
        std::printf("jpegtran is not installed: rotate_jpeg skipped\n");
    if (!g_convert.isEmpty())
        BenchSupport::addComparison(resizeName.c_str(), resizeName, resizeOurs, resizePeer);
    else
        std::printf("ImageMagick is not installed: resize_1600 skipped\n");
    if (!g_cp.isEmpty())
        BenchSupport::addComparison(copyName.c_str(), copyName, copyOurs, copyPeer);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish([&] { checkOutputs(rotateName, resizeName, copyName); });
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
