// A generated 24-megapixel Bayer DNG (the raw test script's grey patches, 6000 x 4000) developed
// by the built-in route (LibRaw unpacks; the project's kernels scale, demosaic and convert)
// beside LibRaw's own dcraw_process with linear interpolation (user_qual 0), both from opening
// the file to an 8-bit sRGB picture, on the same number of threads (DMX_BENCH_THREADS; LibRaw's
// OpenMP regions through OMP_NUM_THREADS), interleaved (BenchSupport). Prints
// "ratio develop: R", R = LibRaw's time divided by ours.
#include "BenchSupport.h"

#include "imageworker/ThreadUtil.h"
#include "raw/RawImage.h"
#include "raw/RawKernelDevelopment.h"

#include <benchmark/benchmark.h>
#include <libraw/libraw.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kFile = DMX_BENCH_RAW_FILE;

QImage ours()
{
    RawImage raw{QByteArray(kFile)};
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return QImage();
    return RAW::developWithKernels(raw);
}

int peer()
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
    LibRaw::dcraw_clear_mem(image);
    return w;
}

void develop(benchmark::State& state)
{
    BenchSupport::compare(state, "develop", [] { benchmark::DoNotOptimize(ours()); },
                          [] { benchmark::DoNotOptimize(peer()); });
}

} // namespace

int main(int argc, char** argv)
{
    const int threads = BenchSupport::threads();
    qputenv("OMP_NUM_THREADS", QByteArray::number(threads));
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
    return 0;
}
