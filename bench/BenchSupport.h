#pragma once
// What the comparison benchmarks share: the thread count both sides use, and a fair comparison
// of our code with a peer: both are warmed up, then run alternately (the order swapping every
// round) for at least ten rounds; the medians and the median of the per-round ratios are kept,
// so "ratio <case>: R" (R = peer time / our time) can be printed after the times.
#include "common/shell/CoLanguage.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "imageworker/ThreadUtil.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BenchSupport {

// A picture filled row by row from a seeded generator stepped once a pixel: pixel(x, y, s) gives
// the ARGB value at (x, y) from the generator's state s there.
template <typename Pixel>
QImage seededPicture(int width, int height, quint32 seed, Pixel&& pixel)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    quint32 s = seed;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            s = s * 1664525u + 1013904223u;
            row[x] = pixel(x, y, s);
        }
    }
    return img;
}

// An opaque picture of seeded noise: no two neighbours alike, so no road can take a flat shortcut.
inline QImage noisePicture(int width, int height, quint32 seed)
{
    return seededPicture(width, height, seed, [](int, int, quint32 s) { return 0xff000000u | ((s >> 8) & 0xffffffu); });
}

// Smooth gradients with some noise, as in a photo: opaque, the same picture for every seed.
inline QImage photoPicture(int width, int height, quint32 seed)
{
    return seededPicture(width, height, seed, [width, height](int x, int y, quint32 s) {
        const quint32 r = (quint32(x * 255 / width) + (s >> 29)) & 0xff;
        const quint32 g = (quint32(y * 255 / height) + ((s >> 26) & 7)) & 0xff;
        const quint32 b = quint32((x + y) / 40) & 0xff;
        return 0xff000000u | (r << 16) | (g << 8) | b;
    });
}

// FNV-1a over a 32-bit picture's bytes, row by row: speed work must keep the pixels, so benchmarks
// print it for comparison between builds.
inline unsigned long long imageHash(const QImage& image)
{
    unsigned long long h = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int i = 0; i < image.width() * 4; ++i)
            h = (h ^ line[i]) * 1099511628211ull;
    }
    return h;
}

// DMX_BENCH_THREADS overrides the band thread count (both sides use the same number).
// A soft brush stroke as an 8-bit mask: opaque in a band across the picture, fading out on both
// sides, with fully transparent parts left and right, so all three cases of a mix are measured.
inline QImage softStrokeMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int d = std::abs(x - width / 2 - (y - height / 2) / 2);
            row[x] = uchar(d < 800 ? 255 : d < 2300 ? 255 - (d - 800) * 255 / 1500 : 0);
        }
    }
    return mask;
}

// A figure of the process's own status in kB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
inline long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Peak resident memory counts from here on (VmHWM set back to VmRSS); false when it cannot be.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The folder a bench keeps its large files in between runs: name under DMX_BENCH_DIR, or under
// the user's cache folder.
inline QString cacheFolder(const QString& name)
{
    const QString base = qEnvironmentVariableIsEmpty("DMX_BENCH_DIR")
        ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/duskmeadowx-bench"
        : qEnvironmentVariable("DMX_BENCH_DIR");
    return base + "/" + name;
}

// Prints the machine's load averages as the run starts.
inline void printLoad()
{
    std::printf("load at start: ");
    QFile load("/proc/loadavg");
    if (load.open(QIODevice::ReadOnly))
        std::printf("%s", load.readAll().constData());
}

// Runs this program again with args (one case in a fresh process, so its peak is its own) and
// gives the words of the last line it printed.
inline QList<QByteArray> childFields(const QStringList& args)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
}

inline int threads()
{
    const int fromEnv = qEnvironmentVariableIntValue("DMX_BENCH_THREADS");
    return fromEnv > 0 ? qMin(fromEnv, 16) : FilterWorkerController::defaultThreadCount();
}

// One controller per band-thread count, made on first use and kept for the whole run.
inline FilterWorkerController& controller(int threadCount = threads())
{
    static std::map<int, std::unique_ptr<FilterWorkerController>> controllers;
    auto& c = controllers[threadCount];
    if (!c)
        c = std::make_unique<FilterWorkerController>(threadCount);
    return *c;
}

// DMX_BENCH_REPEATS raises the number of rounds (never below ten).
inline int repeats()
{
    return qMax(10, qEnvironmentVariableIntValue("DMX_BENCH_REPEATS"));
}

