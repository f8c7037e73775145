/*
 * Drives one libmpv handle and turns its asynchronous events into Qt signals and member state.
 * play() probes the file for stream facts and queues a loadfile command. mpv then calls wakeup and
 * renderUpdate, which only post queued calls to onMpvEvents and onRenderUpdate. The first drains
 * mpv's event queue and updates position, pause and seek state; the second renders a frame into a
 * QImage, turns it upright and passes it to the renderer. Playing state changes when mpv reports a
 * load or an end, not when a command is sent.
 */
#include "browser/player/media/MediaPlayer.h"

#include "browser/player/media/VideoFilter.h"
#include "browser/player/media/VideoRendererWidget.h"

#include <QFile>
#include <QTimer>
#include <QTransform>

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>

namespace {

QString g_audioDriver;

// Largest side of a rendered frame; larger videos are rendered scaled down.
constexpr int MaxRenderSide = 4096;

// mpv may call this from any of its threads and forbids calling back into mpv from here, so the
// work is posted to the player's own thread. The slot is looked up by name at run time: renaming
// onMpvEvents breaks this without a compile error.
void wakeup(void* ctx)
{
    QMetaObject::invokeMethod(static_cast<QObject*>(ctx), "onMpvEvents", Qt::QueuedConnection);
}

// The same rule holds for render updates: no mpv call is allowed inside the callback, so rendering
// waits for the event loop.
void renderUpdate(void* ctx)
{
    QMetaObject::invokeMethod(static_cast<QObject*>(ctx), "onRenderUpdate", Qt::QueuedConnection);
}

// The caller owns the returned handle and must end it with mpv_terminate_destroy. On failure the
// result is null and the reason is written to error, which must not be null.
mpv_handle* createHandle(QString* error)
{
    // mpv refuses to start under a locale whose numbers are not written the C way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* h = mpv_create();
    if (!h) {
        *error = QStringLiteral("mpv_create failed");
        return nullptr;
    }
    // These are set before mpv_initialize because some, such as config, take effect only then.
    // vo=libmpv sends video to the render API, config=no ignores the user's mpv settings, and
    // idle=yes keeps the core running when no file is loaded.
    const char* options[][2] = {
        {"vo", "libmpv"}, {"config", "no"}, {"terminal", "no"}, {"idle", "yes"},
        {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"osc", "no"},
        {"ytdl", "no"}, {"load-scripts", "no"}, {"hwdec", "no"}, {"audio-display", "no"},
        {"keep-open", "no"}, {"hr-seek", "yes"},
        // Turned here from the stream facts, the same way for every output.
        {"video-rotate", "no"},
        // The frames are converted as the decoder's own scaler does (matrix and range): the
        // other converter also maps the guessed primaries of standard-definition video onto
        // the screen's, which pales pure red to (248, 47, 0) beside the poster and the frames.
        {"sws-allow-zimg", "no"},
    };
    for (const auto& o : options)
        mpv_set_option_string(h, o[0], o[1]);
    if (!g_audioDriver.isEmpty())
        mpv_set_option_string(h, "ao", g_audioDriver.toUtf8().constData());
    const int rc = mpv_initialize(h);
    if (rc < 0) {
        *error = QString::fromUtf8(mpv_error_string(rc));
        mpv_terminate_destroy(h);
        return nullptr;
    }
    return h;
}

// mpv's seconds as milliseconds. A damaged file can give a time past the 64-bit range, or not a
// number; those read as 0.
qint64 milliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // 12.3456 seconds gives 12346. Not-a-number fails both comparisons and so ends at 0.
    return ms > -9.2e18 && ms < 9.2e18 ? qint64(std::llround(ms)) : 0;
}

} // namespace

MediaPlayer::MediaPlayer(QObject* parent)
    : QObject(parent)
{
    // If this fails, m_mpv stays null and the player is inert: commands, property setters and
    // play() return early, and m_initError holds the reason.
    m_mpv = createHandle(&m_initError);
    if (!m_mpv)
        return;
    // mpv reports each observed property once at the start and then on every change; onMpvEvents
    // matches them by name.
    mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, 0, "seekable", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "speed", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    // The audio output opens after the file has loaded, often after started() was sent.
    mpv_observe_property(m_mpv, 0, "current-ao", MPV_FORMAT_NONE);

    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // Without a render context the handle is kept, so isValid() is true while canRender() is
    // false.
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
        m_initError = QStringLiteral("no software renderer");
        m_render = nullptr;
    } else {
        mpv_render_context_set_update_callback(m_render, renderUpdate, this);
    }
    mpv_set_wakeup_callback(m_mpv, wakeup, this);
}

