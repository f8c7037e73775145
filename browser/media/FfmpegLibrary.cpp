// The FFmpeg entry points the browser calls, loaded from the libraries on first use instead of
// being linked: FFmpeg and what it needs are a third of the program's shared libraries, and
// every library the program starts with costs start-up time in the dynamic loader. Without
// the libraries each call fails the way FFmpeg reports failure (an error code or null), so a
// video then has no thumbnail and no facts.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <dlfcn.h>

namespace {

// AV_STRINGIFY expands the version macro before quoting it, giving "libavformat.so.N" with N from
// the headers this was built with. Asking for that major version matters because callers read
// FFmpeg's structs directly and need the same layout.
#define DMX_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
const char* const AvFormat = DMX_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR);
const char* const AvCodec = DMX_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR);
const char* const AvUtil = DMX_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR);
const char* const SwScale = DMX_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR);
#undef DMX_SONAME

// AVERROR gives a negative value, so the usual "< 0" tests catch it. It also differs from
// AVERROR(EAGAIN), which decodeFrame takes as a request for more input.
const int Unavailable = AVERROR(ENOSYS);

// The libraries stay loaded for the life of the process; dlopen counts repeated opens.
template <typename F>
F resolve(const char* library, const char* name)
{
    // RTLD_NOW makes a library with unresolved symbols fail here, where it becomes a null handle,
    // and not later in the middle of a call.
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    // The lookup must go through the handle: the functions below have the same names, and a global
    // search could find them and make them call themselves. A missing function gives null, just
    // like a missing library.
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace

// Each entry point resolves its library function once (thread-safe static) and calls it.
#define DMX_REAL(library, name) static const auto real = resolve<decltype(&name)>(library, #name)

extern "C" {

// The signature has to match FFmpeg's header exactly, as the header's declaration also supplies
// the type of the resolved pointer. The static keeps a null result too, so a failed lookup is not
// tried again while the program runs.
AVFormatContext* avformat_alloc_context(void)
{
    DMX_REAL(AvFormat, avformat_alloc_context);
    return real ? real() : nullptr;
}

int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options)
{
    DMX_REAL(AvFormat, avformat_open_input);
    return real ? real(ps, url, fmt, options) : Unavailable;
}

int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options)
{
    DMX_REAL(AvFormat, avformat_find_stream_info);
    return real ? real(ic, options) : Unavailable;
}

// The release functions do nothing without the library. They must still be callable then, because
// the destructor of Input runs them on every path, even when nothing was allocated.
void avformat_close_input(AVFormatContext** s)
{
    DMX_REAL(AvFormat, avformat_close_input);
    if (real)
        real(s);
}

// A negative index already means that no stream was found, so callers need no extra case.
int av_find_best_stream(AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
                        const AVCodec** decoder_ret, int flags)
{
    DMX_REAL(AvFormat, av_find_best_stream);
    return real ? real(ic, type, wanted_stream_nb, related_stream, decoder_ret, flags) : Unavailable;
}

// decodeFrame takes any negative result as the end of the file and starts draining the decoder.
int av_read_frame(AVFormatContext* s, AVPacket* pkt)
{
    DMX_REAL(AvFormat, av_read_frame);
    return real ? real(s, pkt) : Unavailable;
}

int av_seek_frame(AVFormatContext* s, int stream_index, int64_t timestamp, int flags)
{
    DMX_REAL(AvFormat, av_seek_frame);
    return real ? real(s, stream_index, timestamp, flags) : Unavailable;
}

// Null is also the answer for a stream without such side data, which streamRotationAngle turns
// into an angle of 0.
uint8_t* av_stream_get_side_data(const AVStream* stream, enum AVPacketSideDataType type, size_t* size)
{
    DMX_REAL(AvFormat, av_stream_get_side_data);
    return real ? real(stream, type, size) : nullptr;
}

AVRational av_guess_sample_aspect_ratio(AVFormatContext* format, AVStream* stream, AVFrame* frame)
{
    DMX_REAL(AvFormat, av_guess_sample_aspect_ratio);
    // 0/1 is FFmpeg's value for an unknown aspect ratio; displaySize ignores it and keeps the
    // decoded proportions.
    return real ? real(format, stream, frame) : AVRational{0, 1};
}

