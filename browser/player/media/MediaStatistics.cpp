/*
 * Opens a file or URL with FFmpeg and collects its duration and the facts of its first audio and
 * first video stream. probe() fills a fresh MediaStatistics and closes the input before returning,
 * so no FFmpeg object outlives the call. One timer, started before the open, is polled through
 * interruptCallback, and a step that fails leaves its reason in the error field.
 */
#include "browser/player/media/MediaStatistics.h"

#include "browser/media/StreamRotation.h"

#include <QElapsedTimer>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>

namespace {

// FFmpeg polls this during blocking work and gives up on a nonzero answer. The limit covers
// opening and stream search together, not each one.
int interruptCallback(void* opaque)
{
    const auto* timer = static_cast<const QElapsedTimer*>(opaque);
    return timer->hasExpired(MediaProbe::TimeLimitMs) ? 1 : 0;
}

QString codecName(AVCodecID id)
{
    const AVCodecDescriptor* d = avcodec_descriptor_get(id);
    return d ? QString::fromUtf8(d->name) : QString();
}

// A stream's own duration in milliseconds, or -1 when it gives none or one past the 64-bit
// range (damaged files do; converting such a value is undefined).
qint64 streamDurationMs(const AVStream* st)
{
    if (st->duration <= 0 || st->duration == AV_NOPTS_VALUE)
        return -1;
    // Durations count in time-base ticks: 450000 ticks of 1/90000 s are 5000 ms.
    const double ms = double(st->duration) * av_q2d(st->time_base) * 1000.0;
    return ms >= 0.0 && ms < 9.2e18 ? qint64(ms) : -1;
}

} // namespace

MediaStatistics MediaStatistics::probe(const QString& path)
{
    MediaStatistics s;
    s.url = path;
    // A default QTime is invalid and formats as empty text; midnight makes a failed probe read
    // 00:00:00.
    s.duration = QTime(0, 0, 0, 0);
    QString location = path;
    if (location.startsWith(QLatin1String("file://")))
        location = location.mid(7);

    QElapsedTimer timer;
    timer.start();
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        s.error = QStringLiteral("out of memory");
        return s;
    }
    // The callback must be in place before the open, which is why the context is allocated here
    // and not by avformat_open_input.
    format->interrupt_callback.callback = interruptCallback;
    format->interrupt_callback.opaque = &timer;
    const QByteArray name = location.contains(QLatin1String("://")) ? location.toUtf8() : QFile::encodeName(location);
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0) {
        s.error = QStringLiteral("cannot open");
        return s; // avformat_open_input frees the context on failure
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        s.error = QStringLiteral("no stream information");
        return s;
    }
    // FFmpeg gives microseconds here: 5000000 / 1000 is 5000 ms. An unknown duration is negative
    // and leaves 0.
    if (format->duration > 0)
        s.durationMs = format->duration / (AV_TIME_BASE / 1000);

    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* st = format->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            // All audio streams are counted, though only the first is described;
            // MediaPlayer::setAudioStream uses the count as its limit.
            ++s.audioStreamCount;
            if (s.audio.available)
                continue;
            s.audio.available = true;
            s.audio.codec = codecName(par->codec_id);
            s.audioOnly.sampleRate = par->sample_rate;
            s.audioOnly.channels = par->ch_layout.nb_channels;
            const qint64 ms = streamDurationMs(st);
            if (ms >= 0)
                s.audio.durationMs = ms;
        } else if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            // Attached pictures never get here, so a song with cover art has no video.
            if (s.video.available)
                continue;
            s.video.available = true;
            s.video.codec = codecName(par->codec_id);
            s.videoOnly.width = par->width;
            s.videoOnly.height = par->height;
            s.videoOnly.rotate = wholeDegrees(streamRotationAngle(st), false);
            s.videoOnly.frames = st->nb_frames;
            const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                s.videoFrameRate = av_q2d(rate);
            if (par->height > 0) {
                double dar = double(par->width) / par->height;
                const AVRational sar = par->sample_aspect_ratio;
                // Testing the numerator skips both the unknown 0:1 and the square 1:1. Ratios
                // below 1 are applied too: 720 x 480 at 8:9 gives 1.5 * 8 / 9, about 1.33.
                if (sar.num > 1 && sar.den > 0)
                    dar *= av_q2d(sar);
                s.videoOnly.displayAspectRatio = dar;
            }
            const qint64 ms = streamDurationMs(st);
            // A video stream without its own duration takes the file's.
            s.video.durationMs = ms >= 0 ? ms : s.durationMs;
        }
    }
    avformat_close_input(&format);
    // The remainder is below 86400000, so it fits an int: 25 hours become 01:00:00.
    s.duration = QTime(0, 0, 0, 0).addMSecs(int(s.durationMs % (24LL * 3600 * 1000)));
    if (!s.audio.available && !s.video.available)
        s.error = QStringLiteral("no audio or video stream");
    return s;
}
