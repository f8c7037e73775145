// A generated 24-megapixel Bayer DNG (the raw test script's grey patches, 6000 x 4000) developed
// by the built-in route (LibRaw unpacks; the project's kernels scale, demosaic and convert)
// beside LibRaw's own dcraw_process with linear interpolation (user_qual 0), both from opening
// the file to an 8-bit sRGB picture, on the same number of threads (DMX_BENCH_THREADS; LibRaw's
// OpenMP regions through omp_set_num_threads before LibRaw starts), interleaved (BenchSupport),
// the two pictures compared. Prints "ratio develop: R", R = LibRaw's time divided by ours.
#include "BenchSupport.h"

#include "imageworker/ThreadUtil.h"
#include "raw/RawImage.h"
#include "raw/RawKernelDevelopment.h"

#include <benchmark/benchmark.h>
#include <libraw/libraw.h>
#include <omp.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kFile = DMX_BENCH_RAW_FILE;
// Both develop linearly interpolated, white-balanced sRGB; the two interpolations and tone curves
// round differently, most at the patches' edges (24 levels measured).
constexpr int kBound = 32;

QImage ours()
{
    RawImage raw{QByteArray(kFile)};
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return QImage();
    return RAW::developWithKernels(raw);
}

// LibRaw's picture (packed RGB) kept as 32-bit rows when `keep` is given, for the output check.
int peer(std::vector<uchar>* keep = nullptr)
{
    LibRaw p(LIBRAW_OPTIONS_NONE);
    if (p.open_file(kFile) != LIBRAW_SUCCESS || p.unpack() != LIBRAW_SUCCESS)
        return 0;
    p.imgdata.params.user_qual = 0;
    p.imgdata.params.use_camera_wb = 1;
    p.imgdata.params.output_color = 1;
    p.imgdata.params.output_bps = 8;
    if (p.dcraw_process() != LIBRAW_SUCCESS)
        return 0;
    int error = 0;
    libraw_processed_image_t* image = p.dcraw_make_mem_image(&error);
    const int w = image ? image->width : 0;
    if (keep && image && image->colors == 3 && image->bits == 8) {
        const size_t n = size_t(image->width) * image->height;
        keep->resize(4 * n);
        for (size_t i = 0; i < n; ++i) {
            (*keep)[4 * i] = image->data[3 * i + 2];
            (*keep)[4 * i + 1] = image->data[3 * i + 1];
            (*keep)[4 * i + 2] = image->data[3 * i];
            (*keep)[4 * i + 3] = 255;
        }
    }
    LibRaw::dcraw_clear_mem(image);
    return w;
}

void develop(benchmark::State& state)
{
    BenchSupport::compare(state, "develop", [] { benchmark::DoNotOptimize(ours()); },
                          [] { benchmark::DoNotOptimize(peer()); });
    const QImage mine = ours().convertToFormat(QImage::Format_ARGB32);
    std::vector<uchar> theirs;
    if (peer(&theirs) != mine.width() || theirs.size() != size_t(4) * mine.width() * mine.height()) {
        BenchSupport::checkOutput("develop", 256, kBound);
        return;
    }
    const int w = mine.width();
    BenchSupport::checkOutput(
        "develop",
        BenchSupport::worstDifference(
            mine, [&](int y) { return theirs.data() + size_t(4) * w * y; }, w, mine.height(), 16),
        kBound);
}

} // namespace

int main(int argc, char** argv)
{
    const int threads = BenchSupport::threads();
    // libgomp reads OMP_NUM_THREADS once, at load: the count is set through the call instead.
    omp_set_num_threads(threads);
    QCoreApplication app(argc, argv);
    ThreadUtil::setImageWorkerThreadCount(threads);
    if (!QFileInfo::exists(kFile) || ours().width() != 6000 || peer() != 6000) {
        std::fprintf(stderr, "the benchmark file %s does not develop\n", kFile);
        return 1;
    }
    std::printf("threads: %d\n", threads);
    benchmark::RegisterBenchmark("develop_24mp_dng", develop)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    BenchSupport::finish();
    return BenchSupport::exitCode();
}
