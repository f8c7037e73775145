/*
 * Plays video and audio files in a dialog with a seek bar, volume, menu and keys. The file to play
 * is held in m_path; showing the dialog or switching files emits ready, which calls play. The
 * player is loaded paused, and its started signal leads to onStartPlay, which fits the window,
 * restores the stored position and lifts the pause. A value change of the seek slider means a
 * seek, so code that moves it only for display blocks its signals. Pausing is asynchronous:
 * m_wantsPause holds the wanted state and onPaused brings the player to it.
 */
#include "browser/player/VideoPlayDialog.h"

#include "browser/player/OSDFilter.h"
#include "browser/player/VideoPlayInfoDialog.h"
#include "browser/player/media/MediaPlayer.h"
#include "browser/player/media/VideoRendererWidget.h"

#include "image/Image.h"
#include "common/dialogs/SaveImageFileDialog.h"
#include "image/encode/ImageEncoder.h"
#include "common/shell/AppLog.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoToastHolder.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace {

const char* const SliderStyle =
    "QSlider { min-height: 10px; max-height: 10px; }"
    "QSlider::groove:horizontal { height: 4px; background: #666666; }"
    "QSlider::handle:horizontal { width: 2px; height: 4px; margin: 0px; border-radius: 0px; background: #48ceff; }"
    "QSlider::handle:horizontal:hover, QSlider::handle:horizontal:pressed { background: #48ceff; }"
    "QSlider::handle:horizontal:disabled { background: #a7a7a7; }"
    "QSlider::sub-page:horizontal { background: #3291c9; }"
    "QSlider::sub-page:horizontal:disabled { background: #c1c1c1; }"
    "QSlider::add-page:horizontal:disabled { background: #c1c1c1; }";

bool isLocal(const QString& path)
{
    return !path.contains(QLatin1String("://")) || path.contains(QLatin1String("file://"));
}

QString localPath(const QString& path)
{
    return path.startsWith(QLatin1String("file://")) ? path.mid(7) : path;
}

} // namespace

VideoPlayDialog::VideoPlayDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(320, 0);
    m_osd = new OSDFilter(this);
    // The order matters: initPlayer puts the renderer into the layout made here and installs
    // m_osd, and buildContextMenu ends by reading the player's audio tracks.
    buildControls();
    buildShortcuts();
    setMouseTracking(true);
    initPlayer();
    buildContextMenu();
}

VideoPlayDialog::~VideoPlayDialog()
{
    // The player goes first so that no frame reaches a half-destroyed renderer.
    delete m_player;
    m_player = nullptr;
}

// One map for the whole process, keyed by path and shared by all dialogs. It lives in memory only,
// so positions are gone when the program ends.
QVariantMap& VideoPlayDialog::resumePositions()
{
    static QVariantMap positions;
    return positions;
}

QString VideoPlayDialog::timeText(qint64 pos, qint64 end)
{
    const qint64 day = 24LL * 3600 * 1000;
    const QTime zero(0, 0, 0, 0);
    // QTime covers a single day, so longer times wrap: 3725000 ms gives 01:02:05 and 25 hours give
    // 01:00:00. Negative times show as zero.
    return zero.addMSecs(int(qMax<qint64>(0, pos) % day)).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" / ")
           + zero.addMSecs(int(qMax<qint64>(0, end) % day)).toString(QStringLiteral("HH:mm:ss"));
}

void VideoPlayDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_controlBar = new QWidget(this);
    m_controlBar->setMouseTracking(true);
    auto* bar = new QVBoxLayout(m_controlBar);
    bar->setContentsMargins(16, 5, 16, 5);
    bar->setSpacing(0);
    auto* seekRow = new QHBoxLayout;
    seekRow->setContentsMargins(0, 0, 0, 0);
    seekRow->setSpacing(0);
    m_seekSlider = new QSlider(Qt::Horizontal, m_controlBar);
    m_seekSlider->setStyleSheet(QLatin1String(SliderStyle));
    seekRow->addWidget(m_seekSlider, 1);
    bar->addLayout(seekRow);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_prevButton = new CoIconButton(QStringLiteral("nav_backward"), m_controlBar);
    m_nextButton = new CoIconButton(QStringLiteral("nav_forward"), m_controlBar);
    m_playButton = new CoIconButton(QStringLiteral("playmin_play"), m_controlBar);
    m_muteButton = new CoIconButton(QStringLiteral("playmin_volume"), m_controlBar);
    m_muteButton->setCheckable(true);
    m_muteButton->setStateOption(0);
    m_menuButton = new CoIconButton(QStringLiteral("playmin_menu"), m_controlBar);
    for (CoIconButton* b : {m_prevButton, m_nextButton, m_playButton, m_muteButton, m_menuButton})
        b->setProperty("_style", QStringLiteral("minIcon"));
    // Both stay hidden until onNavigationEnabled shows them.
    m_prevButton->hide();
    m_nextButton->hide();
    m_volumeSlider = new QSlider(Qt::Horizontal, m_controlBar);
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(100);
    m_volumeSlider->setStyleSheet(QLatin1String(SliderStyle)
                                  + QStringLiteral("QSlider { margin-left: 5px; margin-right: 5px; }"));
    m_timeLabel = new QLabel(QStringLiteral("00:00:00"), m_controlBar);
    m_timeLabel->setMinimumWidth(90);
    m_timeLabel->setStyleSheet(QStringLiteral("    color: #666666;     font-size: 12px; "));
    row->addWidget(m_prevButton);
    row->addWidget(m_nextButton);
    row->addWidget(m_playButton);
    row->addWidget(m_muteButton);
    row->addWidget(m_volumeSlider);
    row->addWidget(m_timeLabel);
    row->addStretch();
    row->addWidget(m_menuButton);
    bar->addLayout(row);
    layout->addWidget(m_controlBar);

    // Each value change seeks, whether it comes from the pointer or from code; that is why
    // setRange and setValue on this slider are wrapped in blockSignals elsewhere.
    connect(m_seekSlider, &QSlider::valueChanged, this, qOverload<int>(&VideoPlayDialog::seek));
    connect(m_seekSlider, &QSlider::sliderPressed, this, &VideoPlayDialog::onSliderPressed);
    connect(m_seekSlider, &QSlider::sliderReleased, this, &VideoPlayDialog::onSliderReleased);
    connect(m_volumeSlider, &QSlider::valueChanged, this, &VideoPlayDialog::onVolumeChanged);
    connect(m_nextButton, &QAbstractButton::clicked, this, &VideoPlayDialog::onButtonClicked);
    connect(m_prevButton, &QAbstractButton::clicked, this, &VideoPlayDialog::onButtonClicked);
    connect(m_muteButton, &QAbstractButton::clicked, this, &VideoPlayDialog::onMute);
    connect(m_playButton, &QAbstractButton::clicked, this, &VideoPlayDialog::togglePlayPause);
    connect(m_menuButton, &QAbstractButton::clicked, this, &VideoPlayDialog::onMenu);
    connect(this, &VideoPlayDialog::ready, this, &VideoPlayDialog::processPendingActions);
    // The filter replaces the sliders' own handling of the mouse, so that a click jumps straight
    // to the pointer.
    m_seekSlider->installEventFilter(this);
    m_volumeSlider->installEventFilter(this);
}

