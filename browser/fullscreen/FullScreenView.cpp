/*
 * Shows a list of files one picture at a time across a whole screen, with panels that slide in
 * around the picture and a slideshow. m_currentRow is the shared position: keys, list choices,
 * side buttons and the slideshow timer lead to show(), which moves the list, hands the zoom view
 * its preload order and asks for the picture. The zoom view reports back through its signals, and
 * onCurrentImageChanged() then refreshes the information and buttons and rearms the slideshow.
 * Opening takes two steps, since showFiles() shows the window and stores the request, and the
 * model is filled only when m_startTimer fires. Animators hold the place and visibility of the
 * panels, driven by pointer position, taps and the hide timers.
 */
#include "browser/fullscreen/FullScreenView.h"

#include "browser/fullscreen/ControlCommands.h"
#include "browser/fullscreen/FullScreenControlFrame.h"
#include "browser/fullscreen/FullScreenInfoDetailView.h"
#include "browser/fullscreen/FullScreenInfoView.h"
#include "browser/fullscreen/FullScreenListFrame.h"
#include "browser/fullscreen/FullScreenSideView.h"
#include "browser/player/GifPlayerWidget.h"
#include "browser/player/VideoPlayDialog.h"
#include "browser/strip/TnListModel.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/FileDeleteQuestion.h"
#include "browser/viewer/FullScreenAnimator.h"
#include "browser/zoomview/PlayButtonState.h"
#include "image/ImageInfo.h"
#include "browser/viewer/SlideshowTiming.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/zoomview/ImageZoomView.h"
#include "browser/zoomview/ImageZoomViewLoader.h"
#include "browser/zoomview/ZoomOverlayButtons.h"