MediaPlayer::~MediaPlayer()
{
    // The render context must be freed before the mpv core it belongs to. Each callback is cleared
    // first, so mpv cannot post to an object that is being destroyed.
    if (m_render) {
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(m_render);
    }
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
    }
}

void MediaPlayer::setAudioOutputDriver(const QString& driver)
{
    g_audioDriver = driver;
}

bool MediaPlayer::isAvailable()
{
    QString error;
    // Nothing is cached: each call pays for a full mpv start and shutdown.
    mpv_handle* h = createHandle(&error);
    if (!h)
        return false;
    mpv_terminate_destroy(h);
    return true;
}

void MediaPlayer::setRenderer(VideoRendererWidget* renderer)
{
    // The aspect mode lives in the widget, so it is carried from the old renderer to the new one.
    int mode = VideoRendererWidget::VideoAspectRatio;
    if (m_renderer)
        mode = m_renderer->outAspectRatioMode();
    m_renderer = renderer;
    if (!renderer)
        return;
    renderer->setOutAspectRatioMode(mode);
    // The address of the member is passed; it stays the same from file to file because play()
    // assigns into m_statistics.
    renderer->setStatistics(&m_statistics);
    for (const QPointer<VideoFilter>& f : qAsConst(m_filters))
        renderer->addFilter(f);
    if (!m_frame.isNull())
        renderer->setFrame(m_frame);
}

void MediaPlayer::installFilter(VideoFilter* filter)
{
    if (!filter || m_filters.contains(filter))
        return;
    // Kept in the list as well, so that a renderer set later receives the filter too.
    m_filters.append(filter);
    if (m_renderer)
        m_renderer->addFilter(filter);
}

void MediaPlayer::command(const QList<QByteArray>& args)
{
    if (!m_mpv)
        return;
    // argv only points into args and must end with a null pointer. mpv copies the arguments during
    // the call, so both may go away afterwards. A command that fails later is reported in a reply
    // event, which onMpvEvents ignores.
    QVector<const char*> argv;
    for (const QByteArray& a : args)
        argv.append(a.constData());
    argv.append(nullptr);
    mpv_command_async(m_mpv, 0, argv.data());
}

void MediaPlayer::setIntProperty(const char* name, qint64 value)
{
    if (!m_mpv)
        return;
    int64_t v = value;
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_INT64, &v);
}

void MediaPlayer::setFlagProperty(const char* name, bool value)
{
    if (!m_mpv)
        return;
    // MPV_FORMAT_FLAG reads an int; the address of a bool would make mpv read past it.
    int v = value ? 1 : 0;
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_FLAG, &v);
}

void MediaPlayer::setDoubleProperty(const char* name, double value)
{
    if (!m_mpv)
        return;
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_DOUBLE, &value);
}

// The probe runs on the calling thread and can hold it for about MediaProbe::TimeLimitMs. Its
// duration serves until mpv reports one of its own. m_playing turns true only when the load event
// arrives.
void MediaPlayer::play(const QString& path)
{
    // No file is nothing to play, not a failed one.
    if (!m_mpv || path.isEmpty())
        return;
    m_file = path;
    m_statistics = MediaStatistics::probe(path);
    m_duration = m_statistics.durationMs;
    m_frame = QImage();
    // The renderer's frame size tells the dialog the new video's size: drop the old one.
    if (m_renderer)
        m_renderer->setFrame(m_frame);
    // mpv keeps its pause state from one file to the next, so a file started after a paused one
    // would otherwise open paused.
    setFlagProperty("pause", false);
    QString location = path;
    if (location.startsWith(QLatin1String("file://")))
        location = location.mid(7);
    command({"loadfile", location.toUtf8(), "replace"});
}

// m_file survives an end or a stop, so this loads the same file again. A paused file still counts
// as playing; it is resumed with pause(false).
void MediaPlayer::play()
{
    // Same media already running: nothing to do.
    if (m_playing || m_file.isEmpty())
        return;
    play(m_file);
}

void MediaPlayer::pause(bool p)
{
    if (!m_playing)
        return;
    // m_paused is not touched here: it changes, and paused() is sent, when mpv reports the new
    // property value.
    setFlagProperty("pause", p);
}

void MediaPlayer::stop()
{
    // m_playing stays true until the end-file event reaches handleEndFile.
    command({"stop"});
}