void VideoPlayDialog::buildShortcuts()
{
    const QList<QKeySequence> keys = {
        QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return),
        QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_Right),
        QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_M), QKeySequence(Qt::Key_Up),
        QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_A), QKeySequence(QKeySequence::Copy),
        QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_R), QKeySequence(Qt::Key_I),
        QKeySequence(Qt::Key_Comma), QKeySequence(Qt::Key_Period),
    };
    // One slot serves all keys and tells them apart by the sender's key sequence, so a key added
    // to the list also needs a branch in onShortcutActivated.
    for (const QKeySequence& key : keys) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &VideoPlayDialog::onShortcutActivated);
    }
}

void VideoPlayDialog::initPlayer()
{
    m_player = new MediaPlayer(this);
    auto* renderer = new VideoRendererWidget(this);
    // Setup goes on after the message, since other methods use m_renderer without checking it.
    if (!m_player->isValid() || !m_player->canRender()) {
        appendLog(QStringLiteral("VideoPlayDialog"), m_player->initError());
        QMessageBox::critical(this, QStringLiteral("DuskmeadowX"), QStringLiteral("error"), QMessageBox::Ok);
    }
    setRenderer(renderer);
    m_player->installFilter(m_osd);
    connect(m_player, &MediaPlayer::seekFinished, this, &VideoPlayDialog::onSeekFinished);
    connect(m_player, &MediaPlayer::mediaStatusChanged, this, &VideoPlayDialog::onMediaStatusChanged);
    connect(m_player, &MediaPlayer::bufferProgressChanged, this, &VideoPlayDialog::onBufferProgress);
    connect(m_player, &MediaPlayer::error, this, &VideoPlayDialog::handleError);
    connect(m_player, &MediaPlayer::started, this, &VideoPlayDialog::onStartPlay);
    connect(m_player, &MediaPlayer::audioOutputChanged, this, &VideoPlayDialog::onAudioOutputChanged);
    connect(m_player, &MediaPlayer::stopped, this, &VideoPlayDialog::onStopPlay);
    connect(m_player, &MediaPlayer::paused, this, &VideoPlayDialog::onPaused);
    connect(m_player, &MediaPlayer::speedChanged, this, &VideoPlayDialog::onSpeedChange);
    connect(m_player, &MediaPlayer::positionChanged, this, &VideoPlayDialog::onPositionChange);
    connect(m_player, &MediaPlayer::imageCaptured, this, &VideoPlayDialog::onImageCaptured);
}

void VideoPlayDialog::setRenderer(VideoRendererWidget* renderer)
{
    if (!renderer)
        return;
    renderer->setMouseTracking(true);
    m_player->setRenderer(renderer);
    // The player already draws to the new renderer here, so the old one can leave the layout.
    // deleteLater puts its deletion off until control is back in the event loop.
    if (m_renderer && m_renderer != renderer) {
        layout()->removeWidget(m_renderer);
        m_renderer->close();
        m_renderer->deleteLater();
    }
    m_renderer = renderer;
    // The cast relies on buildControls having made a QVBoxLayout. Index 0 with stretch 1 puts the
    // video above the control bar and gives it the spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, renderer, 1);
}

bool VideoPlayDialog::hasVideo() const
{
    return m_player && m_player->statistics().video.available;
}

void VideoPlayDialog::play(QString name)
{
    // The controls stay off while the file loads. onStartPlay turns them on again, the seek slider
    // only for a seekable file; handleError enables just the play button.
    m_playButton->setEnabled(false);
    m_seekSlider->setEnabled(false);
    m_volumeSlider->setEnabled(false);
    m_muteButton->setEnabled(false);
    setWindowTitle(isLocal(name) ? QFileInfo(localPath(name)).fileName() : QString());
    onClearOSD();
    m_player->stop();
    m_player->setInterruptOnTimeout(true);
    m_player->setInterruptTimeout(30000);
    m_player->setBufferMode(2);
    m_player->setBufferValue(-1);
    m_player->play(name);
    // Loaded but held, so that onStartPlay can size the window and set the position before the
    // picture runs.
    m_player->pause(true);
}

void VideoPlayDialog::processPendingActions()
{
    play(m_path);
    setFocus(Qt::OtherFocusReason);
}

void VideoPlayDialog::onStartPlay()
{
    // m_path can already name the next file when the stop of this one is reported, so onStopPlay
    // uses this copy to forget the right resume position.
    m_startedPath = m_path;
    fitToVideo();
    m_stopped = false;
    m_pointerOverBar = 0;
    // Set before the call below, because onPaused compares the reported state with it and would
    // undo a pause change that does not match.
    m_wantsPause = false;
    m_player->pause(false);
    m_playButton->setIconName(QStringLiteral("playmin_pause"));
    m_renderer->setRegionOfInterest(QRectF());
    rebuildAudioTracks();
    // A new range can clamp the old value and emit valueChanged. m_stopped is already false here,
    // so without the block that would count as a seek.
    m_seekSlider->blockSignals(true);
    m_seekSlider->setRange(int(m_player->mediaStartPosition()), int(m_player->mediaStopPosition()));
    m_seekSlider->blockSignals(false);
    m_seeking = false;
    m_sliderPressed = false;
    QVariantMap& resume = resumePositions();
    if (resume.contains(m_path)) {
        // The slider is moved silently and the player is then positioned once, directly. The entry
        // stays in the map until the file ends or the dialog closes.
        const qint64 pos = resume.value(m_path).toLongLong();
        m_seekSlider->blockSignals(true);
        m_seekSlider->setValue(int(pos));
        m_seekSlider->blockSignals(false);
        m_player->setPosition(pos);
    } else {
        m_seekSlider->blockSignals(true);
        m_seekSlider->setValue(0);
        m_seekSlider->blockSignals(false);
    }
    m_playButton->setEnabled(true);
    m_seekSlider->setEnabled(m_player->isSeekable());
    // Hands the slider's volume and the mute state to the player for the new file, so both carry
    // over from the last one.
    onAudioOutputChanged();
    m_timeLabel->setText(timeText(0, m_player->mediaStopPosition()));
    if (m_cursorTimer)
        killTimer(m_cursorTimer);
    // Ticks every three seconds; timerEvent blanks the cursor on it only when the dialog is
    // maximized and the control bar is hidden.
    m_cursorTimer = startTimer(3000, Qt::CoarseTimer);
    QTimer::singleShot(3000, this, &VideoPlayDialog::tryHideControlBar);
}