#include "image/ImageFormat.h"
#include "image/MediaFormat.h"
#include "common/fs/FileOperations.h"
#include "image/map/MapDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/ZoomNavigation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Builds the child widgets first, then the animators that move them, then the connections, and
// applies the stored settings last because those are written into the finished zoom view and
// caption.
FullScreenView::FullScreenView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fullScreenView"));
    m_model = new TnListModel(this);

    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    // Gives the window 100 ms before loading begins. Two showFiles() calls within that time cause
    // one load, with the later list.
    m_startTimer->setInterval(100);

    m_zoomView = new ImageZoomView(this);
    m_left = new FullScreenSideView(1, this);
    m_left->setProperty("_position", QStringLiteral("left"));
    m_right = new FullScreenSideView(0, this);
    m_right->setProperty("_position", QStringLiteral("right"));
    // A Qt child without a cursor of its own takes its parent's, and this view switches between
    // hands and a blank cursor. The explicit arrow keeps the pointer normal over the panels.
    for (FullScreenSideView* side : {m_left, m_right})
        side->setCursor(Qt::ArrowCursor);
    m_caption = new FullScreenInfoView(this);
    m_detail = new FullScreenInfoDetailView(this);
    m_detail->setCursor(Qt::ArrowCursor);

    auto* closeFrame = new QFrame(m_right);
    auto* closeLayout = new QVBoxLayout(closeFrame);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeLayout->setSpacing(10);
    m_closeButton = new CoIconButton(QStringLiteral("fullscreen_close"), closeFrame);
    m_closeButton->setProperty("_style", QStringLiteral("minIcon"));
    closeLayout->addSpacing(8);
    closeLayout->addWidget(m_closeButton, 0, Qt::AlignHCenter);
    closeLayout->addStretch();
    m_right->setTopWidget(closeFrame);

    std::tie(m_gpsButton, m_playButton, m_navigator) = createZoomOverlayButtons(this);

    m_controlBox = new QFrame(this);
    m_controlBox->setObjectName(QStringLiteral("controlbox"));
    m_controlBox->setCursor(Qt::ArrowCursor);
    auto* boxLayout = new QVBoxLayout(m_controlBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    m_listFrame = new FullScreenListFrame(m_model, m_controlBox);
    m_control = new FullScreenControlFrame(m_controlBox);
    boxLayout->addWidget(m_listFrame);
    boxLayout->addWidget(m_control);
    m_slideshowButton = new CoIconButton(QStringLiteral("anigif_play"), m_control);
    m_slideshowButton->setToolTip(tr("slideshow/slideshow"));
    m_counter = new QLabel(m_control);
    m_control->extraLayout()->addWidget(m_slideshowButton);
    m_control->extraLayout()->addSpacing(8);
    m_control->extraLayout()->addWidget(m_counter);

    m_waiting = new CoWaitingWidget(this);
    m_waiting->hide();

    m_detailAnimator = new FullScreenAnimator(this);
    // The pairs match the edge where resizeEvent() places each panel: detail at the top, the
    // strips left and right, the control box at the bottom.
    m_detailAnimator->addWidget(m_detail, 0, -1);
    m_sideAnimator = new FullScreenAnimator(this);
    m_sideAnimator->addWidget(m_left, -1, 0);
    m_sideAnimator->addWidget(m_right, 1, 0);
    m_controlAnimator = new FullScreenAnimator(this);
    m_controlAnimator->addWidget(m_controlBox, 0, 1);
    // The Back curves run a little past their range, so the control box overshoots as it slides in
    // and pulls back before it slides out.
    m_controlAnimator->setEasingCurves(QEasingCurve::OutBack, QEasingCurve::InBack);

    m_slideshowTimer = new QTimer(this);
    m_infoHideTimer = new QTimer(this);
    m_infoHideTimer->setInterval(3000);
    m_cursorHideTimer = new QTimer(this);
    m_cursorHideTimer->setSingleShot(true);
    m_cursorHideTimer->setInterval(2000);

    m_actions = new ViewerActions({1, 2, 10, 12, 13}, true, this);
    m_actions->setHandler(this);
    m_actions->setWaitingWidget(m_waiting);

    connect(m_startTimer, &QTimer::timeout, this, &FullScreenView::onStartLoading);
    for (FullScreenSideView* side : {m_left, m_right}) {
        connect(side, &FullScreenSideView::prevClicked, this, &FullScreenView::backward);
        connect(side, &FullScreenSideView::nextClicked, this, &FullScreenView::forward);
    }
    connect(m_caption, &FullScreenInfoView::geometryChanged, this, &FullScreenView::onInfoViewGeometryChanged);
    connect(m_detail, &FullScreenInfoDetailView::geometryChanged, this, &FullScreenView::onInfoDetailViewGeometryChanged);
    connect(m_detail, &FullScreenInfoDetailView::closeRequested, this, &FullScreenView::onInfoDetailViewCloseRequested);
    connect(m_detail, &FullScreenInfoDetailView::editMetaRequested, this, &FullScreenView::onInfoDetailEditMetaRequested);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    for (CoIconButton* b : {m_gpsButton, m_playButton, m_slideshowButton})
        connect(b, &QAbstractButton::clicked, this, &FullScreenView::onButtonClicked);
    connect(m_controlAnimator, &FullScreenAnimator::visibilityChanged, this, &FullScreenView::onVisibilityChanged);
    connect(m_zoomView, &ImageZoomView::horizontalTurned, this, &FullScreenView::onZoomViewTurned);
    connect(m_zoomView, &ImageZoomView::contentChanged, this, &FullScreenView::onContentChanged);
    connect(m_zoomView, &ImageZoomView::scaleChanged, this, &FullScreenView::onScaleChanged);
    connect(m_zoomView, &ImageZoomView::scaleRangeChanged, this, &FullScreenView::onScaleRangeChanged);
    connect(m_zoomView, &ImageZoomView::currentImageChanged, this, &FullScreenView::onCurrentImageChanged);
    connect(m_zoomView, &ImageZoomView::tap, this, &FullScreenView::onTap);
    // The visible part is linked both ways: panning or zooming the picture moves the navigator's
    // rectangle, and dragging that rectangle moves the picture.
    connect(m_zoomView, &ImageZoomView::clipChanged, m_navigator, &ZoomNavigation::setClipRect);
    connect(m_navigator, &ZoomNavigation::clipChanged, m_zoomView, &ImageZoomView::setClipRect);
    connect(m_navigator, &ZoomNavigation::dragStarted, m_zoomView, &ImageZoomView::enterFastMode);
    connect(m_navigator, &ZoomNavigation::dragFinished, m_zoomView, &ImageZoomView::leaveFastMode);
    connect(m_listFrame, &FullScreenListFrame::currentIndexChanged, this, &FullScreenView::onCurrentIndexChanged);
    connect(m_control, &FullScreenControlFrame::scaleSliderChanged, m_zoomView, &ImageZoomView::setScale);
    connect(m_control, &FullScreenControlFrame::scaleSliderPressed, m_zoomView, &ImageZoomView::enterFastMode);
    connect(m_control, &FullScreenControlFrame::scaleSliderReleased, m_zoomView, &ImageZoomView::leaveFastMode);
    connect(m_control, &FullScreenControlFrame::commandRequested, this, &FullScreenView::onCommandRequested);
    // forward() stops this timer again, so a tick turns one picture. The next wait is started by
    // updateSlideshowTimer() when the new picture has arrived.
    connect(m_slideshowTimer, &QTimer::timeout, this, &FullScreenView::forward);
    connect(m_infoHideTimer, &QTimer::timeout, this, &FullScreenView::onInfoHideTimerTimeout);
    connect(m_cursorHideTimer, &QTimer::timeout, this, &FullScreenView::hideCursor);
    connect(m_actions, &ViewerActions::fileChanged, this, &FullScreenView::onFileChanged);
    connect(m_actions, &ViewerActions::fileRenamed, this, &FullScreenView::onFileRenamed);
    connect(m_actions, &ViewerActions::fileSelectionRequested, this, &FullScreenView::fileSelectionRequested);
    // The database is a shared instance. Naming this view as receiver lets Qt drop the connections
    // when the view is destroyed.
    connect(ThumbnailDatabase::instance(), &ThumbnailDatabase::flagChanged, this, &FullScreenView::onFileFlagChanged);
    connect(ThumbnailDatabase::instance(), &ThumbnailDatabase::videoThumbnailChange, this,
        &FullScreenView::onVideoThumbnailChanged);

    // eventFilter() acts on the navigator alone; events of the other widgets go through it
    // unchanged.
    for (QWidget* w : {static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_right), static_cast<QWidget*>(m_detail),
             static_cast<QWidget*>(m_navigator), static_cast<QWidget*>(m_controlBox)})
        w->installEventFilter(this);
    // mouseMoveEvent() works only while no button is held, and Qt sends such moves only to widgets
    // with tracking switched on.
    for (QWidget* w : {static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_right), static_cast<QWidget*>(m_detail),
             static_cast<QWidget*>(m_zoomView), static_cast<QWidget*>(this)})
        w->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_zoomView->setOverScrollModes(2, 1);
    m_zoomView->setMargin(m_caption->lineHeight());
    m_zoomView->setScaleToFit(ImageZoomViewPage::FitScreen, true);

    m_showInfo = CoConfigStore::value(QStringLiteral("FullScreen/ShowInfo"), true).toBool();
    m_caption->setVisible(m_showInfo);
    m_showGPS = StyleResource::IconStyle(CoConfigStore::mapValue(QStringLiteral("Viewer/IconStyle"))).gpsbadge;
    m_zoomView->setTransitionEffect(SlideshowTiming::transitionEffectName(
        CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect"), QString())));
    m_speed = CoConfigStore::stringValue(QStringLiteral("FullScreen/SlideshowSpeed"), QStringLiteral("fast"));
    // Goes through the slot so that the style sheet is put together in one place for both the
    // stored style and later changes.
    onBackgroundStyleChanged(StyleResource::backgroundStyleFromMap(
        QStringLiteral("fullBackgroundStyle"), CoConfigStore::mapValue(QStringLiteral("FullScreen/BackgroundStyle"))));

    // These keys are shortcuts with children included, so they also work while a child such as the
    // list has the focus. Each shortcut carries its key code in _key for onShortcutActivated().
    // Escape is not among them and comes in through keyPressEvent().
    for (int key : {int(Qt::Key_Enter), int(Qt::Key_Return), int(Qt::Key_Left), int(Qt::Key_PageUp),
             int(Qt::Key_Right), int(Qt::Key_PageDown), int(Qt::Key_I), int(Qt::Key_T), int(Qt::Key_Space),
             int(Qt::Key_S), int(Qt::Key_G)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setProperty("_key", key);
        connect(shortcut, &QShortcut::activated, this, &FullScreenView::onShortcutActivated);
    }
    // An explicitly hidden child stays hidden when its parent is shown, so creating the view does
    // not make it appear.
    hide();
}

FullScreenView::~FullScreenView() = default;

// Null until the play button has started a gif for the first time, so callers must test the
// result.
GifPlayerWidget* FullScreenView::gifPlayer() const
{
    return m_gifPlayer.data();
}

// --- rows ---------------------------------------------------------------------------------------

int FullScreenView::rowCount() const
{
    return m_model->rowCount();
}

// An invalid index yields an empty QVariant and so an empty path, which is what callers get when
// the list has no rows.
QString FullScreenView::pathOfRow(int row) const
{
    return m_model->index(row, 0).data(Qt::UserRole + 3).toString();
}

// An empty list has no neighbours: both stay at row 0 instead of dividing by zero.
int FullScreenView::next(int row) const
{
    const int count = rowCount();
    return count > 0 ? (row + 1) % count : 0;
}

// Adding count before subtracting keeps the left side of % from going negative: from row 0 of 5
// this gives (0 + 5 - 1) % 5 = 4, the last row. With a single file both neighbours are row 0
// itself.
int FullScreenView::previous(int row) const
{
    const int count = rowCount();
    return count > 0 ? (row + count - 1) % count : 0;
}

// --- opening ------------------------------------------------------------------------------------

void FullScreenView::showFiles(const QList<QString>& files, int row, int flag)
{
    // Stopping comes before the empty test, so a call with no files still cancels a load that is
    // waiting from an earlier call.
    m_startTimer->stop();
    if (files.isEmpty())
        return;
    // The flags turn the child widget into a window of its own. Qt hides a widget when its flags
    // change, so the geometry and the show call have to follow.
    setWindowFlags(windowFlags() | Qt::Window | Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    QWidget* p = parentWidget();
    // Picks the screen that holds the parent, which matters with several monitors. Without a
    // parent the default screen is used.
    setGeometry(p ? QApplication::desktop()->screenGeometry(p) : QApplication::desktop()->screenGeometry());
    // This class has a show() with three parameters, and a name in a derived class hides the same
    // name in the base, so the base call is spelled out.
    QWidget::show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    // The request is only stored here. The row cannot be checked yet because the model still holds
    // the previous list, and m_flag travels unchanged to the finished() signal.
    m_pendingFiles = files;
    m_startRow = row;
    m_flag = flag;
    m_startTimer->start();
}

void FullScreenView::onStartLoading()
{
    m_model->clear();
    m_model->insertFiles(m_pendingFiles, -1, nullptr, nullptr);
    m_pendingFiles.clear();
    const int count = rowCount();
    // Clamps against the rows the model holds after the insert rather than against the requested
    // list. With 5 rows, a request for 9 gives 4 and a request for -1 gives 0.
    m_currentRow = (count <= 0 || m_startRow < 1) ? 0 : std::min(m_startRow, count - 1);
    // Signals are not blocked here. m_currentRow already has this row, so onCurrentIndexChanged()
    // sees no difference and returns.
    m_listFrame->setCurrentIndex(m_model->index(m_currentRow, 0));
    const QString current = pathOfRow(m_currentRow);
    m_zoomView->setPreloadPaths({current, pathOfRow(next(m_currentRow)), pathOfRow(previous(m_currentRow))});
    // Direction 0 stands for no turn, as there is no neighbouring picture to come from; forward()
    // passes -1 and backward() passes 1.
    m_zoomView->showImage(current, 0);
    updateInformation();
    showCursor(false);
    m_cursorHideTimer->start();
    // The wish holds for one opening, so it is cleared before use. The click toggles the slideshow
    // and so relies on it being stopped at this point.
    if (m_startWithSlideshow) {
        m_startWithSlideshow = false;
        m_slideshowButton->click();
    }
}

// Puts the view to rest without closing it: the waiting load is dropped, the picture emptied and
// the panels hidden without animation. The model and m_currentRow stay as they are.
void FullScreenView::reset()
{
    m_startWithSlideshow = false;
    m_startTimer->stop();
    m_zoomView->setPreloadPaths({});
    m_zoomView->showImage(QString(), 0);
    setSlideshowRunning(false, false);
    m_detailAnimator->setVisible(false, false);
    m_sideAnimator->setVisible(false, false);
    m_controlAnimator->setVisible(false, false);
    updateInformation();
}

// --- navigation ---------------------------------------------------------------------------------

void FullScreenView::show(int row, int direction, bool nextFirst)
{
    // Set before the rest because updateInformation() takes the counter from it, and because a
    // list signal carrying this same row is then ignored.
    m_currentRow = row;
    {
        // Keeps the list from reporting this move as if the user had chosen the row. The braces
        // end the blocking before the picture is requested.
        const QSignalBlocker blocker(m_listFrame);
        m_listFrame->setCurrentIndex(m_model->index(row, 0));
    }
    const QString current = pathOfRow(row);
    // The neighbour in the direction of travel comes right after the current file. Going forward
    // from row 3 to row 4 of 10, the order is 4, 5, 3; going back from 5 to 4 it is 4, 3, 5.
    if (nextFirst)
        m_zoomView->setPreloadPaths({current, pathOfRow(next(row)), pathOfRow(previous(row))});
    else
        m_zoomView->setPreloadPaths({current, pathOfRow(previous(row)), pathOfRow(next(row))});
    m_zoomView->showImage(current, direction);
    updateInformation();
}

void FullScreenView::forward()
{
    // The time the next picture needs to load must not count as viewing time, so the timer rests
    // until onCurrentImageChanged() starts it again.
    m_slideshowTimer->stop();
    show(next(m_currentRow), -1, true);
}

void FullScreenView::backward()
{
    m_slideshowTimer->stop();
    show(previous(m_currentRow), 1, false);
}

// Goes to a row chosen anywhere in the list. With reload set, the current row is accepted too,
// which deletion needs because the same row number then names another file.
void FullScreenView::jumpTo(int row, bool reload)
{
    // A row past the end names no file; on an empty list this keeps row 0.
    if (row < 0 || row >= rowCount() || (!reload && row == m_currentRow))
        return;
    // Neighbours are tested with wrap-around, so going from row 0 to row 4 of 5 counts as one step
    // back and not as a jump ahead. In a list of two, the other row is both neighbours at once,
    // and backward wins because it is tested first.
    if (row == previous(m_currentRow)) {
        backward();
        return;
    }
    if (row == next(m_currentRow)) {
        forward();
        return;
    }
    m_slideshowTimer->stop();
    const int old = m_currentRow;
    // The sign of the direction agrees with forward() and backward(): a jump from row 2 to row 7
    // passes -5 and preloads the following file first. A reload of the same row passes 0.
    show(row, old - row, old < row);
}

void FullScreenView::onCurrentIndexChanged(QModelIndex current, QModelIndex)
{
    // While a row is being removed, the list may choose a new current row by itself. Following it
    // would turn the picture before deleteCurrentFile() has settled on a row, so such changes are
    // dropped.
    if (m_removingRow || current.row() == m_currentRow)
        return;
    jumpTo(current.row(), false);
}

void FullScreenView::onZoomViewTurned(int dir)
{
    // Same signs as in show(): a positive turn goes back, and the rest go forward.
    if (dir > 0)
        backward();
    else
        forward();
}

// --- information --------------------------------------------------------------------------------

void FullScreenView::updateInformation()
{
    // The file details follow the path the zoom view reports, while the counter below follows
    // m_currentRow. Without a loader the data stays empty.
    const QString path = m_zoomView->currentPath();
    const ImageZoomViewImageData data = m_zoomView->loader() ? m_zoomView->loader()->imageData(path)
                                                             : ImageZoomViewImageData();
    IMG::ImageInfo info;
    // While the picture is loading, only its path is known. The size is sent as 0 by 0, and the
    // flag buttons get an empty path, so they do not keep the state of the previous file.
    if (data.loading) {
        info = IMG::ImageInfo(path, QSize(0, 0), QSize(), 0, IMG::Exif());
        m_control->updateFlagButtons(QString());
    } else {
        const IMG::Image& image = data.image;
        // The full size wins when it is set, so an image held at 1500 by 1000 with a full size of
        // 6000 by 4000 is listed as 6000 by 4000. Otherwise the size of the image itself is used.
        const QSize size = image.fullSize().isEmpty() ? image.size() : image.fullSize();
        info = IMG::ImageInfo(path, size, image.dpi(), image.duration(), image.exif());
        // Both parts must be present; joining two empty ones would pass "/" as if it were a file.
        m_control->updateFlagButtons(info.path().isEmpty() || info.fileName().isEmpty()
                ? QString()
                : info.path() + QLatin1Char('/') + info.fileName());
    }
    const int count = rowCount();
    // Rows count from 0 and the label from 1, so row 0 of 12 reads "1 / 12". An empty list clears
    // the label.
    m_counter->setText(count <= 0 ? QString() : QStringLiteral("%1 / %2").arg(m_currentRow + 1).arg(count));
    m_caption->setInfo(info);
    m_detail->setInfo(info);
}

// Runs when the zoom view has a new current image. The Exif data is stored first because the GPS
// button, the G key and the context menu read it later. The slideshow timer comes last, so the
// viewing time starts with the picture in place.
void FullScreenView::onCurrentImageChanged(QString path, IMG::Image image)
{
    m_exif = image.exif();
    updateInformation();
    updateGpsButton(m_gpsButton, m_exif, m_showGPS);
    setPlayButtonFor(m_playButton, path, image);
    updateSlideshowTimer();
}

// --- slideshow ----------------------------------------------------------------------------------

int FullScreenView::transitionDuration() const
{
    return SlideshowTiming::transitionDuration(m_speed);
}

void FullScreenView::setSlideshowRunning(bool run, bool notify)
{
    // A repeated request changes nothing, so callers can stop the slideshow without asking whether
    // it runs, and no second toast appears.
    if (run == m_running)
        return;
    m_running = run;
    if (run) {
        m_zoomView->setTransitionDuration(transitionDuration());
        // Only the first wait uses StartDelay. From the next picture on, updateSlideshowTimer()
        // sets the stay time for the chosen speed.
        m_slideshowTimer->setInterval(SlideshowTiming::StartDelay);
        m_slideshowTimer->start();
        m_slideshowButton->setIconName(QStringLiteral("anigif_pause"));
        if (notify)
            CoToastHolder::postMessage(CoToastHolder::anchorPoint(this), tr("slideshow/playstarted"));
    } else {
        m_zoomView->setTransitionDuration(SlideshowTiming::DefaultTransitionDuration);
        m_slideshowTimer->stop();
        m_slideshowButton->setIconName(QStringLiteral("anigif_play"));
        if (notify)
            CoToastHolder::postMessage(CoToastHolder::anchorPoint(this), tr("slideshow/playstopped"));
    }
}

// Starting a QTimer that already runs begins its interval anew, so each call grants the current
// picture a full stay time. It also puts back the slideshow's transition duration after a key has
// set the default one.
void FullScreenView::updateSlideshowTimer()
{
    if (!m_running) {
        m_slideshowTimer->stop();
        return;
    }
    m_zoomView->setTransitionDuration(transitionDuration());
    m_slideshowTimer->setInterval(SlideshowTiming::stayTime(m_speed));
    m_slideshowTimer->start();
}

void FullScreenView::onSlideshowSpeedChanged(QString speed)
{
    // With the slideshow stopped, the speed is only remembered; setSlideshowRunning() reads it at
    // the next start.
    m_speed = speed;
    updateSlideshowTimer();
}

void FullScreenView::onTransitionEffectChanged(QString effect)
{
    m_zoomView->setTransitionEffect(effect);
}

// --- settings -----------------------------------------------------------------------------------

void FullScreenView::onBackgroundStyleChanged(StyleResource::BackgroundStyle style)
{
    m_backgroundStyle = style;
    // The stored css holds bare declarations. Wrapping them in a type selector limits them to the
    // zoom view; without it they would reach the panels as well. Each call replaces the whole
    // previous sheet.
    setStyleSheet(QStringLiteral("ImageZoomView { ") + style.css + QStringLiteral(" }"));
}

void FullScreenView::onShowGPSChanged(bool show)
{
    m_showGPS = show;
    // Switching the setting on must not reveal a button that is disabled for the current picture.
    m_gpsButton->setVisible(show && m_gpsButton->isEnabled());
}

void FullScreenView::onShowInfoChanged(bool show)
{
    m_showInfo = show;
    m_caption->setVisible(show);
}

void FullScreenView::onFitDontEnlargeChanged(bool dontEnlarge)
{
    m_zoomView->setZoomFitLimit(dontEnlarge);
}

// --- controls -----------------------------------------------------------------------------------

void FullScreenView::updateFitButtons()
{
    m_control->updateFitButton(m_zoomView->currentFitMode());
}

void FullScreenView::updateNavigator()
{
    // The navigator needs a hidden control box, a visible cursor and a picture scaled beyond
    // screenScale(). A change to one of the three has to be followed by this method, which is why
    // the cursor, scale and panel code calls it.
    const bool visible = !m_controlAnimator->isVisible() && m_cursorVisible
        && m_zoomView->scale() > m_zoomView->screenScale();
    m_navigator->setVisible(visible);
    if (visible)
        m_navigator->raise();
}

void FullScreenView::onContentChanged(int w, int h)
{
    const QSize box = m_navigator->thumbnailPixelSize();
    // The thumbnail is requested in the navigator's own pixel size, while the full area and the
    // clip rectangle are given in content coordinates.
    m_navigator->setImage(QRectF(0, 0, w, h), m_zoomView->clipRect(), m_zoomView->thumbnail(box.width(), box.height()));
    updateFitButtons();
    updateNavigator();
}

void FullScreenView::onScaleChanged(int scale)
{
    m_control->updateScale(scale);
    updateFitButtons();
    updateNavigator();
}

void FullScreenView::onScaleRangeChanged(int minScale, int maxScale, int scale)
{
    m_control->updateScaleRange(minScale, maxScale, scale);
    updateFitButtons();
    updateNavigator();
}

void FullScreenView::onCommandRequested(QString cmd, QWidget* widget)
{
    // The shared command handler comes first, and only what it leaves alone is tested for
    // "option". showCursor() stops the hide timer, so the pointer stays visible for the options.
    if (!applyControlCommand(cmd, m_zoomView, m_control, m_actions) && cmd == QLatin1String("option")) {
        emit optionRequested(widget);
        showCursor(false);
    }
}

void FullScreenView::onButtonClicked()
{
    // One slot serves three buttons and tells them apart by sender(), so it only works when
    // reached through a signal. Keys and actions therefore call click(), which Qt ignores on a
    // disabled button.
    QObject* s = sender();
    if (s == m_slideshowButton) {
        setSlideshowRunning(!m_running, true);
        return;
    }
    if (s == m_gpsButton) {
        // Stopped before the dialog opens, since the timer would otherwise go on turning pictures
        // behind it. No toast is shown because the user did not ask for the stop.
        setSlideshowRunning(false, false);
        const IMG::ExifGpsTag gps = m_exif.gpsTag();
        auto* dialog = new MapDialog(window());
        const int result = dialog->showLocation(gps.latitude, gps.longitude);
        dialog->deleteLater();
        // The web button hands the place to the browser, which the full screen would cover.
        if (result == 1)
            close();
        return;
    }
    if (s != m_playButton)
        return;
    setSlideshowRunning(false, false);
    const QString format = m_playButton->property("_format").toString();
    const QString path = m_playButton->property("_path").toString();
    if (format == QLatin1String("gif")) {
        // The gif player is created on first use and then kept. Its geometry is set before each
        // start because resizeEvent() does not touch it.
        if (!m_gifPlayer)
            m_gifPlayer = new GifPlayerWidget(this);
        m_gifPlayer->setGeometry(0, 0, width(), height());
        m_gifPlayer->setViewRect(QRect(0, 0, width(), height()));
        m_gifPlayer->startPlay(path, m_playButton->property("_imageSize").toSize(), m_playButton->geometry());
    } else if (format == QLatin1String("video") || format == QLatin1String("audio")) {
        // Unlike the gif player, this dialog is made for one use. It has a parent that lives on,
        // so it must be released here or one more would pile up with each playback.
        auto* dialog = new VideoPlayDialog(window());
        dialog->execFile(path);
        dialog->deleteLater();
    }
}

// --- pointer and panels -------------------------------------------------------------------------

void FullScreenView::showCursor(bool pressed)
{
    m_cursorVisible = true;
    // The timer is left stopped, so the cursor stays until a caller starts the timer again.
    // Callers that want it to fade do so after this call, not before.
    m_cursorHideTimer->stop();
    setCursor(pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    updateNavigator();
}

void FullScreenView::hideCursor()
{
    m_cursorVisible = false;
    m_cursorHideTimer->stop();
    setCursor(Qt::BlankCursor);
    updateNavigator();
}

void FullScreenView::mousePressEvent(QMouseEvent* event)
{
    showCursor(true);
    // A press pauses a running slideshow through its button, so the toast appears too. The test
    // matters because a click while stopped would start it.
    if (m_running)
        m_slideshowButton->click();
    QWidget::mousePressEvent(event);
}

void FullScreenView::mouseReleaseEvent(QMouseEvent* event)
{
    showCursor(false);
    m_cursorHideTimer->start();
    QWidget::mouseReleaseEvent(event);
}

void FullScreenView::mouseDoubleClickEvent(QMouseEvent*)
{
    close();
}

void FullScreenView::mouseMoveEvent(QMouseEvent* event)
{
    // With a button held the move belongs to a drag, and panels should not pop up on the way.
    if (event->buttons() != Qt::NoButton)
        return;
    if (!m_cursorVisible)
        showCursor(false);
    // Each move restarts the countdown, so the cursor vanishes 2 seconds after the last one.
    m_cursorHideTimer->start();
    const QPoint p = event->pos();
    // The target geometry is the place of a panel when shown, so the test also works while the
    // panel is slid out of sight. The extra pixel on the right and bottom lets a position on the
    // very edge count.
    const QRect left = m_sideAnimator->targetGeometry(m_left);
    const QRect right = m_sideAnimator->targetGeometry(m_right).adjusted(0, 0, 1, 1);
    if (left.contains(p) || right.contains(p)) {
        m_sideAnimator->setVisible(true, true);
        // With the pointer on a strip, the panels revealed by a tap must not be hidden by the
        // timer.
        m_infoHideTimer->stop();
    } else {
        m_sideAnimator->setVisible(false, true);
    }
    QRect box = m_controlAnimator->targetGeometry(m_controlBox).adjusted(0, 0, 1, 1);
    if (m_controlAnimator->isVisible()) {
        if (!box.contains(p))
            m_controlAnimator->setVisible(false, true);
    } else {
        // A hidden box opens only from its lowest fifth, while an open one stays as long as the
        // pointer is anywhere on it. A box 100 pixels high is 101 after the adjustment and moves
        // down by 4 * 101 / 5 = 80, which leaves about 20 pixels at the bottom edge.
        box.translate(0, (4 * box.height()) / 5);
        if (box.contains(p)) {
            m_controlAnimator->setVisible(true, true);
            m_infoHideTimer->stop();
        }
    }
    updateNavigator();
}

bool FullScreenView::eventFilter(QObject* object, QEvent* event)
{
    // While the pointer is over the navigator the hide timer rests, because hiding the cursor
    // would hide the navigator with it. Leaving starts the countdown again. The events are only
    // watched and still reach the widget.
    if (object == m_navigator) {
        if (event->type() == QEvent::Enter) {
            showCursor(false);
        } else if (event->type() == QEvent::Leave) {
            showCursor(false);
            m_cursorHideTimer->start();
        }
    }
    return QWidget::eventFilter(object, event);
}

// Hides only what toggleInfo() brought up: bit 1 stands for the side strips and bit 2 for the
// control box. Panels that were already open at that time are left alone.
void FullScreenView::hideRevealed()
{
    const int flags = m_infoHideTimer->property("_flags").toInt();
    if (flags & 1)
        m_sideAnimator->setVisible(false, true);
    if (flags & 2)
        m_controlAnimator->setVisible(false, true);
    hideCursor();
}

void FullScreenView::toggleInfo(bool viewAllControls)
{
    // Panels from an earlier tap are cleared away first, so the visibility read below is not taken
    // from that temporary state.
    if (m_infoHideTimer->isActive()) {
        m_infoHideTimer->stop();
        hideRevealed();
    }
    if (viewAllControls && !m_detailAnimator->isVisible()) {
        // Read before the panels are shown, as afterwards both would count as visible. With the
        // strips already open and the control box hidden, _flags becomes 0 + 2 = 2, and only the
        // box is hidden later.
        const bool sideVisible = m_sideAnimator->isVisible();
        const bool controlVisible = m_controlAnimator->isVisible();
        m_sideAnimator->setVisible(true, true);
        m_controlAnimator->setVisible(true, true);
        m_infoHideTimer->setProperty("_flags", (sideVisible ? 0 : 1) + (controlVisible ? 0 : 2));
        if (!(sideVisible && controlVisible))
            m_infoHideTimer->start();
    }
    // Comes last because the test above needs the state of the detail panel before it changes.
    m_detailAnimator->toggleVisible();
}

void FullScreenView::onTap(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        toggleInfo(true);
}

void FullScreenView::onInfoHideTimerTimeout()
{
    hideRevealed();
}

void FullScreenView::onInfoDetailViewCloseRequested()
{
    m_detailAnimator->setVisible(false, true);
}

void FullScreenView::onVisibilityChanged(bool visible, bool isStart)
{
    if (sender() != m_controlAnimator)
        return;
    // Caption and GPS button move up as the control box starts to appear, and move down only once
    // it has gone. Acting at the other two moments would let the box slide across them.
    if ((visible && isStart) || (!visible && !isStart)) {
        placeCaptionAndGps();
        updateNavigator();
    }
}

// --- geometry -----------------------------------------------------------------------------------

QRect FullScreenView::infoViewGeometry() const
{
    // The caption is centred and rests on the control box when that is visible. In a view of 1920
    // by 1080 with a box 90 high, a caption of 400 by 30 lands at x = 760, y = 960.
    const int control = m_controlAnimator->isVisible() ? m_controlBox->height() : 0;
    const QSize s = m_caption->sizeHint();
    return QRect((width() - s.width()) / 2, height() - s.height() - control, s.width(), s.height());
}

void FullScreenView::placeCaptionAndGps()
{
    m_caption->setGeometry(infoViewGeometry());
    const int control = m_controlAnimator->isVisible() ? m_controlBox->height() : 0;
    // The size must be settled before the move, which takes the button's height to line it up with
    // the bottom.
    m_gpsButton->adjustSize();
    m_gpsButton->move(0, height() - m_gpsButton->height() - control);
}

// Places the detail panel directly left of the right strip: with a width of 1920, a strip of 60
// and a panel of 300, x is 1560. It uses the strip's target, so the place is the same whether the
// strip is shown or not.
void FullScreenView::layoutDetail()
{
    const QRect rightTarget = m_sideAnimator->targetGeometry(m_right);
    m_detailAnimator->setTargetGeometry(m_detail,
        QRect(width() - rightTarget.width() - m_detail->width(), 0, m_detail->width(), m_detail->height()));
}

void FullScreenView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int W = width(), H = height();
    m_zoomView->setGeometry(0, 0, W, H);
    m_sideAnimator->setTargetGeometry(m_left, QRect(0, 0, m_left->width(), H));
    // Has to precede layoutDetail(), which reads this target to find the right edge for the detail
    // panel.
    m_sideAnimator->setTargetGeometry(m_right, QRect(W - m_right->width(), 0, m_right->width(), H));
    placeCaptionAndGps();
    // Set before the panel is laid out because the limit can shrink its height. The lower bound of
    // 0 covers a view less than 162 pixels high, where the difference would be negative.
    m_detail->setMaximumHeight(std::max(0, H - 162));
    layoutDetail();
    m_playButton->adjustSize();
    m_playButton->move((W - m_playButton->width()) / 2, (H - m_playButton->height()) / 2);
    m_navigator->moveTo(W, H);
    const int boxHeight = m_controlBox->sizeHint().height();
    m_controlAnimator->setTargetGeometry(m_controlBox, QRect(0, H - boxHeight, W, boxHeight));
    m_waiting->setGeometry(rect());
}

void FullScreenView::onInfoViewGeometryChanged()
{
    placeCaptionAndGps();
}

void FullScreenView::onInfoDetailViewGeometryChanged()
{
    layoutDetail();
}

void FullScreenView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A QWidget subclass does not draw a style sheet background by itself; painting this primitive
    // does it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// --- keys and actions ---------------------------------------------------------------------------

void FullScreenView::onShortcutActivated()
{
    handleKey(sender()->property("_key").toInt());
}

void FullScreenView::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken here and goes no further. Other keys are offered to the zoom view, and those
    // it does not use go to the base class.
    if (event->key() == Qt::Key_Escape) {
        handleKey(Qt::Key_Escape);
        return;
    }
    if (!m_zoomView->processKey(event->key()))
        QWidget::keyPressEvent(event);
}

// Returns true when the key was used up. Space is first mapped to S, so both toggle the slideshow.
bool FullScreenView::handleKey(int key)
{
    if (key == Qt::Key_Space)
        key = Qt::Key_S;
    // A visible gif player takes all keys, so pictures cannot change beneath it. Escape then ends
    // the playback and leaves the view open; a second press closes it.
    if (m_gifPlayer && m_gifPlayer->isVisible()) {
        if (key == Qt::Key_Escape)
            m_gifPlayer->stopPlay();
        return true;
    }
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        close();
        return true;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        // A turn by hand uses the default duration instead of the slideshow's.
        // updateSlideshowTimer() afterwards restores the latter and restarts the timer that
        // backward() stopped, if the slideshow runs.
        m_zoomView->setTransitionDuration(SlideshowTiming::DefaultTransitionDuration);
        backward();
        updateSlideshowTimer();
        return true;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        m_zoomView->setTransitionDuration(SlideshowTiming::DefaultTransitionDuration);
        forward();
        updateSlideshowTimer();
        return true;
    case Qt::Key_I:
        toggleInfo(false);
        return true;
    case Qt::Key_T: {
        const bool on = m_zoomView->toggleTransitionEffect();
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
            on ? tr("transitioneffect/transitioneffectenabled") : tr("transitioneffect/transitioneffectdisabled"));
        // Stores the effect as it stands after the toggle, under the key the constructor reads.
        CoConfigStore::setValue(QStringLiteral("FullScreen/TransitionEffect"), m_zoomView->transitionEffect());
        return true;
    }
    case Qt::Key_S:
        m_slideshowButton->click();
        return true;
    case Qt::Key_G:
        if (m_exif.gpsTag().valid)
            m_gpsButton->click();
        return true;
    default:
        return false;
    }
}

