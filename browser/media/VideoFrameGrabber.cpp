#include "browser/media/VideoFrameGrabber.h"

#include "browser/media/StreamRotation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Lets FFmpeg give up a blocking read once the time is spent.
int interruptCallback(void* opaque)
{
    const auto* timer = static_cast<const QElapsedTimer*>(opaque);
    return timer->hasExpired(VideoFrameGrabber::TimeLimitMs) ? 1 : 0;
}

struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Input()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

bool openInput(Input* in, const QString& path, QElapsedTimer* timer, int* videoIndex)
{
    in->format = avformat_alloc_context();
    if (!in->format)
        return false;
    in->format->interrupt_callback.callback = interruptCallback;
    in->format->interrupt_callback.opaque = timer;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&in->format, name.constData(), nullptr, nullptr) < 0)
        return false; // the context is freed on failure
    if (avformat_find_stream_info(in->format, nullptr) < 0)
        return false;
    *videoIndex = av_find_best_stream(in->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return true;
}

bool openDecoder(Input* in, int videoIndex)
{
    const AVStream* stream = in->format->streams[videoIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return false;
    in->codec = avcodec_alloc_context3(decoder);
    if (!in->codec || avcodec_parameters_to_context(in->codec, stream->codecpar) < 0)
        return false;
    in->codec->thread_count = 1;
    if (avcodec_open2(in->codec, decoder, nullptr) < 0)
        return false;
    in->frame = av_frame_alloc();
    in->packet = av_packet_alloc();
    return in->frame && in->packet;
}

// Decodes until a frame at or after target (stream time base) comes out; false when none does
// within the time limit or the stream ends.
bool decodeFrame(Input* in, int videoIndex, int64_t target, const QElapsedTimer& timer)
{
    bool draining = false;
    while (!timer.hasExpired(VideoFrameGrabber::TimeLimitMs)) {
        if (!draining) {
            const int read = av_read_frame(in->format, in->packet);
            if (read < 0) {
                draining = true;
                avcodec_send_packet(in->codec, nullptr);
            } else {
                if (in->packet->stream_index == videoIndex)
                    avcodec_send_packet(in->codec, in->packet);
                av_packet_unref(in->packet);
            }
        }
        for (;;) {
            const int got = avcodec_receive_frame(in->codec, in->frame);
            if (got == AVERROR(EAGAIN))
                break;
            if (got < 0)
                return false; // end of stream or a decoder error
            if (in->frame->width <= 0 || in->frame->height <= 0 || !in->frame->data[0]) {
                av_frame_unref(in->frame);
                continue;
            }
            const int64_t pts = in->frame->best_effort_timestamp;
            if (target == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts >= target)
                return true;
            av_frame_unref(in->frame);
        }
    }
    return false;
}

// Row alignment and spare room of the converted picture, as FFmpeg allows for its own frames.
constexpr qint64 kRowAlign = 64;

// The frame converted to w × h: swscale scales while it converts, so a thumbnail never makes
// the full-size picture first.
QImage toImage(const AVFrame* frame, int w, int h)
{
    if (w <= 0 || h <= 0)
        return QImage();
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return QImage();
    // swscale's vector code writes some bytes past the end of a row and of the last row, which
    // FFmpeg's own frame buffers leave room for; a QImage's buffer has none. So the picture is
    // drawn into a buffer with that room, which the QImage then uses in place.
    const qint64 stride = (qint64(w) * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
    const qint64 bytes = stride * (qint64(h) + 1) + kRowAlign;
    if (bytes > qint64(INT_MAX)) {
        sws_freeContext(sws);
        return QImage();
    }
    auto* buffer = static_cast<uchar*>(std::aligned_alloc(size_t(kRowAlign), size_t(bytes)));
    if (!buffer) {
        sws_freeContext(sws);
        return QImage();
    }
    QImage image(buffer, w, h, int(stride), QImage::Format_ARGB32, std::free, buffer);
    if (image.isNull()) {
        std::free(buffer); // a null QImage never calls its cleanup function
        sws_freeContext(sws);
        return QImage();
    }
    uint8_t* dst[4] = {buffer, nullptr, nullptr, nullptr};
    int dstStride[4] = {int(stride), 0, 0, 0};
    const int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    if (rows != h)
        return QImage();
    // BGRA bytes are ARGB32 words on little-endian machines; make sure alpha is opaque.
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] |= 0xFF000000u;
    }
    return image;
}

