#pragma once

#include "common/widgets/CoDialog.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>

class CoIconButton;
class MediaPlayer;
class OSDFilter;
class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QSlider;
class VideoRendererWidget;

// The modal window in which the viewer plays one video or audio file.
class VideoPlayDialog : public CoDialog {
    Q_OBJECT
public:
    explicit VideoPlayDialog(QWidget* parent = nullptr);
    ~VideoPlayDialog() override;

    bool execFile(const QString& path);

    // Process-wide resume positions: path -> position in ms.
    static QVariantMap& resumePositions();
    // "HH:mm:ss / HH:mm:ss" of a position and an end.
    static QString timeText(qint64 pos, qint64 end);
    // The frame step for the given direction at a frame rate, or 0 when it cannot step.
    static qint64 frameStep(double fps, qint64 frameCount, qint64 durationMs, bool forward);

    // State for the owner and for tests.
    QString path() const { return m_path; }
    MediaPlayer* player() const { return m_player; }
    VideoRendererWidget* renderer() const { return m_renderer; }
    QSlider* seekSlider() const { return m_seekSlider; }
    QSlider* volumeSlider() const { return m_volumeSlider; }
    QLabel* timeLabel() const { return m_timeLabel; }
    CoIconButton* playButton() const { return m_playButton; }
    CoIconButton* muteButton() const { return m_muteButton; }
    CoIconButton* prevButton() const { return m_prevButton; }
    CoIconButton* nextButton() const { return m_nextButton; }
    QWidget* controlBar() const { return m_controlBar; }
    QMenu* contextMenu() const { return m_menu; }
    QMenu* audioTrackMenu() const { return m_audioMenu; }
    OSDFilter* osdFilter() const { return m_osd; }
    bool isStopped() const { return m_stopped; }
    bool isFitted() const { return m_fitted; }
    // Where captured frames go: 1 clipboard, 2 file.
    int captureTarget() const { return m_captureTarget; }
    // The path a captured frame was last saved to (for tests of the save road).
    void setCaptureSavePathForTesting(const QString& path, const QString& format);

    // Stores the resume position of the current file by the leaving rule.
    void storeResumePosition();
    // Fitting the window to a video size; exposed for tests.
    static QRect fittedGeometry(const QSize& videoSize, double aspect, const QSize& chrome, const QRect& screen, QSize* minimum);

signals:
    void ready();
    void videonavigate(int dir);

public slots:
    void onVideoChange(QString path);
    void onNavigationEnabled(bool enabled);

    void initPlayer();
    void play(QString name);
    void processPendingActions();
    void seek(int value);
    void seek();
    void onSeekFinished(qint64 pos);
    void onMediaStatusChanged();
    void onBufferProgress(qreal percent);
    void handleError(QString error);
    void onStartPlay();
    void onAudioOutputChanged();
    void onStopPlay();
    void onPaused(bool p);
    void onSpeedChange(qreal speed);
    void onPositionChange(qint64 pos);
    void onSliderPressed();
    void onSliderReleased();
    void togglePlayPause();
    void recoverPause();
    void releasePause();
    void toggleFull();
    void tryHideControlBar();
    void tryShowControlBar();
    void onButtonClicked(bool clicked);

    void onShortcutActivated();
    void onVolumeChanged(int value);
    void onMute(bool mute);
    void onPrev();
    void onNext();
    void onInfo();
    void changeAudioTrack(QAction* action);
    void onBrightness(qreal value);
    void onContrast(qreal value);
    void onHue(qreal value);
    void onSaturation(qreal value);
    void onRotate();
    void onImageCaptured(QImage image);
    void onSaveToClipboard();
    void onSaveAs();
    void onMenu();
    void onPrevFrame();
    void onNextFrame();
    void onClearOSD();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildShortcuts();
    void buildContextMenu();
    void rebuildAudioTracks();
    void setRenderer(VideoRendererWidget* renderer);
    void fitToVideo();
    void showMenuAt(const QPoint& globalPos);
    void updateVolumeIcon();
    void showVolumeText();
    void stepFrame(bool forward);
    void setSliderFromPointer(QSlider* slider, int x);
    bool hasVideo() const;

    QString m_path;
    QWidget* m_controlBar = nullptr;
    MediaPlayer* m_player = nullptr;
    VideoRendererWidget* m_renderer = nullptr;
    QLabel* m_timeLabel = nullptr;
    QSlider* m_seekSlider = nullptr;
    CoIconButton* m_prevButton = nullptr;
    CoIconButton* m_nextButton = nullptr;
    CoIconButton* m_playButton = nullptr;
    CoIconButton* m_muteButton = nullptr;
    CoIconButton* m_menuButton = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_speedMenu = nullptr;
    QMenu* m_audioMenu = nullptr;
    QMenu* m_colorMenu = nullptr;
    QMenu* m_frameMenu = nullptr;
    QAction* m_prevFrameAction = nullptr;
    QAction* m_nextFrameAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_rotateAction = nullptr;
    QAction* m_infoAction = nullptr;
    QAction* m_currentAudioTrack = nullptr;
    int m_cursorTimer = 0;
    int m_osdTimer = 0;
    bool m_seeking = false;
    bool m_sliderPressed = false;
    int m_captureTarget = 1;
    int m_pointerOverBar = 2;
    bool m_maximized = false;
    bool m_fitted = false;
    bool m_stopped = true;
    bool m_pausePending = false;
    bool m_wantsPause = false;
    OSDFilter* m_osd = nullptr;
    // The file whose playback the player reported started; its stop report concerns it.
    QString m_startedPath;
    QString m_testSavePath;
    QString m_testSaveFormat;
};