void VideoPlayDialog::onAudioOutputChanged()
{
    const bool audio = !m_stopped && m_player->hasAudioOutput();
    m_volumeSlider->setEnabled(audio);
    m_muteButton->setEnabled(audio);
    if (audio) {
        // The slider's 0 to 100 becomes 0.0 to 1.0, so 35 is passed as 0.35.
        m_player->setVolume(m_volumeSlider->value() / 100.0);
        m_player->setMute(m_muteButton->isChecked());
    }
}

void VideoPlayDialog::onPositionChange(qint64 pos)
{
    // Retries the fit on each position report, since the decoded frame size may not be known at
    // the start. Once m_fitted is set it does nothing more.
    fitToVideo();
    m_timeLabel->setText(timeText(pos, m_player->mediaStopPosition()));
    // A slider under the pointer, or one waiting for its seek to finish, must not be pulled back
    // to the position the player still reports.
    if (!m_seeking && !m_sliderPressed && !m_stopped) {
        m_seekSlider->blockSignals(true);
        m_seekSlider->setValue(int(pos));
        m_seekSlider->blockSignals(false);
    }
}

// Has to run before the player is stopped and before m_path changes, as it reads the live position
// and files it under the current path.
void VideoPlayDialog::storeResumePosition()
{
    if (!m_player->isPlaying() || !m_player->isSeekable())
        return;
    const qint64 pos = m_player->position();
    // Leaves out the first 3 seconds and the last 30. With a slider maximum of 600000, positions
    // from 3001 to 569999 are kept; a file of 33 seconds or less never gets an entry.
    if (pos > 3000 && pos < qint64(m_seekSlider->maximum()) - 30000)
        resumePositions().insert(m_path, pos);
}

bool VideoPlayDialog::execFile(const QString& path)
{
    m_fitted = false;
    m_path = path;
    // Blocks until the dialog closes; playing starts from showEvent inside this call.
    // onVideoChange may replace m_path meanwhile, so the lines below deal with the file shown
    // last.
    const int result = exec();
    // The old entry goes first: if the dialog is closed near the start or end, storeResumePosition
    // adds nothing, and the file begins from the start next time.
    resumePositions().remove(m_path);
    storeResumePosition();
    if (m_player->isPlaying()) {
        m_player->pause(true);
        m_player->stop();
    }
    return result != 0;
}

void VideoPlayDialog::onVideoChange(QString path)
{
    if (m_player->isPlaying()) {
        // Stored while m_path still names the file being left and the player still has its
        // position.
        storeResumePosition();
        m_player->pause(true);
        m_player->stop();
    }
    m_path = path;
    // Lets fitToVideo size the window once for the new file.
    m_fitted = false;
    emit ready();
}

void VideoPlayDialog::onButtonClicked(bool)
{
    // Only asks for another file: -1 for the previous, 1 for the next. The switch itself happens
    // when onVideoChange is called.
    if (sender() == m_prevButton)
        emit videonavigate(-1);
    else if (sender() == m_nextButton)
        emit videonavigate(1);
}

void VideoPlayDialog::onNavigationEnabled(bool enabled)
{
    m_prevButton->setVisible(enabled);
    m_nextButton->setVisible(enabled);
}

// Computes the outer window rectangle, centred on the screen, for a video plus its chrome, meaning
// everything around the picture. Video 2000x1000 of aspect 2 with chrome 0x60 on a 1600x900
// screen: 2000x1060 is too wide, so the width becomes 1600 and the height 60 + 800 = 860, placed
// 20 from the top.
QRect VideoPlayDialog::fittedGeometry(const QSize& video, double aspect, const QSize& chrome, const QRect& screen,
                                      QSize* minimumOut)
{
    QSize target = video + chrome;
    QSize minimum(320 + chrome.width(), chrome.height());
    // Without a picture the window shrinks to the smallest size, the chrome alone at 320 wide. A
    // picture narrower than 320 gets a 320 wide window of unchanged video height.
    if (video.width() <= 0 || video.height() <= 0 || aspect <= 0)
        target = minimum;
    else if (video.width() < 320)
        target.setWidth(320 + chrome.width());
    // Without an aspect there is nothing to scale by (an audio file's window is already minimal).
    if (aspect > 0 && (target.width() > screen.width() || target.height() > screen.height())) {
        int w = target.width();
        int h = target.height();
        if (w > screen.width()) {
            w = screen.width();
            h = chrome.height() + int((w - chrome.width()) / aspect);
        }
        // Checked after the width, with the height it produced. On a 1600x700 screen the 860 from
        // the example above is cut to 700 and the width follows as (700 - 60) * 2 = 1280.
        if (h > screen.height()) {
            h = screen.height();
            w = chrome.width() + int((h - chrome.height()) * aspect);
        }
        target = QSize(w, h);
        minimum = QSize(qMin(w, 320) + chrome.width(), qMin(h, 0) + chrome.height());
    }
    if (minimumOut)
        *minimumOut = minimum;
    return QRect(screen.left() + (screen.width() - target.width()) / 2, screen.top() + (screen.height() - target.height()) / 2,
                 target.width(), target.height());
}

