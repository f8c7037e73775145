/*
 * Lays the overlays of a loupe pane over the zoomable picture and turns clicks on them into
 * signals. Showing a file runs in two steps: showImage first clears what belonged to the previous
 * file, then onCurrentImageChanged fills the overlays from the image that arrived and keeps its
 * Exif for the map and the context menu. Resizing and pointer events pass through event, which
 * places the overlays and usually lets ImageZoomView handle the event too. Picture and navigator
 * keep each other's visible region in step through a pair of clip signals.
 */
#include "browser/loupe/LoupeZoomView.h"

#include "browser/fullscreen/FileFlagButtons.h"
#include "browser/fullscreen/FullScreenSideView.h"
#include "browser/viewer/FullScreenAnimator.h"
#include "browser/zoomview/PlayButtonState.h"
#include "browser/zoomview/ZoomOverlayButtons.h"

#include "image/ImageFormat.h"
#include "image/MediaFormat.h"
#include "image/map/MapDialog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomNavigation.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>

LoupeZoomView::LoupeZoomView(QWidget* parent)
    : ImageZoomView(parent)
{
    m_left = new FullScreenSideView(1, this);
    m_left->setProperty("_position", QStringLiteral("left"));
    m_right = new FullScreenSideView(0, this);
    m_right->setProperty("_position", QStringLiteral("right"));
    // A child widget without a cursor of its own shows its parent's, so the arrows would otherwise
    // get the pane's hand cursor. Mouse tracking is not inherited and has to be set on each child.
    for (FullScreenSideView* side : {m_left, m_right}) {
        side->setCursor(Qt::ArrowCursor);
        side->setMouseTracking(true);
    }
    // The helper returns the three overlays as a tuple, so the order here has to match the order
    // it returns them in.
    std::tie(m_gpsButton, m_playButton, m_navigator) = createZoomOverlayButtons(this);
    m_animator = new FullScreenAnimator(this);
    m_animator->addWidget(m_left, -1, 0);
    m_animator->addWidget(m_right, 1, 0);

    m_menu = new QFrame(this);
    m_menu->setObjectName(QStringLiteral("menu"));
    auto* menuLayout = new QHBoxLayout(m_menu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(4);
    m_unflagButton = new CoIconButton(QStringLiteral("viewer_flag_unflagged"), m_menu);
    m_pickButton = new CoIconButton(QStringLiteral("viewer_flag_picked"), m_menu);
    m_rejectButton = new CoIconButton(QStringLiteral("viewer_flag_rejected"), m_menu);
    for (CoIconButton* b : {m_unflagButton, m_pickButton, m_rejectButton}) {
        b->setProperty("_style", QStringLiteral("minIcon"));
        b->setCheckable(true);
        // The flag buttons start disabled, as there is no file yet to flag.
        b->setEnabled(false);
        menuLayout->addWidget(b);
    }
    m_menu->hide();

    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
    setOverScrollModes(2, 1);
    // This class does not override eventFilter, so the events of these children go to the filter
    // inherited from ImageZoomView.
    m_left->installEventFilter(this);
    m_right->installEventFilter(this);
    m_navigator->installEventFilter(this);

    connect(m_left, &FullScreenSideView::prevClicked, this, &LoupeZoomView::onPrevClicked);
    connect(m_left, &FullScreenSideView::nextClicked, this, &LoupeZoomView::onNextClicked);
    connect(m_right, &FullScreenSideView::prevClicked, this, &LoupeZoomView::onPrevClicked);
    connect(m_right, &FullScreenSideView::nextClicked, this, &LoupeZoomView::onNextClicked);
    // One slot serves all five buttons and tells them apart by sender().
    for (CoIconButton* b : {m_gpsButton, m_playButton, m_unflagButton, m_pickButton, m_rejectButton})
        connect(b, &QAbstractButton::clicked, this, &LoupeZoomView::onButtonClicked);
    connect(this, &ImageZoomView::contentChanged, this, &LoupeZoomView::onContentChanged);
    connect(this, &ImageZoomView::scaleChanged, this, &LoupeZoomView::onScaleChanged);
    connect(this, &ImageZoomView::scaleRangeChanged, this, &LoupeZoomView::onScaleRangeChanged);
    connect(this, &ImageZoomView::currentImageChanged, this, &LoupeZoomView::onCurrentImageChanged);
    // Clip changes run both ways: zooming or panning the picture moves the navigator's frame, and
    // dragging that frame moves the picture.
    connect(this, &ImageZoomView::clipChanged, m_navigator, &ZoomNavigation::setClipRect);
    connect(m_navigator, &ZoomNavigation::clipChanged, this, &ImageZoomView::setClipRect);
    // Fast mode is entered and left by the two ends of a drag, so both connections are needed or
    // the view would stay in it.
    connect(m_navigator, &ZoomNavigation::dragStarted, this, &ImageZoomView::enterFastMode);
    // A press in the navigator goes to that child and not to the pane, so the start of a drag is
    // reported as a press on the pane too.
    connect(m_navigator, &ZoomNavigation::dragStarted, this, &LoupeZoomView::pressed);
    connect(m_navigator, &ZoomNavigation::dragFinished, this, &ImageZoomView::leaveFastMode);
}

LoupeZoomView::~LoupeZoomView() = default;

void LoupeZoomView::onPrevClicked()
{
    // horizontalTurned comes from the base class; previous is 1 and next is -1.
    emit horizontalTurned(1);
}

void LoupeZoomView::onNextClicked()
{
    emit horizontalTurned(-1);
}

bool LoupeZoomView::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        // Only the cursor and the signal are added here; the break lets the base class see the
        // press as well.
        setCursor(Qt::ClosedHandCursor);
        emit pressed();
        break;
    case QEvent::MouseButtonRelease:
        setCursor(Qt::OpenHandCursor);
        break;
    case QEvent::MouseButtonDblClick:
        // Returning here keeps the double click from ImageZoomView, so the receiver of
        // doubleClicked alone decides what it does.
        e->accept();
        emit doubleClicked();
        return true;
    case QEvent::Leave:
        // (-100, -100) lies outside the pane whatever its size, so this hides the flag menu
        // without asking where the pointer is.
        updateHover(mapToGlobal(QPoint(-100, -100)));
        break;
    case QEvent::Resize: {
        // The overlays are placed by hand, without a layout: GPS at the bottom left, play in the
        // centre, flags at the bottom centre. In a pane 800 wide, a play button 100 wide lands at
        // x = 350.
        const QSize s = static_cast<QResizeEvent*>(e)->size();
        layoutSideViews(s);
        m_gpsButton->adjustSize();
        m_gpsButton->move(0, s.height() - m_gpsButton->height());
        m_playButton->adjustSize();
        m_playButton->move((s.width() - m_playButton->width()) / 2, (s.height() - m_playButton->height()) / 2);
        m_navigator->moveTo(s.width(), s.height());
        m_menu->adjustSize();
        m_menu->move((s.width() - m_menu->width()) / 2, s.height() - m_menu->height());
        break;
    }
    case QEvent::ContextMenu:
        e->accept();
        // The press that led here may have set the closed hand, and its release can go to the menu
        // instead of this widget.
        setCursor(Qt::OpenHandCursor);
        emit contextMenuRequested(static_cast<QContextMenuEvent*>(e)->globalPos(), currentPath(), m_exif);
        return true;
    default:
        break;
    }
    return ImageZoomView::event(e);
}

