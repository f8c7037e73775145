// Lossless 90° rotation of a 24-megapixel JPEG file with its metadata, beside libjpeg-turbo's
// jpegtran on the same file (-rotate 90 -trim -copy all), each on one thread, file to file.
#include "BenchSupport.h"

#include "common/fs/FileOperations.h"
#include "image/Exif.h"
#include "image/ImageTransform.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <cstdio>
#include <vector>

namespace {

const int kWidth = 6000, kHeight = 4000;
QString g_ours, g_source, g_peerOut, g_jpegtran;

QByteArray makeJpeg()
{
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
    unsigned int noise = 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            unsigned char* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = (unsigned char)qBound(0, x * 255 / kWidth + n, 255);
            p[1] = (unsigned char)qBound(0, y * 255 / kHeight + n, 255);
            p[2] = (unsigned char)qBound(0, ((x / 50 + y / 50) % 2) * 120 + 60 + n, 255);
        }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    QByteArray data(reinterpret_cast<const char*>(out), int(size));
    tjFree(out);
    tjDestroy(tj);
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

void compareRotate(benchmark::State& state)
{
    BenchSupport::compare(state, "rotate_24mp", rotateOurs, rotatePeer);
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
    benchmark::Initialize(&argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    benchmark::RunSpecifiedBenchmarks();
    BenchSupport::printRatios();
    benchmark::Shutdown();
    return 0;
}