// Null reads as "no decoder for this codec", and openDecoder stops there.
const AVCodec* avcodec_find_decoder(enum AVCodecID id)
{
    DMX_REAL(AvCodec, avcodec_find_decoder);
    return real ? real(id) : nullptr;
}

const AVCodecDescriptor* avcodec_descriptor_get(enum AVCodecID id)
{
    DMX_REAL(AvCodec, avcodec_descriptor_get);
    return real ? real(id) : nullptr;
}

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec)
{
    DMX_REAL(AvCodec, avcodec_alloc_context3);
    return real ? real(codec) : nullptr;
}

void avcodec_free_context(AVCodecContext** avctx)
{
    DMX_REAL(AvCodec, avcodec_free_context);
    if (real)
        real(avctx);
}

int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par)
{
    DMX_REAL(AvCodec, avcodec_parameters_to_context);
    return real ? real(codec, par) : Unavailable;
}

int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options)
{
    DMX_REAL(AvCodec, avcodec_open2);
    return real ? real(avctx, codec, options) : Unavailable;
}

int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt)
{
    DMX_REAL(AvCodec, avcodec_send_packet);
    return real ? real(avctx, avpkt) : Unavailable;
}

// As the fallback is not AVERROR(EAGAIN), the receive loop in decodeFrame ends instead of waiting
// for further packets.
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame)
{
    DMX_REAL(AvCodec, avcodec_receive_frame);
    return real ? real(avctx, frame) : Unavailable;
}

void avcodec_flush_buffers(AVCodecContext* avctx)
{
    DMX_REAL(AvCodec, avcodec_flush_buffers);
    if (real)
        real(avctx);
}

AVPacket* av_packet_alloc(void)
{
    DMX_REAL(AvCodec, av_packet_alloc);
    return real ? real() : nullptr;
}

void av_packet_unref(AVPacket* pkt)
{
    DMX_REAL(AvCodec, av_packet_unref);
    if (real)
        real(pkt);
}

void av_packet_free(AVPacket** pkt)
{
    DMX_REAL(AvCodec, av_packet_free);
    if (real)
        real(pkt);
}

AVFrame* av_frame_alloc(void)
{
    DMX_REAL(AvUtil, av_frame_alloc);
    return real ? real() : nullptr;
}

void av_frame_unref(AVFrame* frame)
{
    DMX_REAL(AvUtil, av_frame_unref);
    if (real)
        real(frame);
}

void av_frame_free(AVFrame** frame)
{
    DMX_REAL(AvUtil, av_frame_free);
    if (real)
        real(frame);
}

// The fallback 0 is also a possible result, so it cannot tell a caller that the library is
// missing; the calls made before it have to. With the library, 9500 in units of 1/1000 becomes
// 855000 in units of 1/90000.
int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq)
{
    DMX_REAL(AvUtil, av_rescale_q);
    return real ? real(a, bq, cq) : 0;
}

// grabFrame calls this before anything else from FFmpeg, so libavutil is the first library it asks
// for.
void av_log_set_level(int level)
{
    DMX_REAL(AvUtil, av_log_set_level);
    if (real)
        real(level);
}

// The fallback means no rotation. The real function can return NaN for a singular matrix, which
// streamRotationAngle checks for.
double av_display_rotation_get(const int32_t matrix[9])
{
    DMX_REAL(AvUtil, av_display_rotation_get);
    return real ? real(matrix) : 0.0;
}

struct SwsContext* sws_getContext(int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
                                  enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter,
                                  SwsFilter* dstFilter, const double* param)
{
    DMX_REAL(SwScale, sws_getContext);
    return real ? real(srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param) : nullptr;
}

// Success is the number of rows written, so the negative fallback can never equal the height
// toImage compares it with.
int sws_scale(struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[])
{
    DMX_REAL(SwScale, sws_scale);
    return real ? real(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride) : Unavailable;
}

void sws_freeContext(struct SwsContext* swsContext)
{
    DMX_REAL(SwScale, sws_freeContext);
    if (real)
        real(swsContext);
}

} // extern "C"

#undef DMX_REAL
