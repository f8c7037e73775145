// The viewer's metadata work beside the exiv2 command line, both on one thread: the edit
// dialog's loader over 500 small JPEGs (exiv2 -pa over the same files) and rating writes into
// 24-megapixel JPEGs through the batch runner (exiv2 -M"set Xmp.xmp.Rating n"). The peer runs
// as a plain process with an argument list, no shell. DMX_BENCH_READ_FILES sets the number of
// read files (default 500) and DMX_BENCH_RATING_FILES the number of 24-megapixel photos
// (default 20; the full case is 200). The read prints reference times (the two do not do the
// same work); the rating is compared, and the ratings both wrote are checked.
#include "BenchSupport.h"

#include "browser/viewer/MetaDataEditDialog.h"
#include "image/Exif.h"
#include "image/save/SaveConfig.h"
#include "tools/batch/BatchExifWorker.h"
#include "tools/batch/BatchProcessor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

QString g_exiv2;
QStringList g_readFiles;
QStringList g_ours, g_peer;
int g_oursRound = 0;
int g_peerRound = 0;

bool runPeer(const QStringList& arguments)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(g_exiv2, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The edit dialog's load from its start to the moment the frames are filled.
void readOurs()
{
    MetaDataEditDialog dialog;
    // workerFinished is the first thing the dialog does with the result; the frames are filled
    // before the queued close runs.
    QObject::connect(&dialog, &MetaDataEditDialog::workerFinished, &dialog, [&]() { dialog.done(0); },
                     Qt::QueuedConnection);
    dialog.exec(g_readFiles);
}

void readPeer()
{
    if (!runPeer(QStringList{QStringLiteral("-q"), QStringLiteral("-pa")} + g_readFiles))
        std::fprintf(stderr, "exiv2 -pa failed\n");
}

void runBatch(const QStringList& files, const QVariantMap& parameters)
{
    QPointer<BatchProcessor> processor = new BatchProcessor;
    processor->setShowDelay(3600 * 1000);
    processor->setup(new BatchExifWorker, files, QVariantList(), parameters, SaveLocationConfig(), SaveNameConfig(),
                     SaveOptionConfig());
    // Waits on the run's end rather than polling, so this thread takes no core from the worker.
    QEventLoop loop;
    QObject::connect(processor.data(), &BatchProcessor::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    processor->start();
    if (processor->state() != BatchProcessor::Stopped)
        loop.exec();
    delete processor.data();
}

// Each side's every call writes a rating other than the one it stored last, so no file is skipped.
int nextRating(int& round)
{
    return 1 + round++ % 5;
}

void ratingOurs()
{
    runBatch(g_ours, {{QStringLiteral("operation"), 5}, {QStringLiteral("data"), nextRating(g_oursRound)}});
}

void ratingPeer()
{
    const int rating = nextRating(g_peerRound);
    if (!runPeer(QStringList{QStringLiteral("-M"), QStringLiteral("set Xmp.xmp.Rating %1").arg(rating)} + g_peer))
        std::fprintf(stderr, "exiv2 -M failed\n");
}

// Our loader reads and merges the dialog's eight fields, exiv2 -pa prints every tag as text: not
// the same work and no output to compare, so both are plain times.
void compareRead(benchmark::State& state)
{
    BenchSupport::timeReference(state, "meta_read", readOurs);
    BenchSupport::reference("exiv2_pa_read", BenchSupport::medianMs(readPeer));
}

// The rating a file holds, as exiv2 reads it back (-1 when there is none).
int storedRating(const QString& file)
{
    QProcess p;
    p.start(g_exiv2, {QStringLiteral("-q"), QStringLiteral("-Pv"), QStringLiteral("-g"),
                      QStringLiteral("Xmp.xmp.Rating"), file});
    if (!p.waitForFinished(-1))
        return -1;
    bool ok = false;
    const int rating = p.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? rating : -1;
}

void compareRating(benchmark::State& state)
{
    BenchSupport::compare(state, "meta_rating", ratingOurs, ratingPeer);
    // Both sides ran as many rounds, so the last file of each holds the same rating.
    const int ours = storedRating(g_ours.last()), peer = storedRating(g_peer.last());
    BenchSupport::checkOutput("meta_rating", ours < 0 || peer < 0 ? 256 : std::abs(ours - peer), 0);
}

int fromEnv(const char* name, int fallback, int most)
{
    return qBound(1, qEnvironmentVariableIsEmpty(name) ? fallback : qEnvironmentVariableIntValue(name), most);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir(qEnvironmentVariableIsEmpty("DMX_BENCH_DIR")
                          ? QDir::tempPath() + "/dmx-bench-metadata-XXXXXX"
                          : qEnvironmentVariable("DMX_BENCH_DIR") + "/metadata-XXXXXX");
    const QString root = dir.path();
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (g_exiv2.isEmpty()) {
        std::printf("exiv2 is not installed: nothing to compare\n");
        return 0;
    }
    const int readCount = fromEnv("DMX_BENCH_READ_FILES", 500, 5000);
    const int ratingCount = fromEnv("DMX_BENCH_RATING_FILES", 20, 200);

    // Small camera-like files: a few fields set, as a folder of photos has.
    QDir().mkpath(root + "/read");
    {
        const QString first = root + "/read/r0000.jpg";
        BenchSupport::photoPicture(320, 240, 3).convertToFormat(QImage::Format_RGB32).save(first, "JPEG", 85);
        IMG::Exif exif(first);
        exif.setValue(0, QStringLiteral("Maker"));
        exif.setValue(1, QStringLiteral("Model 1"));
        exif.setValue(3, QStringLiteral("Ann"));
        exif.setValue(5, QStringLiteral("2024:05:01 10:00:00"));
        exif.setValue(10, 3);
        exif.setValue(44, QPoint(300, 300));
        exif.setValue(49, QVariant::fromValue(IMG::ExifGpsTag{true, 37.5f, 127.0f}));
        exif.save(first);
        g_readFiles << first;
        for (int i = 1; i < readCount; ++i) {
            g_readFiles << root + QString("/read/r%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            QFile::copy(first, g_readFiles.last());
        }
    }
    QDir().mkpath(root + "/ours");
    QDir().mkpath(root + "/peer");
    {
        const QString photo = root + "/photo.jpg";
        BenchSupport::photoPicture(6000, 4000, 7).convertToFormat(QImage::Format_RGB32).save(photo, "JPEG", 90);
        for (int i = 0; i < ratingCount; ++i) {
            g_ours << root + QString("/ours/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            g_peer << root + QString("/peer/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            QFile::copy(photo, g_ours.last());
            QFile::copy(photo, g_peer.last());
        }
        QFile::remove(photo);
    }

    std::printf("%d small JPEGs read, %d photos of 6000 x 4000 rated; one loader or worker thread on our side, one "
                "exiv2 process on the peer's\n",
                readCount, ratingCount);
    benchmark::RegisterBenchmark("meta_read", compareRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("meta_rating", compareRating)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