void VideoPlayDialog::fitToVideo()
{
    // With a frame of 816x539, a client area of 800x500 and a renderer of 800x450, decoration is
    // 16x39 and chrome, which includes the control bar, is 16x89.
    const QSize decoration = frameGeometry().size() - size();
    const QSize chrome = frameGeometry().size() - m_renderer->size();
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = scr ? scr->availableGeometry() : QRect(0, 0, 1920, 1080);
    // One fit per file, so a size the user chooses later is kept although each position report
    // comes through here.
    if (m_fitted)
        return;
    const MediaStatistics& st = m_player->statistics();
    // Only a quarter turn swaps the sides; a half turn keeps them.
    const bool quarterTurn = st.videoOnly.rotate % 180 != 0;
    QSize video(st.videoOnly.width, st.videoOnly.height);
    // The renderer holds frames already turned upright; the fit below turns the stored size.
    QSize decoded = m_renderer->videoFrameSize();
    if (quarterTurn)
        decoded.transpose();
    // Right after a switch mpv can still report the previous file's display size for the first
    // frame; a frame whose shape does not match this file's stream is not fitted to.
    if (decoded.width() > 0 && decoded.height() > 0 && video.width() > 0 && video.height() > 0) {
        // The tolerance is 2 percent: for an expected 1.5 a shape from 1.47 to 1.53 passes, while
        // 1.333 is dropped and the stream's own size is used instead.
        const double expected = st.videoOnly.displayAspectRatio > 0 ? st.videoOnly.displayAspectRatio
                                                                       : double(video.width()) / video.height();
        const double shape = double(decoded.width()) / decoded.height();
        if (qAbs(shape - expected) > 0.02 * expected)
            decoded = QSize();
    }
    // Three outcomes: a usable decoded size is fitted to and final; without one, a file that has
    // no video or has a known display ratio is fitted from the stream data; otherwise the method
    // returns with m_fitted unset and the next position report tries again.
    if (decoded.width() > 0 && decoded.height() > 0) {
        video = decoded;
        m_fitted = true;
    } else if (!st.video.available || st.videoOnly.displayAspectRatio > 0)
        m_fitted = true;
    else
        return;
    // An invalid size makes fittedGeometry choose its minimal window.
    if (!st.video.available)
        video = QSize();
    double aspect = 0;
    if (video.width() != 0 && video.height() != 0) {
        // Up to the transpose further down, the work is done in the stored, unturned orientation.
        // That is why the renderer's ratio is inverted for a quarter turn.
        const double source = double(video.width()) / video.height();
        double wanted = m_renderer->sourceAspectRatio();
        if (quarterTurn && wanted > 0)
            wanted = 1.0 / wanted;
        // A display ratio given by the stream wins over the renderer's.
        if (st.videoOnly.displayAspectRatio > 0)
            wanted = st.videoOnly.displayAspectRatio;
        if (wanted == 0) {
            aspect = source;
        } else {
            aspect = wanted;
            if (aspect != source) {
                // One side is reduced to reach the wanted ratio and neither is enlarged: 720x480
                // at 1.25 becomes 600x480, and 1000x800 at 2 becomes 1000x500. A difference below
                // 2 pixels is taken as rounding and left.
                if (source >= wanted) {
                    const int w = int(video.height() * wanted);
                    if (qAbs(w - video.width()) >= 2)
                        video.setWidth(w);
                } else {
                    const int h = int(video.width() / wanted);
                    if (qAbs(h - video.height()) >= 2)
                        video.setHeight(h);
                }
            }
        }
        // Only now is the size turned to the way it is seen, and its aspect inverted with it.
        if (quarterTurn) {
            video.transpose();
            if (aspect != 0)
                aspect = 1.0 / aspect;
        }
    }
    QSize minimum;
    const QRect frame = fittedGeometry(video, aspect, chrome, screenRect, &minimum);
    // Set before the geometry, as a larger minimum from the previous file would keep the window
    // from shrinking. fittedGeometry counts the window frame in, while setMinimumSize does not,
    // hence the subtraction.
    setMinimumSize(minimum - decoration);
    const QPoint clientOffset = geometry().topLeft() - frameGeometry().topLeft();
    // setGeometry takes the client area, so the frame's offset is added to the corner and its size
    // taken off.
    setGeometry(QRect(frame.topLeft() + clientOffset, frame.size() - decoration));
    m_renderer->resizeRenderer(frame.size() - chrome);
}

void VideoPlayDialog::toggleFull()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void VideoPlayDialog::showEvent(QShowEvent* event)
{
    CoDialog::showEvent(event);
    // execFile only notes the path; playing it begins here.
    emit ready();
}

void VideoPlayDialog::changeEvent(QEvent* event)
{
    CoDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool maximized = windowState() & Qt::WindowMaximized;
    // Other state changes also arrive here; only a real switch to or from maximized goes on.
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    unsetCursor();
    // Every switch starts with the bar shown. The delayed call hides it again only if the dialog
    // is still maximized and the pointer is not over it.
    if (m_controlBar->isHidden())
        m_controlBar->show();
    QTimer::singleShot(3000, this, &VideoPlayDialog::tryHideControlBar);
}

void VideoPlayDialog::mouseMoveEvent(QMouseEvent* event)
{
    unsetCursor();
    // The strip at the bottom, as high as the bar, also reacts while the bar is hidden, which is
    // how the pointer brings it back.
    if (event->pos().y() > height() - m_controlBar->height()) {
        // Acts on entering the strip only; further moves inside it change nothing.
        if (m_pointerOverBar != 0)
            return;
        m_pointerOverBar = 1;
        if (m_controlBar->isHidden())
            m_controlBar->show();
    } else if (m_pointerOverBar == 1) {
        // Leaving the strip starts the three seconds. If the pointer is back over it by then,
        // tryHideControlBar does nothing.
        m_pointerOverBar = 0;
        QTimer::singleShot(3000, this, &VideoPlayDialog::tryHideControlBar);
    }
    CoDialog::mouseMoveEvent(event);
}

void VideoPlayDialog::tryHideControlBar()
{
    // In a normal window the bar always stays.
    if (!m_maximized || m_pointerOverBar >= 1 || m_controlBar->isHidden())
        return;
    m_controlBar->hide();
    // Two different sizes in a row make sure that at least one is a change, so the renderer gets a
    // resize. It ends up covering the whole dialog, including the place of the bar.
    m_renderer->resize(size() + QSize(1, 1));
    m_renderer->resize(size());
}

void VideoPlayDialog::tryShowControlBar()
{
    unsetCursor();
    if (m_controlBar->isHidden())
        m_controlBar->show();
}

void VideoPlayDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_cursorTimer) {
        if (m_maximized && !m_controlBar->isVisible())
            setCursor(Qt::BlankCursor);
    } else if (event->timerId() == m_osdTimer) {
        // startTimer repeats, so the timer is killed on its first tick to clear the text just
        // once.
        killTimer(m_osdTimer);
        m_osdTimer = 0;
        onClearOSD();
    } else {
        CoDialog::timerEvent(event);
    }
}

void VideoPlayDialog::setSliderFromPointer(QSlider* slider, int x)
{
    // In a slider of 0 to 100 that is 200 pixels wide, x = 50 gives 25. A drag past either end
    // gives a value outside the range, which setValue clamps; qMax avoids a division by zero.
    const double value = slider->minimum() + double(slider->maximum() - slider->minimum()) * x / qMax(1, slider->width());
    slider->setValue(int(std::floor(value + 0.5)));
}

