// Cold listing of a folder of large JPEGs through ThumbnailFolder into an empty store, beside
// vipsthumbnail making 256-pixel thumbnails of the same files with the same number of threads;
// then a warm listing of the same folder, and the resident memory while listing 10,000 small
// pictures. Prints, after the times, "ratio <case>: R" with R = the peer's time / our time.
#include "thumbnails/ThumbnailCache.h"
#include "thumbnails/ThumbnailDatabase.h"
#include "thumbnails/ThumbnailExpunger.h"
#include "thumbnails/ThumbnailFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <turbojpeg.h>

#include <cstdio>
#include <vector>

namespace {

const int kLargeCount = 500;
const int kSmallCount = 10000;

double g_oursMs = 0, g_vipsMs = 0, g_warmMs = 0;
long g_peakKb = 0, g_afterSmallKb = 0;

QString benchFolder(const char* name)
{
    const QString base = qEnvironmentVariableIsEmpty("DMX_BENCH_DIR") ? QDir::tempPath() + "/dmx-bench"
                                                                       : qEnvironmentVariable("DMX_BENCH_DIR");
    return base + "/" + name;
}

QByteArray compress(const std::vector<unsigned char>& rgb, int w, int h, int quality)
{
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
    QByteArray data(reinterpret_cast<const char*>(out), int(size));
    tjFree(out);
    tjDestroy(tj);
    return data;
}

std::vector<unsigned char> photo(int w, int h, int seed)
{
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    unsigned int noise = unsigned(seed) * 2654435761u + 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = (unsigned char)qBound(0, (x + seed * 37) * 255 / w % 256 + n, 255);
            p[1] = (unsigned char)qBound(0, y * 255 / h + n, 255);
            p[2] = (unsigned char)qBound(0, ((x / 60 + y / 60 + seed) % 2) * 120 + 60 + n, 255);
        }
    }
    return rgb;
}

