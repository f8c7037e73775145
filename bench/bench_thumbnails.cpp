// Cold listing of a folder of 500 JPEGs of 12 and 24 megapixels without Exif thumbnails through
// ThumbnailFolder into an empty store, beside vipsthumbnail making thumbnails of the same pixel
// size and JPEG quality from the same files with the same number of workers (the run's thread
// count, each worker dealt the same share of large files), run interleaved with medians. Then, on
// their own lines: a warm listing, a cold listing of files that carry Exif thumbnails (our
// shortcut, which the peer does not take), and the resident memory while listing 10,000 small
// pictures. Prints, after the times, "ratio <case>: R" with R = the peer's time / our time.
#include "browser/files/FilePreviewLoader.h"
#include "browser/thumbnails/ThumbnailCache.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/thumbnails/ThumbnailExpunger.h"
#include "browser/thumbnails/ThumbnailFolder.h"

#include "BenchSupport.h"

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

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The headline figure's folder: 500 photos, a third of them 24 megapixels, the rest 12. The
// Exif-thumbnail listing (ours only) needs fewer to time its shortcut.
const int kLargeCount = 500;
const int kExifCount = 48;
const int kSmallCount = 10000;
const int kThumbnailQuality = 80; // what the store writes

double g_coldMs = 0, g_warmMs = 0, g_exifMs = 0;
long g_peakKb = 0, g_afterSmallKb = 0;

// The generated photos are kept in the user's cache folder (DMX_BENCH_DIR chooses another), so
// only the first run pays for making them.
QString benchFolder(const char* name)
{
    const QString base =
        qEnvironmentVariableIsEmpty("DMX_BENCH_DIR")
            ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/duskmeadowx-bench"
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

QString largeName(const QString& folder, int i)
{
    return QString("%1/img%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
}

QSize largeSize(int i)
{
    return i % 3 == 2 ? QSize(6000, 4000) : QSize(4000, 3000);
}

int largeCount(bool withExifThumbnails)
{
    return withExifThumbnails ? kExifCount : kLargeCount;
}

// Makes a folder once (kept in the cache folder for later runs): 12 and 24 megapixel JPEGs, with
// or without an Exif thumbnail each.
QString largeFolder(bool withExifThumbnails)
{
    const int count = largeCount(withExifThumbnails);
    const QString folder =
        benchFolder(withExifThumbnails ? "large-exif" : "large-plain") + QString("-%1").arg(count);
    if (QFile::exists(folder + "/.complete"))
        return folder;
    QDir().mkpath(folder);
    std::fprintf(stderr, "making %d JPEGs of 12-24 megapixels in %s ...\n", count, qPrintable(folder));
    QVector<int> ids(count);
    for (int i = 0; i < count; ++i)
        ids[i] = i;
    QtConcurrent::blockingMap(ids, [&folder, withExifThumbnails](int i) {
        const int w = largeSize(i).width(), h = largeSize(i).height();
        const std::vector<unsigned char> rgb = photo(w, h, i);
        QByteArray jpeg = compress(rgb, w, h, 88);
        if (withExifThumbnails) {
            std::vector<unsigned char> small(size_t(320) * 240 * 3);
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    for (int c = 0; c < 3; ++c)
                        small[(size_t(y) * 320 + x) * 3 + c] = rgb[(size_t(y * h / 240) * w + x * w / 320) * 3 + c];
            const QByteArray thumb = compress(small, 320, 240, 80);
            jpeg = jpeg.left(2) + exifWithThumbnail(thumb) + jpeg.mid(2);
        }
        QFile f(largeName(folder, i));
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

struct Store {
    QTemporaryDir dir;
    ThumbnailDatabase db{dir.path()};
    ThumbnailCache cache{nullptr, &db};
    ThumbnailExpunger expunger{nullptr, &db};
};

// The same number of workers on both sides, from the run's thread count.
int workerCount()
{
    return ThumbnailFolder::defaultWorkerCount(BenchSupport::threads());
}

double listFolder(Store& store, const QString& folder)
{
    ThumbnailFolder thread(nullptr, &store.db, &store.cache, &store.expunger, workerCount());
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
        g_afterSmallKb = BenchSupport::statusKb("VmRSS:");
        g_peakKb = BenchSupport::statusKb("VmHWM:");
    }
    state.counters["peak_MB"] = g_peakKb / 1024.0;
}

// The box vipsthumbnail fits into so that each file gets the size our store makes: the store
// keeps about FilePreviewLoader::defaultMaxPixels() pixels at the picture's aspect ratio.
QSize ourThumbnailSize(QSize full)
{
    return FilePreviewLoader::budgetSize(full, FilePreviewLoader::defaultMaxPixels());
}

QString vipsBox()
{
    QSize box(0, 0);
    for (int i = 0; i < kLargeCount; ++i)
        box = box.expandedTo(ourThumbnailSize(largeSize(i)));
    return QString("%1x%2").arg(box.width()).arg(box.height());
}

// The files dealt to n workers, largest first in turn, so each gets the same share of large ones.
QVector<QStringList> dealt(const QString& folder, int n)
{
    QVector<int> order(kLargeCount);
    for (int i = 0; i < kLargeCount; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        return qint64(largeSize(a).width()) * largeSize(a).height() >
               qint64(largeSize(b).width()) * largeSize(b).height();
    });
    QVector<QStringList> shares(n);
    for (int k = 0; k < kLargeCount; ++k)
        shares[k % n] << largeName(folder, order[k]);
    return shares;
}

std::unique_ptr<Store> g_store;

void coldListingVsVips(benchmark::State& state)
{
    const QString folder = largeFolder(false);
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail is not installed (Debian libvips-tools)");
        return;
    }
    const int workers = workerCount();
    const QVector<QStringList> shares = dealt(folder, workers);
    const QString box = vipsBox();
    QSize vipsMade;
    BenchSupport::compare(
        state, "cold_listing",
        [&] {
            g_store = std::make_unique<Store>();
            listFolder(*g_store, folder);
        },
        [&] {
            QTemporaryDir out;
            QList<QProcess*> processes;
            for (const QStringList& share : shares) {
                if (share.isEmpty())
                    continue;
                QStringList args = {"--vips-concurrency=1", "-s", box,
                                    "-o", out.path() + QString("/%s.jpg[Q=%1]").arg(kThumbnailQuality)};
                args += share;
                auto* p = new QProcess;
                p->start(vips, args);
                processes << p;
            }
            for (QProcess* p : processes) {
                p->waitForFinished(-1);
                delete p;
            }
            vipsMade = QImage(out.path() + "/img0000.jpg").size();
        });
    // The cold listing of 500 photos is to stay at 1.8 times vipsthumbnail's speed or above.
    BenchSupport::setGoal("cold_listing", 1.8);
    const QSize ours = ourThumbnailSize(largeSize(0));
    std::printf("thumbnail of a %dx%d picture: ours %dx%d, vipsthumbnail %dx%d, both JPEG quality %d\n",
                largeSize(0).width(), largeSize(0).height(), ours.width(), ours.height(), vipsMade.width(),
                vipsMade.height(), kThumbnailQuality);
    // The same work means thumbnails of the same size (in pixels, not levels: the two scalers differ).
    BenchSupport::checkOutput("cold_listing_thumbnail_size_px",
                              std::abs(ours.width() - vipsMade.width()) + std::abs(ours.height() - vipsMade.height()),
                              2);
    g_coldMs = BenchSupport::comparisons().empty() ? 0 : BenchSupport::comparisons().back().second.oursMs;
}

void warmListing(benchmark::State& state)
{
    if (!g_store) {
        state.SkipWithError("needs the cold listing first");
        return;
    }
    const QString folder = largeFolder(false);
    listFolder(*g_store, folder);
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < BenchSupport::repeats(); ++i)
            times.push_back(listFolder(*g_store, folder));
        g_warmMs = BenchSupport::median(times);
        state.SetIterationTime(g_warmMs / 1000.0);
    }
}

