// JPEG decoding through IMG::Image beside a direct libturbojpeg decode of the same file, run
// interleaved with medians. Prints, after the times, "ratio <case>: R" with R = the library's
// time / our time.
#include "image/Image.h"

#include "BenchJpeg.h"
#include "BenchSupport.h"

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
// The same libjpeg-turbo decode with the accurate DCT on both sides.
const int kBound = 0;

QString g_path;

QByteArray readFile()
{
    QFile f(g_path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void decodeOurs(QSize box)
{
    IMG::Image image;
    image.load(g_path, box, 0u, 0);
    benchmark::DoNotOptimize(image.image().constBits());
    if (image.isNull())
        std::fprintf(stderr, "decode failed\n");
}

// Like any decode that hands out a new picture: read the file, allocate, decode.
void decodeLibrary(tjhandle tj, int scaleDenominator)
{
    const int w = kWidth / scaleDenominator, h = kHeight / scaleDenominator;
    const QByteArray data = readFile();
    auto* pixels = static_cast<unsigned char*>(malloc(size_t(w) * h * 4));
    if (tjDecompress2(tj, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size(),
                      pixels, w, 0, h, TJPF_BGRX, TJFLAG_ACCURATEDCT) != 0)
        std::fprintf(stderr, "tjDecompress2 failed\n");
    benchmark::DoNotOptimize(pixels);
    free(pixels);
}

void compareDecode(benchmark::State& state, const std::string& name, int scaleDenominator)
{
    tjhandle tj = tjInitDecompress();
    const QSize box = scaleDenominator == 1 ? QSize() : QSize(kWidth / scaleDenominator, kHeight / scaleDenominator);
    BenchSupport::compare(
        state, name, [&] { decodeOurs(box); }, [&] { decodeLibrary(tj, scaleDenominator); });
    // Both pictures once more, compared: the same decoder underneath, so every pixel alike.
    IMG::Image image;
    image.load(g_path, box, 0u, 0);
    const QImage ours = image.image().convertToFormat(QImage::Format_RGB32);
    const int w = kWidth / scaleDenominator, h = kHeight / scaleDenominator;
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    const QByteArray data = readFile();
    const bool decoded = tjDecompress2(tj, reinterpret_cast<const unsigned char*>(data.constData()),
                                       (unsigned long)data.size(), pixels.data(), w, 0, h, TJPF_BGRA,
                                       TJFLAG_ACCURATEDCT) == 0;
    int worst = 256;
    if (decoded && ours.size() == QSize(w, h)) {
        // The fourth byte is opaque on both sides (BGRA from the library, RGB32 from us).
        worst = BenchSupport::fullDifference(ours, [&](int y) { return pixels.data() + size_t(4) * w * y; }, w, h);
    }
    BenchSupport::checkOutput(name, worst, kBound);
    tjDestroy(tj);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("24mp.jpg"));
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly) || f.write(BenchSupport::photoJpeg(kWidth, kHeight)) <= 0) {
            std::fprintf(stderr, "cannot write the test picture\n");
            return 1;
        }
    }
    // Both decode on one thread: the calling one.
    for (const auto& [name, denominator] : {std::pair<const char*, int>{"full", 1}, {"eighth", 8}})
        benchmark::RegisterBenchmark(name, compareDecode, std::string(name), denominator)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    BenchSupport::start(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double full = 0, eighth = 0;
    for (const auto& [name, c] : BenchSupport::comparisons())
        (name == "full" ? full : eighth) = c.oursMs;
    if (full > 0 && eighth > 0)
        std::printf("our eighth-size decode is %.3f times faster than the full one\n", full / eighth);
    BenchSupport::printRatios();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