void LoupeZoomView::showImage(const QString& path, int direction)
{
    // The overlays are reset before the base class starts on the new file; done afterwards, this
    // could wipe what onCurrentImageChanged has already set up for it.
    m_playButton->hide();
    updateHover(QPoint(-10000, -10000));
    updateFlagButtons(QString());
    ImageZoomView::showImage(path, direction);
}

void LoupeZoomView::onCurrentImageChanged(QString path, IMG::Image image)
{
    // Stored first, since the GPS button is updated from it and later clicks and context menus
    // read it.
    m_exif = image.exif();
    updateGpsButton(m_gpsButton, m_exif, showGPS);

    setPlayButtonFor(m_playButton, path, image);
    // showImage hid the menu, and a pointer resting over the pane sends no new event, so its real
    // position is looked up.
    updateHover(QCursor::pos());
    updateFlagButtons(path);
}

void LoupeZoomView::onButtonClicked()
{
    QObject* s = sender();
    if (s == m_gpsButton) {
        const IMG::ExifGpsTag gps = m_exif.gpsTag();
        auto* dialog = new MapDialog(window());
        dialog->showLocation(gps.latitude, gps.longitude);
        // Deletion happens once control is back in the event loop, so the dialog has to finish its
        // work within showLocation.
        dialog->deleteLater();
        return;
    }
    if (s == m_playButton) {
        // Global coordinates let the receiver place something over the button without knowing this
        // pane. A 64 × 64 button at screen position (500, 300) gives QRect(500, 300, 64, 64).
        const QRect start(m_playButton->mapToGlobal(QPoint(0, 0)), m_playButton->size());
        emit playRequested(m_playButton->property("_format").toString(), m_playButton->property("_path").toString(),
            m_playButton->property("_imageSize").toSize(), start);
        return;
    }
    // The codes leave unchanged through actionRequested, so its receiver has to use the same
    // numbers.
    if (s == m_pickButton)
        emit actionRequested(50);
    else if (s == m_rejectButton)
        emit actionRequested(51);
    else if (s == m_unflagButton)
        emit actionRequested(52);
}