// The selection here is the picture on display, so the result has one path, or none when nothing
// is shown.
QList<QString> FullScreenView::selectedFiles()
{
    const QString path = m_zoomView->currentPath();
    return path.isEmpty() ? QList<QString>() : QList<QString>{path};
}

// Reports no flagged files whatever the argument, in line with the empty list from flaggedFiles().
int FullScreenView::flaggedCount(int)
{
    return 0;
}

QList<QString> FullScreenView::flaggedFiles(int)
{
    return {};
}

// Returns true for the codes this view carries out itself and false for the others. Several cases
// click a button, so an action takes the same route as the pointer.
bool FullScreenView::handleAction(int actionCode)
{
    switch (actionCode) {
    case 0:
        close();
        return true;
    case 3:
        m_slideshowButton->click();
        return true;
    case 4:
        m_control->clickOptionButton();
        return true;
    case 5: {
        // Taken before close(), which emits finished(); a listener that resets the view would
        // leave no current path to pass on.
        const QList<QString> files = selectedFiles();
        close();
        if (!files.isEmpty()) {
            // The data lives on the stack and a QMimeData cannot be copied, so a receiver can use
            // it only while the signal is being delivered.
            QMimeData mime;
            setMimeUrl(&mime, files.first());
            emit tabRequested(QStringLiteral("editor"), mime, QStringLiteral("open"));
        }
        return true;
    }
    case 6:
        m_playButton->click();
        return true;
    case 9:
        toggleInfo(false);
        return true;
    case 16:
        deleteCurrentFile();
        return true;
    case 37:
        m_gpsButton->click();
        return true;
    default:
        return false;
    }
}