// An Exif APP1 segment whose second directory holds a JPEG thumbnail.
QByteArray exifWithThumbnail(const QByteArray& thumb)
{
    auto u16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [](QByteArray& b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    QByteArray t("II\x2A\x00", 4);
    u32(t, 8);
    u16(t, 1); // IFD0: orientation
    u16(t, 274); u16(t, 3); u32(t, 1); u16(t, 1); u16(t, 0);
    u32(t, 8 + 2 + 12 + 4); // next: IFD1
    u16(t, 2);
    const quint32 data = 8 + 18 + 2 + 24 + 4;
    u16(t, 513); u16(t, 4); u32(t, 1); u32(t, data);
    u16(t, 514); u16(t, 4); u32(t, 1); u32(t, quint32(thumb.size()));
    u32(t, 0);
    t += thumb;
    QByteArray seg;
    seg.append(char(0xFF)).append(char(0xE1));
    const int len = t.size() + 6 + 2;
    seg.append(char(len >> 8)).append(char(len & 0xFF));
    seg += QByteArray("Exif\0\0", 6) + t;
    return seg;
}

// Makes the folder once: 12 and 24 megapixel JPEGs, every second one with an Exif thumbnail.
QString largeFolder()
{
    const QString folder = benchFolder("large");
    if (QFile::exists(folder + "/.complete"))
        return folder;
    QDir().mkpath(folder);
    std::fprintf(stderr, "making %d JPEGs of 12-24 megapixels in %s ...\n", kLargeCount, qPrintable(folder));
    QVector<int> ids(kLargeCount);
    for (int i = 0; i < kLargeCount; ++i)
        ids[i] = i;
    QtConcurrent::blockingMap(ids, [&folder](int i) {
        const bool big = i % 3 == 2;
        const int w = big ? 6000 : 4000, h = big ? 4000 : 3000;
        const std::vector<unsigned char> rgb = photo(w, h, i);
        QByteArray jpeg = compress(rgb, w, h, 88);
        if (i % 2 == 0) {
            std::vector<unsigned char> small(size_t(320) * 240 * 3);
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    for (int c = 0; c < 3; ++c)
                        small[(size_t(y) * 320 + x) * 3 + c] = rgb[(size_t(y * h / 240) * w + x * w / 320) * 3 + c];
            const QByteArray thumb = compress(small, 320, 240, 80);
            jpeg = jpeg.left(2) + exifWithThumbnail(thumb) + jpeg.mid(2);
        }
        QFile f(QString("%1/img%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
    });
    QFile(folder + "/.complete").open(QIODevice::WriteOnly);
    return folder;
}

QString smallFolder()
{
    const QString folder = benchFolder("small");
    if (QFile::exists(folder + "/.complete"))
        return folder;
    QDir().mkpath(folder);
    const std::vector<unsigned char> rgb = photo(160, 120, 7);
    const QByteArray jpeg = compress(rgb, 160, 120, 85);
    for (int i = 0; i < kSmallCount; ++i) {
        QFile f(QString("%1/s%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
        f.write(jpeg);
    }
    QFile(folder + "/.complete").open(QIODevice::WriteOnly);
    return folder;
}

long statusKb(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

struct Store {
    QTemporaryDir dir;
    ThumbnailDatabase db{dir.path()};
    ThumbnailCache cache{nullptr, &db};
    ThumbnailExpunger expunger{nullptr, &db};
};

double listFolder(Store& store, const QString& folder)
{
    ThumbnailFolder thread(nullptr, &store.db, &store.cache, &store.expunger,
                           ThumbnailFolder::defaultWorkerCount(QThread::idealThreadCount()));
    QEventLoop loop;
    QObject::connect(&thread, &ThumbnailFolder::folderFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    thread.start(FS::PathInfo::fromPath(folder), QStringList() << "*.jpg");
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

void smallMemory(benchmark::State& state)
{
    const QString folder = smallFolder();
    for (auto _ : state) {
        Store store;
        listFolder(store, folder);
        g_afterSmallKb = statusKb("VmRSS:");
        g_peakKb = statusKb("VmHWM:");
    }
    state.counters["peak_MB"] = g_peakKb / 1024.0;
}

Store* g_warmStore = nullptr;

void coldListing(benchmark::State& state)
{
    const QString folder = largeFolder();
    for (auto _ : state) {
        delete g_warmStore;
        g_warmStore = new Store;
        g_oursMs = listFolder(*g_warmStore, folder);
        state.SetIterationTime(g_oursMs / 1000.0);
    }
    state.counters["thumbs_per_s"] = kLargeCount / (g_oursMs / 1000.0);
}

void warmListing(benchmark::State& state)
{
    const QString folder = largeFolder();
    for (auto _ : state) {
        g_warmMs = listFolder(*g_warmStore, folder);
        state.SetIterationTime(g_warmMs / 1000.0);
    }
}

void vipsThumbnail(benchmark::State& state)
{
    const QString folder = largeFolder();
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail is not installed (Debian libvips-tools)");
        return;
    }
    QStringList files;
    for (int i = 0; i < kLargeCount; ++i)
        files << QString("%1/img%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
    const int threads = ThumbnailFolder::defaultWorkerCount(QThread::idealThreadCount());
    for (auto _ : state) {
        QTemporaryDir out;
        QElapsedTimer timer;
        timer.start();
        QList<QProcess*> processes;
        for (int t = 0; t < threads; ++t) {
            QStringList args = {"--vips-concurrency=1", "-s", "256", "-o", out.path() + "/%s.jpg"};
            for (int i = t; i < files.size(); i += threads)
                args << files.at(i);
            auto* p = new QProcess;
            p->start(vips, args);
            processes << p;
        }
        for (QProcess* p : processes) {
            p->waitForFinished(-1);
            delete p;
        }
        g_vipsMs = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(g_vipsMs / 1000.0);
    }
    state.counters["thumbs_per_s"] = kLargeCount / (g_vipsMs / 1000.0);
}

} // namespace

BENCHMARK(smallMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(coldListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(warmListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(vipsThumbnail)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_warmStore;
    std::printf("resident memory listing %d small pictures: %.1f MB (peak %.1f MB, limit 400 MB)\n", kSmallCount,
                g_afterSmallKb / 1024.0, g_peakKb / 1024.0);
    if (g_oursMs > 0)
        std::printf("thumbnails per second, cold listing: %.1f\n", kLargeCount / (g_oursMs / 1000.0));
    if (g_vipsMs > 0)
        std::printf("thumbnails per second, vipsthumbnail: %.1f\n", kLargeCount / (g_vipsMs / 1000.0));
    if (g_oursMs > 0 && g_warmMs > 0)
        std::printf("warm listing: %.1f ms, %.3f of the cold time (goal below 0.1)\n", g_warmMs, g_warmMs / g_oursMs);
    if (g_oursMs > 0 && g_vipsMs > 0)
        std::printf("ratio cold_listing: %.2f\n", g_vipsMs / g_oursMs);
    return 0;
}
