// The time and memory a GIF whose one frame is far larger than its screen (65535 x 65535, flat,
// codes that never clear: about 1.6 MB) costs on each road, beside a real flat GIF of the screen
// itself (written by giflib's encoder), for a 16384 x 16384 and a 4096 x 4096 screen. Roads: the
// picture reader at full size (the viewer's and the editor's decode), the loader thread the
// editor and the viewer wait on, the listing's preview (FilePreviewLoader) and the frames road
// (ImageFrameReader's first frame). Each case runs in a process of its own (this program, called
// again with the case), which prints its resident peak above what it held before and the time.
// The files are written once into the cache folder (DMX_BENCH_DIR chooses another). The goal is a
// time, not a ratio: the far frame answers within the real GIF's time + 3 s on every road.
#include "browser/files/FilePreviewLoader.h"
#include "image/Image.h"
#include "image/ImageFrameReader.h"
#include "image/Loader.h"

#include "BenchSupport.h"
#include "GifStreams.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <gif_lib.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

const char* const kRoads[] = {"picture", "loader", "listing", "frames"};
const int kScreens[] = {16384, 4096};

QString folder()
{
    return BenchSupport::cacheFolder(QStringLiteral("gif-frame"));
}

QString farPath(int side)
{
    return folder() + QStringLiteral("/far-65535-over-%1.gif").arg(side);
}

QString flatPath(int side)
{
    return folder() + QStringLiteral("/flat-%1.gif").arg(side);
}

bool writeFar(int side, const QString& path)
{
    const QByteArray bytes = GifStreams::flatFrameGif(QSize(side, side), QRect(0, 0, 65535, 65535));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int putBytes(GifFileType* gif, const GifByteType* data, int length)
{
    return int(static_cast<QFile*>(gif->UserData)->write(reinterpret_cast<const char*>(data), length));
}

// A flat picture of the screen's size as giflib's encoder writes it.
bool writeFlat(int side, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    int error = 0;
    GifFileType* gif = EGifOpen(&f, putBytes, &error);
    if (!gif)
        return false;
    ColorMapObject* map = GifMakeMapObject(2, nullptr);
    map->Colors[0] = {250, 250, 250};
    map->Colors[1] = {30, 140, 220};
    bool ok = EGifPutScreenDesc(gif, side, side, 8, 0, map) != GIF_ERROR
        && EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr) != GIF_ERROR;
    GifFreeMapObject(map);
    std::vector<GifPixelType> row(size_t(side), 1);
    for (int y = 0; y < side && ok; ++y)
        ok = EGifPutLine(gif, row.data(), side) != GIF_ERROR;
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// One case in this process: "<road> <path>". Prints "peak_mb ms ok".
int runOne(const QString& road, const QString& path)
{
    BenchSupport::resetPeak();
    const long before = BenchSupport::statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    if (road == "picture") {
        IMG::Image image;
        ok = image.load(path, QSize(), 0u, 0);
    } else if (road == "loader") {
        IMG::Loader loader;
        QEventLoop wait;
        QObject::connect(&loader, &IMG::Loader::loaded, &wait, [&](const QString&, const IMG::Image& image, const QSize&) {
            ok = !image.isNull();
            wait.quit();
        });
        loader.load(path, QSize(), 0, 0);
        wait.exec();
    } else if (road == "listing") {
        FilePreviewLoader preview(path);
        ok = !preview.image().isNull();
    } else {
        ImageFrameReader frames(path);
        ok = frames.frameCount() == 1 && !frames.frame(0).isNull();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    const long peak = BenchSupport::statusKb("VmHWM:");
    std::printf("%.1f %.0f %d\n", (peak - before) / 1024.0, ms, ok ? 1 : 0);
    return 0;
}

struct Result {
    double peakMb = -1, ms = 0;
    bool ok = false;
};

Result runChild(const QString& road, const QString& path)
{
    const QList<QByteArray> f = BenchSupport::childFields({"--one", road, path});
    Result r;
    if (f.size() == 3) {
        r.peakMb = f[0].toDouble();
        r.ms = f[1].toDouble();
        r.ok = f[2] == "1";
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--one")
        return runOne(args[2], args[3]);
    QDir().mkpath(folder());
    BenchSupport::printLoad();
    std::printf("a 65535 x 65535 flat frame (codes that never clear) over a screen, beside a real flat GIF of the "
                "screen; goal: the far frame within the real GIF's time + 3000 ms on each road\n");
    for (const int side : kScreens) {
        const QString far = farPath(side), flat = flatPath(side);
        for (const auto& [path, write] : {std::make_pair(far, &writeFar), std::make_pair(flat, &writeFlat)}) {
            if (QFile::exists(path))
                continue;
            std::fprintf(stderr, "writing %s ...\n", qPrintable(path));
            const QString part = path + ".part";
            if (!write(side, part) || !QFile::rename(part, path)) {
                std::printf("%s: could not be written\n", qPrintable(path));
                QFile::remove(part);
            }
        }
        for (const char* road : kRoads) {
            const Result real = runChild(road, flat);
            const Result big = runChild(road, far);
            std::printf("%5d screen, %-8s real flat GIF %7.0f ms peak %7.1f MB%s | 65535 frame %7.0f ms peak %7.1f MB%s\n",
                        side, road, real.ms, real.peakMb, real.ok ? "" : " (failed)", big.ms, big.peakMb,
                        big.ok ? "" : " (failed)");
            std::printf("summary\t65535 frame over %d, %s\t%.0f ms\t<= %.0f ms\t%s\n", side, road, big.ms,
                        real.ms + 3000, big.ok && real.ok && big.ms <= real.ms + 3000 ? "pass" : "miss");
        }
    }
    return 0;
}