void FullScreenView::deleteCurrentFile()
{
    // Stopped before the path is read, so the slideshow cannot move on to another picture while
    // the question is open.
    setSlideshowRunning(false, false);
    const QString path = m_zoomView->currentPath();
    if (path.isEmpty())
        return;
    if (!confirmFileDelete(path))
        return;
    // An empty result means that nothing was removed, so the flag and the list row are left as
    // they are.
    if (FS::removeFiles({path}).isEmpty())
        return;
    ThumbnailDatabase::instance()->setFileFlag(path, 0, false);
    emit fileChanged(path, path);
    // Set around the removal alone, so that onCurrentIndexChanged() ignores the row the list picks
    // meanwhile.
    m_removingRow = true;
    m_model->removeRows(m_currentRow, 1);
    m_removingRow = false;
    const int count = rowCount();
    if (count <= 0) {
        close();
        return;
    }
    // The file after the deleted one moves into its row, so the number usually stays. Deleting row
    // 2 of 5 shows the new row 2; deleting row 4 of 5 leaves 4 rows and wraps to row 0.
    const int r = m_currentRow < count ? m_currentRow : 0;
    {
        const QSignalBlocker blocker(m_listFrame);
        m_listFrame->setCurrentIndex(m_model->index(r, 0));
    }
    m_currentRow = r;
    // The reload is needed because m_currentRow already equals this row, and jumpTo() would
    // otherwise return without showing the new file.
    jumpTo(m_listFrame->currentIndex().row(), true);
}

