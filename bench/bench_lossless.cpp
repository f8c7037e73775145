// Lossless 90° rotation of a 24-megapixel JPEG file with its metadata, beside libjpeg-turbo's
// jpegtran on the same file (-rotate 90 -trim -copy all), each on one thread, file to file.
#include "BenchJpeg.h"
#include "BenchSupport.h"

#include "common/fs/FileOperations.h"
#include "image/Exif.h"
#include "image/ImageTransform.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int kWidth = 6000, kHeight = 4000;
QString g_ours, g_source, g_peerOut, g_jpegtran;

QByteArray makeJpeg()
{
    QByteArray data = BenchSupport::photoJpeg(kWidth, kHeight);
    // A camera file carries metadata: both sides keep it.
    IMG::Exif exif(kWidth, kHeight);
    exif.setValue(2, QStringLiteral("Bench Camera"));
    exif.save(data);
    return data;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBack(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ours turns its file in place, so every round turns the last round's result: 6000 × 4000 and
// 4000 × 6000 are both whole MCUs, so nothing is trimmed away and every round does the same work.
void rotateOurs()
{
    const QString temporary = FS::tempFileName(QFileInfo(g_ours).absolutePath(), QStringLiteral(".turn-"));
    if (IMG::transformImageFile(4, g_ours, temporary, false) != 1)
        std::fprintf(stderr, "our rotation failed\n");
}

void rotatePeer()
{
    QProcess p;
    p.start(g_jpegtran, {QStringLiteral("-rotate"), QStringLiteral("90"), QStringLiteral("-trim"),
                         QStringLiteral("-copy"), QStringLiteral("all"), QStringLiteral("-outfile"), g_peerOut,
                         g_source});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        std::fprintf(stderr, "jpegtran failed\n");
}

QImage shown(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

void compareRotate(benchmark::State& state)
{
    BenchSupport::compare(state, "rotate_24mp", rotateOurs, rotatePeer);
    // One turn of the untouched file on our side against the peer's one turn: lossless on both
    // sides, so the same pixels.
    writeFile(g_ours, readBack(g_source));
    rotateOurs();
    const QImage ours = shown(g_ours), peer = shown(g_peerOut);
    const int worst = !ours.isNull() && ours.size() == peer.size()
                          ? BenchSupport::fullDifference(ours, [&](int y) { return peer.constScanLine(y); },
                                                         ours.width(), ours.height())
                          : 256;
    BenchSupport::checkOutput("rotate_24mp", worst, 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_jpegtran = QFileInfo::exists(QStringLiteral("/usr/bin/jpegtran"))
                     ? QStringLiteral("/usr/bin/jpegtran")
                     : QStandardPaths::findExecutable(QStringLiteral("jpegtran"));
    if (g_jpegtran.isEmpty()) {
        std::fprintf(stderr, "jpegtran is not installed: nothing to compare with\n");
        return 0;
    }
    QTemporaryDir dir(qEnvironmentVariableIsEmpty("DMX_BENCH_DIR") ? QDir::tempPath() + QStringLiteral("/dmx-bench-XXXXXX")
                                                                   : qEnvironmentVariable("DMX_BENCH_DIR") +
                                                                         QStringLiteral("/lossless-XXXXXX"));
    const QByteArray jpeg = makeJpeg();
    g_ours = dir.filePath(QStringLiteral("ours.jpg"));
    g_source = dir.filePath(QStringLiteral("peer-source.jpg"));
    g_peerOut = dir.filePath(QStringLiteral("peer-out.jpg"));
    if (!writeFile(g_ours, jpeg) || !writeFile(g_source, jpeg)) {
        std::fprintf(stderr, "cannot write the test picture\n");
        return 1;
    }
    std::printf("24 MP JPEG of %d bytes, 1 thread on both sides (ours runs on the calling thread)\n",
                int(jpeg.size()));
    benchmark::RegisterBenchmark("rotate_24mp", compareRotate)->Iterations(1)->UseManualTime()->Unit(
        benchmark::kMillisecond);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