void LoupeZoomView::updateFlagButtons(QString path)
{
    showFileFlag(path, m_pickButton, m_rejectButton, m_unflagButton);
}

void LoupeZoomView::updateHover(const QPoint& globalPos)
{
    // The menu needs three things at once: more than one pane, a file in this one and the pointer
    // inside it. A caller hides it by passing a point far outside.
    if (multiPane && !currentPath().isEmpty() && rect().contains(mapFromGlobal(globalPos))) {
        m_menu->adjustSize();
        m_menu->move((width() - m_menu->width()) / 2, height() - m_menu->height());
        m_menu->show();
        m_menu->raise();
    } else {
        m_menu->hide();
    }
}

void LoupeZoomView::layoutSideViews(const QSize& size)
{
    QRect left(0, 0, m_left->width(), size.height());
    // An arrow that is switched off is parked 2 pixels beyond the edge. With a pane 1000 wide and
    // side views 60 wide, the left one goes from x = 0 to -62 and the right one from 940 to 1002.
    if (!leftArrow)
        left.translate(-(m_left->width() + 2), 0);
    QRect right(size.width() - m_right->width(), 0, m_right->width(), size.height());
    if (!rightArrow)
        right.translate(m_right->width() + 2, 0);
    m_animator->setTargetGeometry(m_left, left);
    m_animator->setTargetGeometry(m_right, right);
}

void LoupeZoomView::onContentChanged(int w, int h)
{
    // The thumbnail is requested in the navigator's pixel size, while the content and clip
    // rectangles stay in the picture's own coordinates.
    const QImage thumb = thumbnail(m_navigator->thumbnailPixelSize().width(), m_navigator->thumbnailPixelSize().height());
    m_navigator->setImage(QRectF(0, 0, w, h), clipRect(), thumb);
    updateNavigatorVisibility();
}

void LoupeZoomView::onScaleChanged(int)
{
    updateNavigatorVisibility();
}

void LoupeZoomView::onScaleRangeChanged(int, int, int)
{
    updateNavigatorVisibility();
}

void LoupeZoomView::updateNavigatorVisibility()
{
    // The comparison is strict: at exactly screenScale the navigator stays hidden.
    m_navigator->setVisible(screenScale() < scale());
    if (m_navigator->isVisible())
        m_navigator->raise();
}

void LoupeZoomView::onShowGPSChanged(bool show)
{
    showGPS = show;
    // The button's enabled state still counts while it is hidden, so switching the setting back on
    // does not bring up a disabled button.
    m_gpsButton->setVisible(showGPS && m_gpsButton->isEnabled());
}