void FullScreenView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    const QString path = m_zoomView->currentPath();
    // Stays a default item when no picture is shown. Otherwise it reuses the Exif data kept from
    // the current image and looks up the flag in the database.
    FileItem item;
    if (!path.isEmpty()) {
        item = FileItem(path);
        item.setExif(m_exif);
        item.flag = ThumbnailDatabase::instance()->fileFlag(path);
    }
    // Stops the hide timer so the pointer does not vanish while the menu is in use; the countdown
    // starts again after the menu call.
    showCursor(false);
    m_actions->showContextMenu(event->globalPos(), 1, item, false);
    m_cursorHideTimer->start();
}

// --- file events --------------------------------------------------------------------------------

void FullScreenView::onFileChanged(QString srcFilePath, QString dstFilePath)
{
    // The picture is reloaded only when the file kept its path and is the one on display. The
    // signal is passed on in either case.
    if (srcFilePath == dstFilePath && srcFilePath == m_zoomView->currentPath()) {
        m_zoomView->load(srcFilePath);
        m_model->refreshFile(srcFilePath);
    }
    emit fileChanged(srcFilePath, dstFilePath);
}

void FullScreenView::onFileRenamed(QString srcFilePath, QString dstFilePath)
{
    // Data in the zoom view goes by path, so the old path is dropped and the new one loaded. The
    // list entry is renamed whether or not the file is on display.
    if (srcFilePath == m_zoomView->currentPath()) {
        m_zoomView->invalidate(srcFilePath);
        m_zoomView->load(dstFilePath);
    }
    m_model->renameFile(srcFilePath, dstFilePath);
    emit fileRenamed(srcFilePath, dstFilePath);
}

// Ignores which files changed and simply refreshes the buttons for the current path, which is
// correct for any set of files.
void FullScreenView::onFileFlagChanged(QList<QString>, int)
{
    const QString path = m_zoomView->currentPath();
    m_control->updateFlagButtons(path);
}

void FullScreenView::onVideoThumbnailChanged(QString filePath)
{
    if (filePath == m_zoomView->currentPath()) {
        m_zoomView->load(filePath);
        m_model->refreshVideoThumbnail(filePath);
    }
}

void FullScreenView::onInfoDetailEditMetaRequested(QString path)
{
    m_actions->editMetadata({path});
}

void FullScreenView::onUrlOpenRequested(QString url)
{
    QDesktopServices::openUrl(QUrl(url));
    close();
}

void FullScreenView::closeEvent(QCloseEvent* event)
{
    showCursor(false);
    updateNavigator();
    // A closed view wants no picture: the decodes of its picture and neighbours stop, whoever
    // opened it.
    m_zoomView->setPreloadPaths({});
    // Tells the opener which file the view ended on, together with the flag it gave to
    // showFiles(). The path comes from the row and not from the zoom view.
    emit finished(pathOfRow(m_currentRow), m_flag);
    QWidget::closeEvent(event);
}
