// Video files as the browser meets them: the thumbnail frame (decoded through FFmpeg, scaled
// for the display aspect and turned by the stored rotation) and the player's statistics.
// The input is the whole file; its length picks the suffix, which FFmpeg weighs in its probe,
// and which reads run.
#include "FuzzSupport.h"

#include "browser/media/VideoFrameGrabber.h"
#include "browser/player/media/MediaStatistics.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/version.h>
}

#include <cstdlib>
#include <dlfcn.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // FFmpeg allocates what a container states (a 1 GB table from a 32 KB file) and handles a
    // failed allocation itself; its own cap makes that failure come before the fuzzer's limit.
    // The cap also bounds the decoded frame (a plane of at most 1 MB): the decoder clears its
    // frame buffers, so a header announcing a large frame cost tens of milliseconds a run in
    // fresh pages, and its converted copy would pass the fuzzer's limit as a large photo would.
    // The program loads FFmpeg on first use, so the setting is looked up the same way.
    static const bool capped = [] {
        void* util = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        auto* setMaxAlloc = util ? reinterpret_cast<decltype(&av_max_alloc)>(dlsym(util, "av_max_alloc")) : nullptr;
        if (setMaxAlloc)
            setMaxAlloc(size_t(1) << 20);
        return setMaxAlloc != nullptr;
    }();
    (void)capped;
    static const char* const suffixes[] = {"mp4", "mkv", "avi", "webm", "ts", "mov", "flv", "mpg"};
    // FFmpeg probes its demuxers again each time the bytes read double, and reads the whole
    // file for stream information: a small file is fewer rounds of both. Every container's
    // headers and a small frame fit in 2 KiB.
    if (size > 2 * 1024)
        return 0;
    const char* suffix = suffixes[size % (sizeof(suffixes) / sizeof(suffixes[0]))];
    const QString path = Fuzz::writeFile(QStringLiteral("clip.") + QLatin1String(suffix), Fuzz::bytes(data, size));

    // Each read opens and probes the file anew, which is most of its cost. The length modulo 3
    // picks the reads: 1 both, as the kept inputs do; 0 the thumbnail; 2 the statistics.
    const size_t reads = size % 3;
    if (reads != 2) {
        QSize frameSize(0, 0);
        qint64 duration = 0;
        const QImage thumbnail = grabVideoThumbnail(path, 96, &frameSize, &duration);
        if (!thumbnail.isNull() && (thumbnail.width() > 96 || thumbnail.height() > 96))
            abort();
    }
    if (reads != 0) {
        const MediaStatistics statistics = MediaStatistics::probe(path);
        (void)statistics.duration.toString();
    }
    return 0;
}
