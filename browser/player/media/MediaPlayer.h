#pragma once

#include "browser/player/media/MediaStatistics.h"

#include <QImage>
#include <QObject>
#include <QPointer>

struct mpv_handle;
struct mpv_render_context;
class VideoFilter;
class VideoRendererWidget;

// Playback of one media file at a time on libmpv. Video is rendered in software through
// mpv's render API into a picture handed to the renderer widget, so mpv never opens a window
// of its own; stream facts come from FFmpeg. Every signal arrives on the GUI thread.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum SeekType { AccurateSeek = 0, KeyFrameSeek = 1 };
    enum EndReason { EndNone = 0, EndOfMedia = 1, EndStopped = 2, EndError = 3 };
    // Step of seekForward and seekBackward.
    static constexpr qint64 SeekStepMs = 5000;

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // The audio output driver for players created afterwards ("null" in tests); empty: mpv's choice.
    static void setAudioOutputDriver(const QString& driver);
    // Whether libmpv initialises on this machine.
    static bool isAvailable();
    bool isValid() const { return m_mpv != nullptr; }
    // Whether frames can be rendered for the renderer widget.
    bool canRender() const { return m_render != nullptr; }
    QString initError() const { return m_initError; }

    void setRenderer(VideoRendererWidget* renderer);
    VideoRendererWidget* renderer() const { return m_renderer; }
    void installFilter(VideoFilter* filter);

    void play(const QString& path);
    void play();
    void pause(bool p = true);
    void stop();
    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_paused; }
    bool isLoaded() const { return m_playing; }
    bool isSeekable() const { return m_seekable; }
    QString file() const { return m_file; }
    EndReason lastEndReason() const { return m_endReason; }

    qint64 position() const { return m_position; }
    qint64 mediaStartPosition() const { return 0; }
    qint64 mediaStopPosition() const { return m_duration; }
    void setSeekType(int type) { m_seekType = type; }
    void setPosition(qint64 ms);
    void seekForward();
    void seekBackward();

    qreal speed() const { return m_speed; }
    void setSpeed(qreal speed);
    void setForcedFrameRate(qreal fps) { m_forcedFrameRate = fps; }
    qreal forcedFrameRate() const { return m_forcedFrameRate; }

    void setInterruptOnTimeout(bool on) { m_interruptOnTimeout = on; }
    void setInterruptTimeout(qint64 ms);
    void setBufferMode(int mode) { m_bufferMode = mode; }
    void setBufferValue(qint64 value) { m_bufferValue = value; }

    int currentAudioStream() const;
    bool setAudioStream(int index);
    QString externalAudio() const { return m_externalAudio; }
    void setExternalAudio(const QString& file);

    void setBrightness(int v) { setIntProperty("brightness", v); }
    void setContrast(int v) { setIntProperty("contrast", v); }
    void setSaturation(int v) { setIntProperty("saturation", v); }

    // The audio output: present once a file with audio plays through a working driver.
    bool hasAudioOutput() const;
    qreal volume() const { return m_volume; }
    void setVolume(qreal v);
    bool isMute() const { return m_mute; }
    void setMute(bool m);

    const MediaStatistics& statistics() const { return m_statistics; }
    // Asks for the shown frame; it arrives through imageCaptured.
    void capture();
    QImage lastFrame() const { return m_frame; }

signals:
    void started();
    void stopped();
    void paused(bool p);
    void positionChanged(qint64 pos);
    void seekFinished(qint64 pos);
    void speedChanged(qreal speed);
    void mediaStatusChanged(int status);
    void bufferProgressChanged(qreal percent);
    void error(QString message);
    void imageCaptured(QImage image);
    void frameRendered();
    void audioOutputChanged();

private slots:
    void onMpvEvents();
    void onRenderUpdate();

private:
    void command(const QList<QByteArray>& args);
    void setIntProperty(const char* name, qint64 value);
    void setFlagProperty(const char* name, bool value);
    void setDoubleProperty(const char* name, double value);
    void handleEndFile(int reason, int errorCode);

    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    QPointer<VideoRendererWidget> m_renderer;
    QList<QPointer<VideoFilter>> m_filters;
    QString m_initError;
    QString m_file;
    MediaStatistics m_statistics;
    QImage m_frame;
    bool m_playing = false;
    bool m_paused = false;
    bool m_seekable = false;
    bool m_seekPending = false;
    bool m_mute = false;
    bool m_interruptOnTimeout = false;
    int m_seekType = AccurateSeek;
    int m_bufferMode = 0;
    qint64 m_bufferValue = -1;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qreal m_speed = 1.0;
    qreal m_forcedFrameRate = 0.0;
    qreal m_volume = 1.0;
    QString m_externalAudio;
    EndReason m_endReason = EndNone;
};
