// The turn of a 16384 x 16384 16-bit RGBA TIFF in place, twice: first the LZW file a camera or a
// scanner leaves, then the uncompressed one the first turn wrote (past 2 GiB, more than a byte
// array holds). Prints each turn's resident peak above what the process held before, its time
// and the file's size. Work no peer does: the figures are peaks and times; the goal is the
// picture and its turned copy (2 x 2 GiB) and 400 MB more. Takes about 5 GB of memory and
// 2.2 GB of disk in the folder DMX_BENCH_DIR names (the system's temporary folder else).
#include "common/fs/AtomicWrite.h"
#include "image/ImageTransform.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kSide = 16384;

bool writeSource(const QString& path)
{
    QImage picture(kSide, kSide, QImage::Format_RGBA64);
    if (picture.isNull())
        return false;
    picture.fill(QColor::fromRgba64(0x1234, 0x5678, 0x9abc, 0xffff));
    for (int y = 0; y < 64; ++y) {
        auto* row = reinterpret_cast<QRgba64*>(picture.scanLine(y));
        for (int x = 0; x < 64; ++x)
            row[x] = qRgba64(0xffff, 0, 0, 0xffff);
    }
    QImageWriter writer(path, "tiff");
    writer.setCompression(1);
    return writer.write(picture);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load at start: %s", load.readAll().constData());
    const QString base = qEnvironmentVariableIsEmpty("DMX_BENCH_DIR") ? QDir::tempPath()
                                                                      : qEnvironmentVariable("DMX_BENCH_DIR");
    QTemporaryDir dir(base + QStringLiteral("/bench-turn-XXXXXX"));
    if (!dir.isValid()) {
        std::printf("no folder in %s\n", qPrintable(base));
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("limit.tif"));
    if (!writeSource(path)) {
        std::printf("the source could not be written\n");
        return 1;
    }
    std::printf("%d x %d 16-bit RGBA TIFF, turned 90 degrees in place; goal: peak <= 2 pictures + 400 MB = %.0f MB\n",
                kSide, kSide, (2.0 * kSide * kSide * 8 + 400e6) / 1e6);
    int failures = 0;
    for (const char* round : {"LZW source", "uncompressed, past 2 GiB"}) {
        const qint64 before = QFileInfo(path).size();
        const bool measured = BenchSupport::resetPeak();
        const long held = BenchSupport::statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        QString error;
        const int result = IMG::transformImageFile(4, path, FS::tempFileFor(path, QStringLiteral("turn")), false, &error);
        const double ms = double(clock.elapsed());
        const double peakMb = measured ? double(BenchSupport::statusKb("VmHWM:") - held) * 1024 / 1e6 : -1;
        const qint64 after = QFileInfo(path).size();
        std::printf("%-26s file %8.1f MB -> %8.1f MB  peak %7.1f MB  %7.0f ms  %s\n", round, double(before) / 1e6,
                    double(after) / 1e6, peakMb, ms, result == 1 ? "turned" : qPrintable(QStringLiteral("failed: ") + error));
        std::printf("summary\tturn peak %s\t%.1f MB\t<= %.0f MB\t%s\n", round, peakMb,
                    (2.0 * kSide * kSide * 8 + 400e6) / 1e6,
                    result == 1 && peakMb <= (2.0 * kSide * kSide * 8 + 400e6) / 1e6 ? "met" : "missed");
        if (result != 1)
            ++failures;
    }
    return failures ? 1 : 0;
}