void MediaPlayer::setPosition(qint64 ms)
{
    if (!m_playing)
        return;
    // mpv sends the playback-restart event after a load as well as after a seek; this flag lets
    // only a requested seek emit seekFinished.
    m_seekPending = true;
    // mpv takes seconds: 83500 ms becomes "83.500", and a negative position becomes "0.000".
    const QByteArray secs = QByteArray::number(double(qMax<qint64>(0, ms)) / 1000.0, 'f', 3);
    command({"seek", secs, m_seekType == AccurateSeek ? "absolute+exact" : "absolute+keyframes"});
}

void MediaPlayer::seekForward()
{
    // At 58000 of 60000 ms the target is 60000, not 63000.
    setPosition(qMin(m_position + SeekStepMs, m_duration));
}

void MediaPlayer::seekBackward()
{
    setPosition(qMax<qint64>(0, m_position - SeekStepMs));
}

void MediaPlayer::setSpeed(qreal speed)
{
    setDoubleProperty("speed", speed);
}

void MediaPlayer::setInterruptTimeout(qint64 ms)
{
    // Has no effect unless setInterruptOnTimeout(true) was called before.
    if (m_interruptOnTimeout)
        setDoubleProperty("network-timeout", double(ms) / 1000.0);
}

int MediaPlayer::currentAudioStream() const
{
    if (!m_mpv)
        return -1;
    int64_t aid = 0;
    // With audio switched off, aid is not a number and the read fails, giving -1. mpv counts
    // tracks from 1 and callers from 0, so aid 1 is returned as 0.
    if (mpv_get_property(m_mpv, "aid", MPV_FORMAT_INT64, &aid) < 0)
        return -1;
    return int(aid) - 1;
}

bool MediaPlayer::setAudioStream(int index)
{
    // The limit is the count from the probe: with two streams, index 1 selects aid 2 and index 2
    // is refused. Tracks added by setExternalAudio are not in that count.
    if (!m_mpv || index < 0 || index >= m_statistics.audioStreamCount)
        return false;
    int64_t aid = index + 1;
    return mpv_set_property(m_mpv, "aid", MPV_FORMAT_INT64, &aid) >= 0;
}

void MediaPlayer::setExternalAudio(const QString& file)
{
    m_externalAudio = file;
    // An empty name clears the remembered file but sends nothing, so mpv's track selection stays
    // as it is.
    if (!file.isEmpty())
        command({"audio-add", file.toUtf8(), "select"});
}

bool MediaPlayer::hasAudioOutput() const
{
    if (!m_mpv || !m_playing || !m_statistics.audio.available)
        return false;
    // Null when no output is open. The string belongs to the caller and is released with mpv_free,
    // which accepts null.
    char* ao = mpv_get_property_string(m_mpv, "current-ao");
    const bool ok = ao && *ao;
    mpv_free(ao);
    return ok;
}

void MediaPlayer::setVolume(qreal v)
{
    // mpv's scale is percent, so 0.35 is sent as 35; the bound keeps mpv from amplifying above
    // 100.
    m_volume = qBound<qreal>(0.0, v, 1.0);
    setDoubleProperty("volume", m_volume * 100.0);
}

void MediaPlayer::setMute(bool m)
{
    m_mute = m;
    setFlagProperty("mute", m);
}

void MediaPlayer::capture()
{
    // The picture is fixed now, but the signal comes on a later turn of the event loop, after
    // capture() has returned. Frames rendered in between do not change it; before the first frame
    // the image is null.
    const QImage shot = m_frame.copy();
    QTimer::singleShot(0, this, [this, shot] { emit imageCaptured(shot); });
}

void MediaPlayer::handleEndFile(int reason, int errorCode)
{
    // A file that fails to load was never announced by started(), so it must not send stopped().
    // All state is reset before the first signal, so a handler already sees an ended player and
    // may call play().
    const bool wasPlaying = m_playing;
    m_playing = false;
    m_paused = false;
    m_seekable = false;
    m_seekPending = false;
    m_position = 0;
    if (reason == MPV_END_FILE_REASON_ERROR) {
        m_endReason = EndError;
        emit error(QString::fromUtf8(mpv_error_string(errorCode)));
    } else {
        // Whatever is neither an error nor the natural end, such as a stop or a replacing
        // loadfile, counts as EndStopped.
        m_endReason = reason == MPV_END_FILE_REASON_EOF ? EndOfMedia : EndStopped;
    }
    emit mediaStatusChanged(m_endReason);
    if (wasPlaying)
        emit stopped();
}

