// JPEG decoding through IMG::Image beside a direct libturbojpeg decode of the same file.
// Prints, after the times, "ratio <case>: R" with R = the library's time / our time.
#include "Image.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const int kWidth = 6000;
const int kHeight = 4000; // 24 megapixels

QString g_path;

// A photo-like test picture: smooth gradients with fine texture, so the entropy coder works.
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
    return data;
}

QByteArray readFile()
{
    QFile f(g_path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void ours(benchmark::State& state, QSize box)
{
    for (auto _ : state) {
        IMG::Image image;
        image.load(g_path, box, 0u, 0);
        benchmark::DoNotOptimize(image.image().constBits());
        if (image.isNull())
            state.SkipWithError("decode failed");
    }
}

void library(benchmark::State& state, int scaleDenominator)
{
    tjhandle tj = tjInitDecompress();
    const int w = kWidth / scaleDenominator, h = kHeight / scaleDenominator;
    for (auto _ : state) {
        // Like any decode that hands out a new picture: read the file, allocate, decode.
        const QByteArray data = readFile();
        auto* pixels = static_cast<unsigned char*>(malloc(size_t(w) * h * 4));
        if (tjDecompress2(tj, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size(),
                          pixels, w, 0, h, TJPF_BGRX, TJFLAG_ACCURATEDCT) != 0)
            state.SkipWithError("tjDecompress2 failed");
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
    tjDestroy(tj);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.iterations > 0) {
                std::string name = r.benchmark_name();
                const size_t suffix = name.find("/real_time");
                if (suffix != std::string::npos)
                    name.erase(suffix);
                times[name] = r.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("24mp.jpg"));
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly) || f.write(makeJpeg()) <= 0) {
            std::fprintf(stderr, "cannot write the test picture\n");
            return 1;
        }
    }

    benchmark::RegisterBenchmark("ours/full", ours, QSize())->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("libturbojpeg/full", library, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/eighth", ours, QSize(kWidth / 8, kHeight / 8))
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("libturbojpeg/eighth", library, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto t = [&](const char* name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    for (const char* c : {"full", "eighth"}) {
        const double o = t((std::string("ours/") + c).c_str());
        const double l = t((std::string("libturbojpeg/") + c).c_str());
        if (o > 0 && l > 0)
            std::printf("ratio %s: %.3f\n", c, l / o);
    }
    if (t("ours/full") > 0 && t("ours/eighth") > 0)
        std::printf("ratio eighth-vs-full: %.3f\n", t("ours/full") / t("ours/eighth"));
    return 0;
}