// The size a frame shows at: its display aspect applied by shrinking one side, so neither side
// grows past the decoded one.
QSize displaySize(const AVFrame* frame, AVRational sar)
{
    const int w = frame->width, h = frame->height;
    double dar = double(w) / h;
    if (sar.num > 0 && sar.den > 0)
        dar *= av_q2d(sar);
    if (!(dar > 0) || std::abs(dar - double(w) / h) <= 1e-6)
        return QSize(w, h);
    if (dar > 1)
        return QSize(w, qMax(1, int(w / dar)));
    return QSize(qMax(1, int(h * dar)), h);
}

} // namespace

namespace VideoFrameGrabber {

qint64 seekTarget(qint64 durationMs)
{
    if (durationMs <= 0)
        return 0;
    return durationMs >= 19000 ? 9500 : qint64(durationMs * 0.5);
}

} // namespace VideoFrameGrabber

namespace {

// side 0: the whole frame; otherwise scaled down to fit side × side.
QImage grabFrame(const QString& path, int side, QSize* size, qint64* duration)
{
    QElapsedTimer timer;
    timer.start();
    av_log_set_level(AV_LOG_QUIET);

    int videoIndex = -1;
    Input probe;
    if (!openInput(&probe, path, &timer, &videoIndex))
        return QImage();
    const qint64 durationMs = probe.format->duration > 0 ? probe.format->duration / 1000 : 0;
    if (duration)
        *duration = durationMs;
    if (videoIndex < 0)
        return QImage();

    AVStream* stream = probe.format->streams[videoIndex];
    const int rotation = wholeDegrees(streamRotationAngle(stream), true);
    const bool turned = rotation == 90 || rotation == 270;
    const int streamW = stream->codecpar->width;
    const int streamH = stream->codecpar->height;
    if (size && streamW > 0 && streamH > 0)
        *size = turned ? QSize(streamH, streamW) : QSize(streamW, streamH);
    if (!openDecoder(&probe, videoIndex))
        return QImage();

    bool seekable = probe.format->pb && (probe.format->pb->seekable & AVIO_SEEKABLE_NORMAL);
    int64_t target = AV_NOPTS_VALUE;
    const bool sought = seekable && durationMs > 0;
    if (sought) {
        const int64_t ms = VideoFrameGrabber::seekTarget(durationMs);
        target = av_rescale_q(ms, AVRational{1, 1000}, stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE)
            target += stream->start_time;
        if (av_seek_frame(probe.format, videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
            target = AV_NOPTS_VALUE;
        avcodec_flush_buffers(probe.codec);
    }

    bool ok = decodeFrame(&probe, videoIndex, target, timer);
    const AVFrame* frame = probe.frame;
    // A frame that does not decode after the seek: once more from the start of the file. Without
    // a seek the first attempt read from the start already, and a second would read the same.
    Input retry;
    if (!ok && sought && !timer.hasExpired(VideoFrameGrabber::TimeLimitMs)) {
        int retryIndex = -1;
        if (openInput(&retry, path, &timer, &retryIndex) && retryIndex >= 0 && openDecoder(&retry, retryIndex)) {
            ok = decodeFrame(&retry, retryIndex, AV_NOPTS_VALUE, timer);
            frame = retry.frame;
            stream = retry.format->streams[retryIndex];
        }
    }
    if (!ok)
        return QImage();

    // displaySize divides by the height, and swscale takes no empty frame.
    if (frame->width <= 0 || frame->height <= 0)
        return QImage();
    const AVRational sar = av_guess_sample_aspect_ratio(nullptr, stream, const_cast<AVFrame*>(frame));
    QSize shown = displaySize(frame, sar);
    // The box is square, so a quarter turn fits it as the unturned picture does.
    if (side > 0 && (shown.width() > side || shown.height() > side)) {
        shown = shown.scaled(side, side, Qt::KeepAspectRatio);
        shown = QSize(qMax(1, shown.width()), qMax(1, shown.height()));
    }
    QImage image = toImage(frame, shown.width(), shown.height());
    if (image.isNull())
        return QImage();
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation), Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage grabVideoFrame(const QString& path, QSize* size, qint64* duration)
{
    return grabFrame(path, 0, size, duration);
}

QImage grabVideoThumbnail(const QString& path, int side, QSize* size, qint64* duration)
{
    if (side <= 0)
        return QImage();
    return grabFrame(path, side, size, duration);
}