// Rounds for comparisons whose warm-up pair takes a second or more (the median of five
// interleaved rounds is as steady there as of ten); DMX_BENCH_REPEATS still raises them.
constexpr int kSlowCompareRounds = 5;
constexpr double kSlowPairMs = 1000;
// Rounds for comparisons whose pair takes a few milliseconds: ten such rounds sample well under
// a second, too short for the machine's swings to even out in the median.
constexpr int kShortCompareRounds = 40;
constexpr double kShortPairMs = 20;

// The rounds of a comparison that asks for least (0: repeats()).
inline int roundsOf(int least)
{
    return least > 0 ? qMax(least, qEnvironmentVariableIntValue("DMX_BENCH_REPEATS")) : repeats();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Comparison {
    double oursMs = 0;
    double peerMs = 0;
    double ratio = 0;
    int rounds = 0;
};

// Every compared case in the order run, for the ratio lines at the end.
inline std::vector<std::pair<std::string, Comparison>>& comparisons()
{
    static std::vector<std::pair<std::string, Comparison>> all;
    return all;
}

template <typename F>
double milliseconds(F&& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs one comparison as the body of a benchmark registered with Iterations(1) and
// UseManualTime(): the reported time is our median; counters hold the peer's and the ratio.
// rounds: 0 for repeats(), or kSlowCompareRounds when the warm-up pair takes kSlowPairMs or more,
// or kShortCompareRounds when it takes under kShortPairMs.
template <typename Ours, typename Peer>
Comparison compare(benchmark::State& state, const std::string& name, Ours&& ours, Peer&& peer, int rounds = 0)
{
    Comparison c;
    for (auto _ : state) {
        double warmUp = milliseconds(ours) + milliseconds(peer);
        // A first pair of short work may mostly be first touches of its buffers.
        if (warmUp < 10 * kShortPairMs)
            warmUp = milliseconds(ours) + milliseconds(peer);
        const int n = roundsOf(rounds > 0                ? rounds
                               : warmUp >= kSlowPairMs  ? kSlowCompareRounds
                               : warmUp < kShortPairMs ? kShortCompareRounds
                                                        : 0);
        std::vector<double> o, p, r;
        for (int i = 0; i < n; ++i) {
            double a = 0, b = 0;
            if (i % 2 == 0) {
                a = milliseconds(ours);
                b = milliseconds(peer);
            } else {
                b = milliseconds(peer);
                a = milliseconds(ours);
            }
            o.push_back(a);
            p.push_back(b);
            r.push_back(a > 0 ? b / a : 0);
        }
        c = {median(o), median(p), median(r), n};
        state.SetIterationTime(c.oursMs / 1000.0);
    }
    state.counters["peer_ms"] = c.peerMs;
    state.counters["ratio"] = c.ratio;
    comparisons().emplace_back(name, c);
    return c;
}

// What a run checks beside its times: output differences against their bounds, the goals of
// ratios and of plain times, and the timed cases that no peer does the same way.
struct OutputCheck {
    std::string name;
    int worst = 0;
    int bound = 0;
};
struct Reference {
    std::string name;
    double ms = 0;
    double goalMs = 0; // 0: no time goal
};
struct Ledger {
    std::vector<OutputCheck> checks;
    std::map<std::string, double> goals; // ratio name -> least ratio wanted
    std::vector<Reference> references;
    bool failed = false;
};
inline Ledger& ledger()
{
    static Ledger l;
    return l;
}

// Records the largest difference in levels between our output and the peer's (or an exact
// reference); a difference above bound makes the run fail (exit code 1) after every line is printed.
inline bool checkOutput(const std::string& name, int worst, int bound)
{
    ledger().checks.push_back({name, worst, bound});
    std::printf("check %s: worst difference %d levels (bound %d)%s\n", name.c_str(), worst, bound,
                worst > bound ? " FAILED" : "");
    if (worst > bound)
        ledger().failed = true;
    return worst <= bound;
}

// The goal of every ratio line that sets none: at least as fast as its peer.
constexpr double kDefaultGoal = 1.0;

// The least ratio (peer time / ours) a comparison is meant to reach; shown in the summary.
inline void setGoal(const std::string& ratioName, double leastRatio)
{
    ledger().goals[ratioName] = leastRatio;
}

// Work no peer does the same way: a plain time, with an optional goal in milliseconds.
inline void reference(const std::string& name, double ms, double goalMs = 0)
{
    ledger().references.push_back({name, ms, goalMs});
}

// Rounds for reference work of half a second or more a run, so that make bench keeps within
// its time.
constexpr int kSlowRounds = 3;
constexpr double kSlowRunMs = 500;

// The medians of a few warmed-up runs of work that is timed alone (rounds: 0 for repeats(), or
// kSlowRounds when the warm-up run takes kSlowRunMs or more).
template <typename F>
double medianMs(F&& run, int rounds = 0)
{
    const double warmUp = milliseconds(run);
    std::vector<double> t;
    for (int i = 0, n = roundsOf(rounds > 0 ? rounds : warmUp >= kSlowRunMs ? kSlowRounds : 0); i < n; ++i)
        t.push_back(milliseconds(run));
    return median(t);
}

// Times work no peer does the same way as the body of a benchmark registered with Iterations(1)
// and UseManualTime(), and records it as a reference line (rounds as medianMs takes them).
template <typename F>
double timeReference(benchmark::State& state, const std::string& name, F&& run, double goalMs = 0, int rounds = 0)
{
    double ms = 0;
    for (auto _ : state) {
        ms = medianMs(run, rounds);
        state.SetIterationTime(ms / 1000.0);
    }
    reference(name, ms, goalMs);
    return ms;
}

// "summary<TAB>name<TAB>ratio|time<TAB>goal<TAB>pass" lines, gathered by make bench into one table.
inline void printSummary()
{
    for (const auto& [name, c] : comparisons()) {
        // A line without a goal of its own is meant to reach its peer at least.
        const auto g = ledger().goals.find(name);
        const double goal = g == ledger().goals.end() ? kDefaultGoal : g->second;
        std::printf("summary\t%s\tratio %.2f\t>= %.2f\t%s\n", name.c_str(), c.ratio, goal,
                    c.ratio >= goal ? "pass" : "miss");
    }
    for (const auto& r : ledger().references) {
        if (r.goalMs > 0)
            std::printf("summary\t%s\t%.1f ms\t<= %.0f ms\t%s\n", r.name.c_str(), r.ms, r.goalMs,
                        r.ms <= r.goalMs ? "pass" : "miss");
        else
            std::printf("summary\t%s\t%.1f ms\t-\t-\n", r.name.c_str(), r.ms);
    }
    for (const auto& c : ledger().checks)
        if (c.worst > c.bound)
            std::printf("summary\tcheck %s\t%d levels\t<= %d\tFAILED\n", c.name.c_str(), c.worst, c.bound);
}

inline void printRatios()
{
    for (const auto& [name, c] : comparisons())
        std::printf("%s: ours %.1f ms, peer %.1f ms (medians of %d interleaved rounds)\n", name.c_str(), c.oursMs,
                    c.peerMs, c.rounds);
    for (const auto& r : ledger().references)
        std::printf("reference %s: %.1f ms\n", r.name.c_str(), r.ms);
    for (const auto& [name, c] : comparisons())
        std::printf("ratio %s: %.2f\n", name.c_str(), c.ratio);
    printSummary();
}

// The run's exit code: 1 when an output check failed.
inline int exitCode()
{
    return ledger().failed ? 1 : 0;
}

// Benchmarks that make widgets or band threads with event loops need no display unless one is chosen.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// ImageMagick's convert: the packaged program itself, not a wrapper that may sit in front of it on PATH.
inline QString convertPath()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/convert")))
        return QStringLiteral("/usr/bin/convert");
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

// Points the thumbnail store and settings at a scratch folder, not the user's, and picks the
// offscreen platform unless one is chosen.
inline void useScratchFolder(const QString& dir)
{
    qputenv("XDG_DATA_HOME", (dir + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (dir + "/cache").toLocal8Bit());
    preferOffscreen();
}

// Registers a comparison of two plain functions as a benchmark of its own, run once on manual time.
inline void addComparison(const char* benchmarkName, const std::string& name, void (*ours)(), void (*peer)(),
                          int rounds = 0)
{
    benchmark::RegisterBenchmark(benchmarkName, [name, ours, peer, rounds](benchmark::State& state) {
        compare(state, name, ours, peer, rounds);
    })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Reads the benchmark flags and line-buffers stdout, so headings and results come out in order.
inline void start(int* argc, char** argv)
{
    benchmark::Initialize(argc, argv);
    // Without the language table a text is its key, and a key given an argument warns.
    CoLanguage::setLanguageBase(QStringLiteral(DMX_BENCH_RESOURCES));
    CoLanguage::loadLanguage(QStringLiteral("en"));
    // Work that bands on the image worker pool runs on as many threads as the peer.
    ThreadUtil::setImageWorkerThreadCount(threads());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

// The thread count, then each case's result check ("results agree", ...), before the ratio lines.
inline void printChecks(const std::map<std::string, std::string>& checks)
{
    std::printf("threads: %d\n", threads());
    for (const auto& [name, check] : checks)
        std::printf("%s: %s\n", name.c_str(), check.c_str());
}

// Runs the chosen benchmarks, then report() (what a file checks beside the times), then the ratio lines.
inline void finish(const std::function<void()>& report = {})
{
    benchmark::RunSpecifiedBenchmarks();
    if (report)
        report();
    printRatios();
}

// A comparison benchmark's whole main: an application object (the band threads run event loops;
// App is QApplication where widgets take part), the flags, before() (the heading and any setting
// of the run), the chosen benchmarks, report() and the ratio lines.
template <class App = QCoreApplication>
int runMain(int argc, char** argv, const std::function<void()>& before, const std::function<void()>& report = {})
{
    App app(argc, argv);
    start(&argc, argv);
    before();
    finish(report);
    benchmark::Shutdown();
    return exitCode();
}

// One kernel over the rows, into a destination kept between runs (as OpenCV keeps its output).
class RowWorker : public FilterWorker {
public:
    QString kernel;
    QImage out;
    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        if (out.size() != image.size()) {
            out = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
            out.fill(0);
        }
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, out);
        runKernelRows(&req, parameters, false, from, to);
        return out;
    }
};

// One kernel over the rows of its band, into a destination the benchmark owns.
class KernelInto : public FilterWorker {
public:
    QString kernel;
    QVariantMap band;
    bool useSource = false;
    QImage* destination = nullptr;
    QImage process(const QImage& image, const QVariantMap&, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.setImages(image, *destination);
        runKernelRows(&req, band, useSource, from, to);
        return QImage();
    }
};

// Which elements a comparison reads: every stepX-th pixel of every stepY-th row inside area, the
// first `channels` elements of each.
struct Sample {
    QRect area;
    int stepX = 1;
    int stepY = 1;
    int channels = 4;
};

// What a comparison found over the elements it read: the largest and the mean absolute difference,
// and how many differed at all.
struct Difference {
    double worst = 0;
    double sum = 0;
    long long count = 0;
    long long differing = 0;
    double mean() const { return count ? sum / double(count) : 0; }
    // In whole levels, any difference at all counting as one.
    int levels() const { return int(std::ceil(worst)); }
};

struct EveryElement {
    bool operator()(int, int, int) const { return true; }
};

// ours(x, y, c) against peer(x, y, c) over the sample's elements for which keep(x, y, c) holds (a
// mask, a weight above zero, a valid source point): the one loop every check goes through.
template <typename Ours, typename Peer, typename Keep = EveryElement>
Difference difference(const Sample& sample, Ours&& ours, Peer&& peer, Keep&& keep = Keep())
{
    Difference d;
    for (int y = sample.area.top(); y <= sample.area.bottom(); y += sample.stepY)
        for (int x = sample.area.left(); x <= sample.area.right(); x += sample.stepX)
            for (int c = 0; c < sample.channels; ++c) {
                if (!keep(x, y, c))
                    continue;
                const double e = std::abs(double(ours(x, y, c)) - double(peer(x, y, c)));
                d.worst = std::max(d.worst, e);
                d.sum += e;
                ++d.count;
                d.differing += e > 0;
            }
    return d;
}

// Interleaved rows of elements of type T (uchar, quint16, float...) as difference() reads them:
// (x, y, c) is rowOf(y)[x * stride + c], rowOf asked once a row.
template <typename T, typename RowOf>
class Rows {
public:
    Rows(RowOf rowOf, int stride) : m_rowOf(std::move(rowOf)), m_stride(stride) {}
    T operator()(int x, int y, int c) const
    {
        if (y != m_y) {
            m_y = y;
            m_row = m_rowOf(y);
        }
        return m_row[size_t(x) * size_t(m_stride) + size_t(c)];
    }

private:
    RowOf m_rowOf;
    int m_stride;
    mutable int m_y = std::numeric_limits<int>::min();
    mutable const T* m_row = nullptr;
};

template <typename T, typename RowOf>
Rows<T, std::decay_t<RowOf>> rows(RowOf&& rowOf, int stride)
{
    return Rows<T, std::decay_t<RowOf>>(std::forward<RowOf>(rowOf), stride);
}

// A picture's bytes, `stride` a pixel (4 for 32-bit pictures, 1 for 8-bit masks).
inline auto imageRows(const QImage& image, int stride = 4)
{
    return rows<uchar>([&image](int y) { return image.constScanLine(y); }, stride);
}

// A reference computed once a pixel for all its channels, as difference() reads it: value(x, y)
// gives the pixel's channels (a std::array).
template <typename Value>
class PerPixel {
public:
    explicit PerPixel(Value value) : m_value(std::move(value)) {}
    auto operator()(int x, int y, int c) const
    {
        if (x != m_x || y != m_y) {
            m_x = x;
            m_y = y;
            m_pixel = m_value(x, y);
        }
        return m_pixel[size_t(c)];
    }

private:
    Value m_value;
    mutable int m_x = std::numeric_limits<int>::min();
    mutable int m_y = std::numeric_limits<int>::min();
    mutable std::invoke_result_t<const Value&, int, int> m_pixel{};
};

template <typename Value>
PerPixel<std::decay_t<Value>> perPixel(Value&& value)
{
    return PerPixel<std::decay_t<Value>>(std::forward<Value>(value));
}

// Our 32-bit picture against expected(x, y), the exact ARGB value of each pixel (a point operation
// of the source, a reference computed alone), byte by byte in memory order.
template <typename Expected>
Difference pixelDifference(const QImage& ours, const Sample& sample, Expected&& expected)
{
    return difference(sample, imageRows(ours), perPixel([&](int x, int y) {
        const quint32 e = expected(x, y);
        return std::array<int, 4>{int(e & 0xffu), int((e >> 8) & 0xffu), int((e >> 16) & 0xffu), int(e >> 24)};
    }));
}

// For filters that give each pixel one of its window's (medians, despeckle): the largest, over the
// sample's pixels, of our pixel's distance (largest channel difference) from the nearest pixel of
// the source's (2 radius + 1)^2 window around it. The sample's area keeps radius from the edges.
inline int windowDifference(const QImage& ours, const QImage& source, const Sample& sample, int radius)
{
    double worst = 0;
    for (int y = sample.area.top(); y <= sample.area.bottom(); y += sample.stepY)
        for (int x = sample.area.left(); x <= sample.area.right(); x += sample.stepX) {
            const Sample pixel{QRect(x, y, 1, 1), 1, 1, sample.channels};
            double nearest = 255;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const auto neighbour = [&](int px, int py, int c) {
                        return source.constScanLine(py + dy)[4 * (px + dx) + c];
                    };
                    nearest = std::min(nearest, difference(pixel, imageRows(ours), neighbour).worst);
                }
            worst = std::max(worst, nearest);
        }
    return int(worst);
}

// The sums of blue, green and red over the side x side block at (x, y): block means compare
// pictures that went through resamplers or JPEG encoders of their own.
inline std::array<long long, 3> blockSums(const QImage& image, int x, int y, int side)
{
    std::array<long long, 3> sum{0, 0, 0};
    for (int j = y; j < y + side; ++j)
        for (int i = x; i < x + side; ++i) {
            const QRgb p = image.pixel(i, j);
            for (int c = 0; c < 3; ++c)
                sum[size_t(c)] += (p >> (8 * c)) & 0xffu;
        }
    return sum;
}

// Records a difference in levels (any difference counting as one) against its bound.
inline bool checkDifference(const std::string& name, const Difference& d, int bound)
{
    return checkOutput(name, d.levels(), bound);
}

// The largest difference of the first `channels` bytes of our 4-byte pixels and the peer's rows
// (peerRow(y)), on a grid every stepX pixels of every stepY-th row inside area.
inline int gridDifference(const QImage& ours, const std::function<const uchar*(int)>& peerRow, const QRect& area,
                          int stepX, int stepY, int channels = 4)
{
    return difference({area, stepX, stepY, channels}, imageRows(ours), rows<uchar>(peerRow, 4)).levels();
}

// The middle of a width x height picture: a margin of 1/border of each side left out.
inline QRect middle(int width, int height, int border)
{
    return QRect(QPoint(width / border, height / border),
                 QPoint(width * (border - 1) / border - 1, height * (border - 1) / border - 1));
}

// The largest channel difference between our 4-byte pixels and the peer's rows (peerRow(y)),
// on a sparse grid inside the picture's middle: a margin of 1/border of each side is left out.
inline int worstDifference(const QImage& ours, const std::function<const uchar*(int)>& peerRow, int width,
                           int height, int border)
{
    return gridDifference(ours, peerRow, middle(width, height, border), 89, 97);
}

// worstDifference of two 32-bit pictures of one size (255 when their sizes or depths differ).
inline int imageDifference(const QImage& ours, const QImage& other, int border = 50)
{
    if (ours.size() != other.size() || ours.depth() != 32 || other.depth() != 32 || ours.isNull())
        return 255;
    return worstDifference(ours, [&](int y) { return other.constScanLine(y); }, ours.width(), ours.height(), border);
}

// Records the difference of our picture from a second road's (a peer's, or the same work on one
// band thread), within bound levels.
inline bool checkImages(const std::string& name, const QImage& ours, const QImage& other, int bound, int border = 50)
{
    return checkOutput(name, imageDifference(ours, other, border), bound);
}

// The largest byte difference between two sets of rows of rowBytes bytes each, every row.
inline int rowsDifference(const std::function<const uchar*(int)>& oursRow,
                          const std::function<const uchar*(int)>& peerRow, int rowBytes, int height)
{
    return difference({QRect(0, 0, rowBytes, height), 1, 1, 1}, rows<uchar>(oursRow, 1), rows<uchar>(peerRow, 1))
        .levels();
}

// The largest channel difference over every pixel, edges included: for work both sides must do
// exactly alike (turns, flips, copies).
inline int fullDifference(const QImage& ours, const std::function<const uchar*(int)>& peerRow, int width, int height)
{
    return rowsDifference([&](int y) { return ours.constScanLine(y); }, peerRow, 4 * width, height);
}

// The largest difference of one byte of each 4-byte pixel (channel 0..3 in memory order: blue,
// green, red, alpha) on a grid of every step-th pixel, edges included.
inline int channelDifference(const QImage& ours, const std::function<const uchar*(int)>& peerRow, int width,
                             int height, int channel, int step = 1)
{
    const auto oursRow = [&](int y) { return ours.constScanLine(y) + channel; };
    const auto otherRow = [&](int y) { return peerRow(y) + channel; };
    return difference({QRect(0, 0, width, height), step, step, 1}, rows<uchar>(oursRow, 4), rows<uchar>(otherRow, 4))
        .levels();
}

// Our 32-bit picture against expected(source pixel) on the sample: for point operations whose
// exact result is known pixel by pixel (255 when the pictures' sizes or depths differ).
template <typename Expected>
Difference pointDifference(const QImage& ours, const QImage& source, const Sample& sample, Expected&& expected)
{
    if (ours.size() != source.size() || ours.depth() != 32 || source.depth() != 32)
        return {255, 255, 1, 1};
    return pixelDifference(ours, sample, [&](int x, int y) {
        return expected(reinterpret_cast<const quint32*>(source.constScanLine(y))[x]);
    });
}

// pointDifference on worstDifference's grid.
template <typename Expected>
int worstPointDifference(const QImage& ours, const QImage& source, Expected&& expected, int border)
{
    return pointDifference(ours, source, {middle(source.width(), source.height(), border), 89, 97, 4}, expected)
        .levels();
}

// Work no peer does the same way, as a benchmark's body: the worker through the band controller,
// before() ahead of every run (a cache dropped, so each run is a fresh photo's), its warmed-up
// median recorded as "reference NAME" (rounds: 0 for repeats(), fewer for work of seconds).
// Unless the work draws random numbers, its check is the same picture from one band thread,
// which must match exactly. Returns the last picture.
inline QImage timeWorker(benchmark::State& state, const std::string& name, FilterWorker& worker,
                         const QImage& source, const QVariantMap& parameters, double goalMs = 0,
                         const std::function<void()>& before = {}, bool checkOneThread = true, int rounds = 0)
{
    QImage ours;
    const auto run = [&](FilterWorkerController& c) {
        worker.setController(&c);
        if (before)
            before();
        return worker.process(source, parameters, 0, 100);
    };
    timeReference(state, name, [&] { ours = run(controller()); }, goalMs, rounds);
    if (checkOneThread) {
        const QImage single = run(controller(1));
        const int worst = ours.size() == single.size() && ours.depth() == 32 && single.depth() == 32
                ? worstDifference(ours, [&](int y) { return single.constScanLine(y); }, ours.width(), ours.height(), 50)
                : 255;
        checkOutput(name + "_one_thread", worst, 0);
    }
    worker.setController(nullptr);
    return ours;
}

} // namespace BenchSupport