// Ours only: the peer decodes every picture, so there is nothing to compare with.
void exifThumbnailListing(benchmark::State& state)
{
    const QString folder = largeFolder(true);
    {
        Store warmUp;
        listFolder(warmUp, folder);
    }
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < BenchSupport::repeats(); ++i) {
            Store store;
            times.push_back(listFolder(store, folder));
        }
        g_exifMs = BenchSupport::median(times);
        state.SetIterationTime(g_exifMs / 1000.0);
    }
}

} // namespace

BENCHMARK(smallMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(coldListingVsVips)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(warmListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(exifThumbnailListing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("%d workers for both, %d photos of 12-24 megapixels\n", workerCount(), kLargeCount);
    benchmark::RunSpecifiedBenchmarks();
    g_store.reset();
    std::printf("resident memory listing %d small pictures: %.1f MB (peak %.1f MB, limit 400 MB)\n", kSmallCount,
                g_afterSmallKb / 1024.0, g_peakKb / 1024.0);
    if (g_coldMs > 0)
        std::printf("thumbnails per second, cold listing without Exif thumbnails: %.1f\n",
                    kLargeCount / (g_coldMs / 1000.0));
    if (g_exifMs > 0)
        std::printf("thumbnails per second, cold listing with Exif thumbnails (our shortcut, not compared): %.1f\n",
                    kExifCount / (g_exifMs / 1000.0));
    if (g_coldMs > 0 && g_warmMs > 0) {
        std::printf("warm listing: %.1f ms, %.3f of the cold time (goal below 0.1)\n", g_warmMs, g_warmMs / g_coldMs);
        BenchSupport::reference("warm_listing", g_warmMs, 0.1 * g_coldMs);
    }
    if (g_exifMs > 0)
        BenchSupport::reference("cold_listing_exif_thumbnails_" + std::to_string(kExifCount), g_exifMs);
    BenchSupport::printRatios();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