bool VideoPlayDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* slider = qobject_cast<QSlider*>(watched);
    // Disabled sliders are left to the base class, so they neither jump nor emit anything from
    // here.
    if (!slider || (slider != m_seekSlider && slider != m_volumeSlider) || !slider->isEnabled())
        return CoDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            // The jump seeks through valueChanged. As the event never reaches QSlider, its pressed
            // and released signals have to be emitted by hand.
            setSliderFromPointer(slider, me->pos().x());
            emit slider->sliderPressed();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            emit slider->sliderReleased();
        return true;
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Each move with the button held sets a new value and so seeks while dragging.
        if (me->buttons() & Qt::LeftButton)
            setSliderFromPointer(slider, me->pos().x());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Swallowed so that the slider's own handling of the second press does not move the
        // handle.
        return true;
    default:
        return CoDialog::eventFilter(watched, event);
    }
}

void VideoPlayDialog::seek(int value)
{
    if (m_stopped)
        return; // range changes while loading are not seeks
    // Holds the slider against position reports until onSeekFinished clears it.
    m_seeking = true;
    m_player->setSeekType(MediaPlayer::AccurateSeek);
    m_player->setPosition(value);
}

void VideoPlayDialog::seek()
{
    seek(m_seekSlider->value());
}

void VideoPlayDialog::onSeekFinished(qint64)
{
    m_seeking = false;
    // Deferred so that the pause state is looked at after the player has finished delivering this
    // signal.
    QTimer::singleShot(1, this, &VideoPlayDialog::recoverPause);
}

void VideoPlayDialog::onSliderPressed()
{
    m_sliderPressed = true;
    if (m_seekSlider->isEnabled() && m_player->isPlaying() && !m_player->isPaused()) {
        // Playback is held during the drag, but the button's icon stays as it is: onSliderReleased
        // and recoverPause read from it that the file was playing and should go on.
        m_wantsPause = true;
        // One request at a time. If one is under way, onPaused sees that its result differs from
        // m_wantsPause and sends the next.
        if (!m_pausePending) {
            m_pausePending = true;
            m_player->pause(true);
        }
    }
}

void VideoPlayDialog::onSliderReleased()
{
    m_sliderPressed = false;
    if (m_seekSlider->isEnabled() && m_playButton->iconName() == QLatin1String("playmin_pause") && m_player->isPlaying()) {
        m_wantsPause = false;
        // With a pause request still unanswered nothing is sent here; onPaused will find that
        // m_wantsPause is now false and release the pause then.
        if (!m_pausePending && m_player->isPaused()) {
            m_pausePending = true;
            m_player->pause(false);
        }
    }
}

void VideoPlayDialog::recoverPause()
{
    if (m_sliderPressed)
        return;
    // A file paused with the button shows the other icon, so a seek does not set it running.
    if (m_playButton->iconName() == QLatin1String("playmin_pause") && m_player->isPaused())
        m_player->pause(false);
}

void VideoPlayDialog::releasePause()
{
    if (m_player->isPlaying() && m_player->isPaused())
        m_player->pause(false);
}

void VideoPlayDialog::onPaused(bool p)
{
    // Settles what is reported against what is wanted. After a quick press and release the player
    // reports paused while m_wantsPause is already false: releasePause is queued, the next report
    // matches, and m_pausePending is cleared.
    if (!m_stopped && p != m_wantsPause) {
        m_pausePending = true;
        // Sent through a zero timer so that the player is not called from inside its own signal.
        // With m_player as context the call is dropped if the player is deleted first.
        if (m_wantsPause)
            QTimer::singleShot(0, m_player, [this] { m_player->pause(true); });
        else
            QTimer::singleShot(0, this, &VideoPlayDialog::releasePause);
    } else {
        m_pausePending = false;
    }
}

void VideoPlayDialog::togglePlayPause()
{
    if (m_player->isPlaying()) {
        const bool paused = m_player->isPaused();
        // Set before pausing, or onPaused would take the user's change for an unwanted one and
        // reverse it.
        m_wantsPause = !paused;
        m_player->pause(!paused);
        if (paused) {
            m_player->play();
            m_playButton->setIconName(QStringLiteral("playmin_pause"));
        } else {
            m_playButton->setIconName(QStringLiteral("playmin_play"));
        }
    } else if (!m_path.isEmpty()) {
        // Nothing is playing, so the file is loaded again from scratch; onStartPlay then applies a
        // stored position, if there is one.
        play(m_path);
        m_playButton->setIconName(QStringLiteral("playmin_pause"));
    }
}

void VideoPlayDialog::onStopPlay()
{
    // Only a file that ran to its end (or failed) forgets its resume position: a file left
    // for another one, or closed, keeps the position that was just stored for it.
    if (m_player->lastEndReason() == MediaPlayer::EndOfMedia || m_player->lastEndReason() == MediaPlayer::EndError)
        resumePositions().remove(m_startedPath);
    // From here seek ignores value changes and onPositionChange leaves the slider alone until the
    // next start.
    m_stopped = true;
    m_playButton->setIconName(QStringLiteral("playmin_play"));
    m_player->setForcedFrameRate(0);
    // A file can end in the middle of a drag. The drag is given up so that the next file does not
    // start with the slider still counted as pressed.
    if (m_sliderPressed) {
        m_seekSlider->releaseMouse();
        m_sliderPressed = false;
    }
    m_seekSlider->blockSignals(true);
    m_seekSlider->setValue(0);
    m_seekSlider->blockSignals(false);
    m_timeLabel->setText(timeText(0, 0));
    if (m_cursorTimer) {
        killTimer(m_cursorTimer);
        m_cursorTimer = 0;
    }
    unsetCursor();
}

void VideoPlayDialog::onMediaStatusChanged() {}

void VideoPlayDialog::onBufferProgress(qreal) {}

void VideoPlayDialog::onSpeedChange(qreal) {}

void VideoPlayDialog::handleError(QString error)
{
    // A file that cannot be played says so over the video area instead of leaving a black window.
    appendLog(QStringLiteral("VideoPlayDialog"), m_path + QStringLiteral(": ") + error);
    m_osd->visible = true;
    // No timer is started for this text, so it is not limited to the two seconds of a volume
    // display; the next play clears it.
    m_osd->text = tr("av/playerror");
    m_renderer->update();
    // play disabled the button and onStartPlay may never come, so it is enabled here to allow
    // another attempt.
    m_playButton->setEnabled(true);
}

// ---- Controls: context menu, keys, volume, frames, rotation, capture.