void MediaPlayer::onMpvEvents()
{
    while (m_mpv) {
        // One wakeup can stand for several events, so the queue is read until it is empty; the
        // zero timeout never blocks. The event and its data are valid only until the next
        // mpv_wait_event call.
        mpv_event* ev = mpv_wait_event(m_mpv, 0);
        if (ev->event_id == MPV_EVENT_NONE)
            break;
        switch (ev->event_id) {
        case MPV_EVENT_FILE_LOADED: {
            // Read now rather than from the property events queued behind this one, so the
            // started() handler sees whether the media seeks and how long it is.
            int seekable = 0;
            if (mpv_get_property(m_mpv, "seekable", MPV_FORMAT_FLAG, &seekable) >= 0)
                m_seekable = seekable != 0;
            double duration = 0;
            if (mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0 && duration > 0)
                m_duration = milliseconds(duration);
            m_playing = true;
            m_endReason = EndNone;
            emit mediaStatusChanged(0);
            emit started();
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(ev->data);
            handleEndFile(end->reason, end->error);
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            if (m_seekPending) {
                m_seekPending = false;
                emit seekFinished(m_position);
            }
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* prop = static_cast<mpv_event_property*>(ev->data);
            const QByteArray name(prop->name);
            // Observed without a format, this event carries no value, so it has to be matched by
            // name before the format checks below.
            if (name == "current-ao") {
                if (m_playing)
                    emit audioOutputChanged();
            } else if (prop->format == MPV_FORMAT_DOUBLE) {
                // An unavailable property arrives with MPV_FORMAT_NONE and no data; the format
                // check above keeps it from being dereferenced.
                const double v = *static_cast<double*>(prop->data);
                if (name == "time-pos") {
                    m_position = milliseconds(v);
                    if (m_playing)
                        emit positionChanged(m_position);
                } else if (name == "duration") {
                    m_duration = milliseconds(v);
                } else if (name == "speed") {
                    m_speed = v;
                    emit speedChanged(v);
                }
            } else if (prop->format == MPV_FORMAT_FLAG) {
                const bool v = *static_cast<int*>(prop->data) != 0;
                if (name == "pause") {
                    // play() clears pause every time, so unchanged values are filtered out. A
                    // change before the load is stored without a signal.
                    if (v != m_paused) {
                        m_paused = v;
                        if (m_playing)
                            emit paused(v);
                    }
                } else if (name == "seekable") {
                    m_seekable = v;
                } else if (name == "paused-for-cache") {
                    // Only two values are ever sent: 0 while playback waits for data and 1
                    // otherwise.
                    emit bufferProgressChanged(v ? 0.0 : 1.0);
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

void MediaPlayer::onRenderUpdate()
{
    if (!m_render)
        return;
    // Render updates are not always new pictures; only the frame flag calls for rendering.
    if (!(mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
        return;
    int64_t w = 0;
    int64_t h = 0;
    if (mpv_get_property(m_mpv, "dwidth", MPV_FORMAT_INT64, &w) < 0 || mpv_get_property(m_mpv, "dheight", MPV_FORMAT_INT64, &h) < 0
        || w <= 0 || h <= 0)
        return;
    QSize size{int(std::min<int64_t>(w, INT_MAX)), int(std::min<int64_t>(h, INT_MAX))};
    // 7680 x 4320 becomes 4096 x 2304. The sizes were capped at INT_MAX before narrowing, so the
    // int values cannot wrap.
    if (size.width() > MaxRenderSide || size.height() > MaxRenderSide)
        size.scale(MaxRenderSide, MaxRenderSide, Qt::KeepAspectRatio);
    // The byte order red, green, blue, unused must match "rgb0" below; change both together. The
    // image is null when its memory cannot be allocated.
    QImage frame(size, QImage::Format_RGBX8888);
    if (frame.isNull())
        return;
    int sz[2] = {frame.width(), frame.height()};
    size_t stride = size_t(frame.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, sz},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_render, params) < 0)
        return;
    // The display matrix turns the stored frame clockwise for showing: every quarter, half
    // and three-quarter turn is shown and captured the right way up.
    const int rotate = m_statistics.videoOnly.rotate;
    // mpv's own rotation is off, so the angle comes from the probe. A quarter turn swaps the
    // sides: 1920 x 1080 becomes 1080 x 1920.
    if (rotate != 0)
        frame = frame.transformed(QTransform().rotate(rotate));
    // Kept for capture(), lastFrame() and a renderer that is set later.
    m_frame = frame;
    if (m_renderer)
        m_renderer->setFrame(m_frame);
    emit frameRendered();
}