void VideoPlayDialog::buildContextMenu()
{
    m_menu = new QMenu(this);
    m_speedMenu = m_menu->addMenu(tr("av/speed"));
    // The data 1000 to 1003 stands for these speeds in this order, and showMenuAt maps it back, so
    // both lists must change together. The leading tab moves the text into the menu's shortcut
    // column.
    const char* speeds[] = {"\t0.5x", "\t1.0x", "\t1.5x", "\t2.0x"};
    for (int i = 0; i < 4; ++i)
        m_speedMenu->addAction(QString::fromLatin1(speeds[i]))->setData(1000 + i);
    m_audioMenu = m_menu->addMenu(tr("av/audiotrack"));
    connect(m_audioMenu, &QMenu::triggered, this, &VideoPlayDialog::changeAudioTrack);
    // Outside testing mode m_colorMenu is not created, which is why showMenuAt checks it before
    // use.
    if (isTestingMode()) {
        m_colorMenu = m_menu->addMenu(tr("color/color"));
        auto* box = new QWidget(m_colorMenu);
        auto* v = new QVBoxLayout(box);
        const char* labels[] = {"color/bright", "color/contrast", "color/hue", "color/saturation"};
        // Labels and handlers are matched by index, so their order has to stay the same.
        void (VideoPlayDialog::*handlers[])(qreal) = {&VideoPlayDialog::onBrightness, &VideoPlayDialog::onContrast,
                                                   &VideoPlayDialog::onHue, &VideoPlayDialog::onSaturation};
        for (int i = 0; i < 4; ++i) {
            auto* s = new CoSliderBox(false, box);
            s->setSliderType(CoSlider::Bar);
            s->setRange(-100, 0, 100);
            s->setValue(0);
            s->setTracking(true);
            s->setLabel(tr(labels[i]));
            connect(s, &CoSliderBox::valueChanged, this, handlers[i]);
            v->addWidget(s);
        }
        auto* action = new QWidgetAction(m_colorMenu);
        action->setDefaultWidget(box);
        m_colorMenu->addAction(action);
    }
    m_frameMenu = m_menu->addMenu(tr("av/frame"));
    m_prevFrameAction = m_frameMenu->addAction(tr("av/gotoprevframe"));
    m_prevFrameAction->setShortcut(QKeySequence(Qt::Key_Comma));
    m_nextFrameAction = m_frameMenu->addAction(tr("av/gotonextframe"));
    m_nextFrameAction->setShortcut(QKeySequence(Qt::Key_Period));
    m_frameMenu->addSeparator();
    m_copyAction = m_frameMenu->addAction(tr("clipboard/copytoclipboard"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_saveAction = m_frameMenu->addAction(tr("save/saveas"));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The dialog's own shortcuts handle the keys; the menu only shows them.
    for (QAction* a : {m_prevFrameAction, m_nextFrameAction, m_copyAction, m_saveAction})
        a->setShortcutContext(Qt::WidgetShortcut);
    connect(m_prevFrameAction, &QAction::triggered, this, &VideoPlayDialog::onPrevFrame);
    connect(m_nextFrameAction, &QAction::triggered, this, &VideoPlayDialog::onNextFrame);
    connect(m_copyAction, &QAction::triggered, this, &VideoPlayDialog::onSaveToClipboard);
    connect(m_saveAction, &QAction::triggered, this, &VideoPlayDialog::onSaveAs);
    m_rotateAction = m_menu->addAction(tr("rotate/rotate"));
    connect(m_rotateAction, &QAction::triggered, this, &VideoPlayDialog::onRotate);
    m_infoAction = m_menu->addAction(tr("viewer/showinfo"));
    connect(m_infoAction, &QAction::triggered, this, &VideoPlayDialog::onInfo);
    rebuildAudioTracks();
}

void VideoPlayDialog::rebuildAudioTracks()
{
    // Clearing deletes the menu's actions, so the pointer to the current one is reset with it.
    m_audioMenu->clear();
    m_currentAudioTrack = nullptr;
    const int count = m_player->statistics().audioStreamCount;
    for (int i = 0; i < count; ++i) {
        QAction* a = m_audioMenu->addAction(QString::number(i));
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(false);
    }
    // A file without audio streams still gets one entry. Its data of -1 tells changeAudioTrack
    // that there is no stream to select.
    if (m_audioMenu->actions().isEmpty()) {
        QAction* a = m_audioMenu->addAction(tr("None"));
        a->setData(-1);
        a->setCheckable(true);
        a->setChecked(false);
    }
    const int current = m_player->currentAudioStream();
    const bool external = !m_player->externalAudio().isEmpty();
    for (QAction* a : m_audioMenu->actions()) {
        // While external audio is in use no stream of the file counts as current; the first entry
        // is ticked below instead.
        if (!external && current >= 0 && a->data().toInt() == current) {
            m_currentAudioTrack = a;
            a->setChecked(true);
        } else {
            a->setChecked(false);
        }
    }
    if (external)
        m_currentAudioTrack = m_audioMenu->actions().value(0);
    if (m_currentAudioTrack)
        m_currentAudioTrack->setChecked(true);
}

void VideoPlayDialog::changeAudioTrack(QAction* action)
{
    const int n = action->data().toInt();
    // A checkable action has already flipped its tick when triggered arrives. Choosing the current
    // track again would leave it unticked, so the tick is put back.
    if (action == m_currentAudioTrack && n >= 0) {
        action->setChecked(true);
        return;
    }
    m_player->setExternalAudio(QString());
    if (n >= 0 && !m_player->setAudioStream(n)) {
        // The player refused the stream: the flip is undone and m_currentAudioTrack stays as it
        // was.
        action->setChecked(!action->isChecked());
        return;
    }
    // The actions are in no exclusive group, so the old tick is removed by hand.
    if (m_currentAudioTrack && m_currentAudioTrack != action)
        m_currentAudioTrack->setChecked(false);
    m_currentAudioTrack = action;
    action->setChecked(true);
}

void VideoPlayDialog::showMenuAt(const QPoint& globalPos)
{
    // Stopped so that the cursor is not blanked while the menu is open; it starts again once the
    // menu closes and a file is loaded.
    if (m_cursorTimer) {
        killTimer(m_cursorTimer);
        m_cursorTimer = 0;
    }
    unsetCursor();
    const qreal speed = m_player->speed();
    for (QAction* a : m_speedMenu->actions()) {
        const int d = a->data().toInt();
        const qreal s = d == 1000 ? 0.5 : d == 1002 ? 1.5 : d == 1003 ? 2.0 : 1.0;
        // The ticks are set afresh at every opening, so they follow the player's speed however it
        // was changed.
        a->setCheckable(true);
        a->setChecked(qFuzzyCompare(s, speed));
    }
    const MediaStatistics& st = m_player->statistics();
    const bool video = st.video.available;
    if (m_colorMenu)
        m_colorMenu->setEnabled(video);
    m_rotateAction->setEnabled(video);
    m_frameMenu->setEnabled(video);
    m_copyAction->setEnabled(video);
    m_saveAction->setEnabled(video);
    m_infoAction->setEnabled(video || st.audio.available);
    // Stepping works only in a paused video; stepFrame checks the same again for the keys, which
    // do not pass through this menu.
    m_prevFrameAction->setEnabled(video && m_player->isPaused());
    m_nextFrameAction->setEnabled(video && m_player->isPaused());
    // Blocks until the menu closes. Entries with their own slot have been handled by then; only
    // the speeds are read from the returned action.
    QAction* chosen = m_menu->exec(globalPos);
    // A file that started while the menu was open may already have its timer, and a second one
    // would never be killed.
    if (m_player->isLoaded() && !m_cursorTimer)
        m_cursorTimer = startTimer(3000, Qt::CoarseTimer);
    if (chosen) {
        const int d = chosen->data().toInt();
        // Membership is tested as well as the number, so data in another submenu cannot be taken
        // for a speed.
        if (d >= 1000 && d <= 1003 && m_speedMenu->actions().contains(chosen))
            m_player->setSpeed(d == 1000 ? 0.5 : d == 1002 ? 1.5 : d == 1003 ? 2.0 : 1.0);
    }
}

void VideoPlayDialog::contextMenuEvent(QContextMenuEvent* event)
{
    showMenuAt(event->globalPos());
}

void VideoPlayDialog::onMenu()
{
    // Clears the hover mark by hand, as the menu opens while the pointer is still on the button.
    m_menuButton->setAttribute(Qt::WA_UnderMouse, false);
    m_menuButton->update();
    showMenuAt(QCursor::pos());
}

void VideoPlayDialog::onShortcutActivated()
{
    auto* s = qobject_cast<QShortcut*>(sender());
    if (!s)
        return;
    const QKeySequence key = s->key();
    // Left and right need a playing, seekable file; otherwise the key does nothing.
    const bool canSeek = m_player->isPlaying() && m_player->isSeekable();
    if (key == QKeySequence(Qt::Key_Space)) {
        togglePlayPause();
    } else if (key == QKeySequence(Qt::Key_Enter) || key == QKeySequence(Qt::Key_Return)) {
        toggleFull();
    } else if (key == QKeySequence(Qt::Key_Left) || key == QKeySequence(Qt::Key_PageUp)) {
        if (canSeek)
            m_player->seekBackward();
    } else if (key == QKeySequence(Qt::Key_Right) || key == QKeySequence(Qt::Key_PageDown)) {
        if (canSeek)
            m_player->seekForward();
    } else if (key == QKeySequence(Qt::Key_M)) {
        if (!m_player->hasAudioOutput())
            return;
        m_player->setMute(!m_player->isMute());
        m_muteButton->blockSignals(true);
        m_muteButton->setChecked(m_player->isMute());
        m_muteButton->blockSignals(false);
        updateVolumeIcon();
        showVolumeText();
    } else if (key == QKeySequence(Qt::Key_Up) || key == QKeySequence(Qt::Key_Down)) {
        if (!m_player->hasAudioOutput())
            return;
        // Steps of 5, kept within 0 to 100: from 98 the up key gives 100.
        const int v = qBound(0, m_volumeSlider->value() + (key == QKeySequence(Qt::Key_Up) ? 5 : -5), 100);
        // Blocked because onVolumeChanged would do the same work that follows here a second time.
        m_volumeSlider->blockSignals(true);
        m_volumeSlider->setValue(v);
        m_volumeSlider->blockSignals(false);
        m_player->setVolume(v / 100.0);
        updateVolumeIcon();
        showVolumeText();
    } else if (key == QKeySequence(Qt::Key_A)) {
        // Switches between modes 0 and 1.
        m_renderer->setOutAspectRatioMode((m_renderer->outAspectRatioMode() + 1) % 2);
    } else if (key == QKeySequence(QKeySequence::Copy)) {
        onSaveToClipboard();
    } else if (key == QKeySequence(Qt::CTRL | Qt::Key_S)) {
        onSaveAs();
    } else if (key == QKeySequence(Qt::Key_R)) {
        onRotate();
    } else if (key == QKeySequence(Qt::Key_I)) {
        onInfo();
    } else if (key == QKeySequence(Qt::Key_Comma)) {
        onPrevFrame();
    } else if (key == QKeySequence(Qt::Key_Period)) {
        onNextFrame();
    }
}

void VideoPlayDialog::onVolumeChanged(int value)
{
    if (!m_player->hasAudioOutput())
        return;
    m_player->setVolume(value / 100.0);
    updateVolumeIcon();
    showVolumeText();
}

void VideoPlayDialog::onMute(bool mute)
{
    if (!m_player->hasAudioOutput())
        return;
    m_player->setMute(mute);
    updateVolumeIcon();
    showVolumeText();
}

void VideoPlayDialog::updateVolumeIcon()
{
    if (!m_player->hasAudioOutput())
        return;
    // Muted, or at 50 and above, gives the first icon; an unmuted 49 gives the second.
    const QString icon = (m_player->isMute() || m_volumeSlider->value() >= 50) ? QStringLiteral("playmin_volume")
                                                                                : QStringLiteral("playmin_volume02");
    if (m_muteButton->iconName() != icon)
        m_muteButton->setIconName(icon);
}

void VideoPlayDialog::showVolumeText()
{
    const int percent = m_player->isMute() ? 0 : int(m_player->volume() * 100);
    m_osd->text = QString::asprintf("%s %d%%", tr("volume").toUtf8().constData(), percent);
    m_osd->visible = true;
    // Restarted at each change, so the text stays for two seconds after the last of several key
    // presses.
    if (m_osdTimer)
        killTimer(m_osdTimer);
    m_osdTimer = startTimer(2000, Qt::CoarseTimer);
    m_renderer->update();
}

void VideoPlayDialog::onClearOSD()
{
    m_osd->visible = false;
    m_osd->text.clear();
    if (m_renderer)
        m_renderer->update();
}

qint64 VideoPlayDialog::frameStep(double fps, qint64 frameCount, qint64 durationMs, bool forward)
{
    if (fps == 0) {
        if (durationMs == 0)
            return 0;
        // Without a known rate the average is used: 250 frames in 10000 ms give 25. With no
        // duration or no frames the result is 0, and stepFrame then does nothing.
        fps = double(frameCount) * 1000.0 / durationMs;
        if (fps == 0)
            return 0;
    }
    // Forward is 0.9 of a frame and back is 1.5 frames: at 25 fps, where a frame lasts 40 ms, that
    // is 36 ms and 60 ms.
    return qint64(std::floor((forward ? 900.0 : 1500.0) / fps + 0.5));
}

void VideoPlayDialog::stepFrame(bool forward)
{
    if (!m_player->isPlaying() || !m_player->isSeekable() || !m_player->isPaused() || !hasVideo())
        return;
    const MediaStatistics& st = m_player->statistics();
    const qint64 step = frameStep(st.videoFrameRate, st.videoOnly.frames, st.video.durationMs, forward);
    if (step == 0)
        return;
    m_player->setPosition(m_player->position() + (forward ? step : -step));
}

void VideoPlayDialog::onPrevFrame()
{
    stepFrame(false);
}

void VideoPlayDialog::onNextFrame()
{
    stepFrame(true);
}

void VideoPlayDialog::onNext()
{
    // Moves within the current file, unlike the next button, which asks for another one.
    if (m_player->isPlaying() && m_player->isSeekable())
        m_player->seekForward();
}

void VideoPlayDialog::onPrev()
{
    if (m_player->isPlaying() && m_player->isSeekable())
        m_player->seekBackward();
}

void VideoPlayDialog::onBrightness(qreal value)
{
    // The slider's -100 to 100 becomes -1 to 1 for the renderer. If the renderer applies it, the
    // player is set to 0 so that the change does not count twice; if not, the player gets the
    // whole number. Contrast and saturation work alike.
    m_player->setBrightness(m_renderer->setBrightness(value / 100) ? 0 : int(value));
}

void VideoPlayDialog::onContrast(qreal value)
{
    m_player->setContrast(m_renderer->setContrast(value / 100) ? 0 : int(value));
}

void VideoPlayDialog::onHue(qreal value)
{
    // Hue has no fallback in the player.
    m_renderer->setHue(value / 100);
}

void VideoPlayDialog::onSaturation(qreal value)
{
    m_player->setSaturation(m_renderer->setSaturation(value / 100) ? 0 : int(value));
}

void VideoPlayDialog::onRotate()
{
    if (!m_player || !hasVideo())
        return;
    const QSize decoration = frameGeometry().size() - size();
    // Starts from the size on screen now, not the video's own, so a window the user resized keeps
    // its scale. 1200x600 becomes 600x1200 with an aspect of 0.5.
    QSize video = m_renderer->size().transposed();
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = scr ? scr->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QSize chrome = frameGeometry().size() - m_renderer->size();
    const QPoint centre = frameGeometry().center();
    const double aspect = video.height() > 0 ? double(video.width()) / video.height() : 1.0;
    if (chrome.width() + video.width() > screenRect.width()) {
        video.setWidth(screenRect.width() - chrome.width());
        video.setHeight(int(video.width() / aspect));
    }
    // With chrome 0x60 on a 1600x900 screen the 1200 above is too high: the height becomes 840 and
    // the width 420.
    if (chrome.height() + video.height() > screenRect.height()) {
        video.setHeight(screenRect.height() - chrome.height());
        video.setWidth(int(video.height() * aspect));
    }
    const QSize total = video + chrome;
    int left = centre.x() - total.width() / 2;
    int top = centre.y() - total.height() / 2;
    // The window stays around its old centre and is then pushed back inside the screen edges.
    left = qMax(left, screenRect.left());
    top = qMax(top, screenRect.top());
    if (left + total.width() > screenRect.right())
        left = screenRect.right() - total.width();
    if (top + total.height() > screenRect.bottom())
        top = screenRect.bottom() - total.height();
    // The minimum turns with the picture and is lowered where the new window is smaller; otherwise
    // setGeometry below could not reach its size.
    QSize minimum = minimumSize().transposed();
    if (total.width() < minimum.width())
        minimum.setWidth(total.width());
    else if (total.height() < minimum.height())
        minimum.setHeight(total.height());
    setMinimumSize(minimum);
    QRect r(left, top, total.width(), total.height());
    const QPoint d = r.center() - centre;
    // Halving odd sizes can shift the centre by one pixel. That pixel is taken back so repeated
    // turns do not make the window creep; larger shifts come from the screen edges and stay.
    if (qAbs(d.x()) == 1)
        r.translate(-d.x(), 0);
    if (qAbs(d.y()) == 1)
        r.translate(0, -d.y());
    const QPoint clientOffset = geometry().topLeft() - frameGeometry().topLeft();
    setGeometry(QRect(r.topLeft() + clientOffset, r.size() - decoration));
    m_renderer->setOrientation(m_renderer->orientation() - 90);
}

void VideoPlayDialog::onSaveToClipboard()
{
    if (!m_player->isLoaded())
        return;
    // The picture comes back through imageCaptured, so its destination is noted before the
    // request: 1 for the clipboard, 2 for a file.
    m_captureTarget = 1;
    m_player->capture();
}

void VideoPlayDialog::onSaveAs()
{
    if (!m_player->isLoaded())
        return;
    m_captureTarget = 2;
    m_player->capture();
}

void VideoPlayDialog::setCaptureSavePathForTesting(const QString& path, const QString& format)
{
    m_testSavePath = path;
    m_testSaveFormat = format;
}

void VideoPlayDialog::onImageCaptured(QImage image)
{
    if (m_captureTarget == 1) {
        QApplication::clipboard()->setImage(image);
        CoToastHolder::postMessage(mapToGlobal(rect().center()), tr("clipboard/copytoclipboard"), true, 0);
        return;
    }
    if (m_captureTarget != 2)
        return;
    // For a remote file the pictures folder and the whole path are proposed. A local one proposes
    // its own folder and its name up to the first dot, so "trip.part1.mp4" gives "trip".
    QString folder = picturesPath();
    QString name = m_path;
    if (isLocal(m_path)) {
        const QFileInfo info(localPath(m_path));
        name = info.baseName();
        folder = info.absolutePath();
    }
    QString outPath = m_testSavePath;
    QString outFormat = m_testSaveFormat;
    // A path set for testing skips the file dialog; otherwise cancelling it ends here with nothing
    // written.
    if (outPath.isEmpty() && !getSaveImageFileName(this, tr("save/saveas"), folder, name, QString(), outPath, outFormat))
        return;
    // Only these two formats get a quality of their own; the others are passed -1.
    const int quality = outFormat == QLatin1String("jpeg") ? 95 : outFormat == QLatin1String("webp") ? 70 : -1;
    QString error;
    if (!IMG::writeImageFile(IMG::Image(image), outPath, outFormat, quality, &error)) {
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("failedtosave") + QLatin1Char(' ') + error,
                        QMessageBox::Ok, this);
        box.exec();
    }
}

void VideoPlayDialog::onInfo()
{
    auto* dialog = new VideoPlayInfoDialog(this);
    // The dialog deletes itself when closed, so the pointer must not be used after exec returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStatistics(m_player->statistics());
    dialog->exec();
}
