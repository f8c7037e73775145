/*
 * Shows one picture with zoom, panning and animated changes between pictures. showImage fills the
 * next of three ring pages from the loader, startTransition makes it m_incoming, and
 * onTransitionAnimationFinished turns it into m_current; a picture that arrives late goes through
 * onImageLoaded into the newest page. Scales are integers where 10000 means 100%, and a page's
 * clip is its visible part in picture pixels. Mouse, wheel, keys and pinch end in applyScale or
 * scrollView, which let the page limit the values before repainting and emitting signals.
 * m_fastMode trades smooth scaling for speed while things move.
 */
#include "browser/zoomview/ImageZoomView.h"
#include "image/Image.h"
#include "image/MediaFormat.h"
#include "image/ReaderSetup.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"

#include <QCursor>
#include <QGestureEvent>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPinchGesture>
#include <QPropertyAnimation>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QSize imageFileSize(const QString& path)
{
    const QSize size = IMG::imageSize(path);
    // An unreadable file gives 0x0 instead of QSize's invalid -1x-1, so no negative sizes reach
    // the style sheet or the arrow placement.
    return size.isValid() ? size : QSize(0, 0);
}

// A video shows a poster made to the preview budget; it stands for the video's own frame size, so
// that 100% is a frame pixel as the player draws it.
QSize posterStandsFor(const QString& path, const IMG::Image& image)
{
    return IMG::isVideoFile(path) ? image.fullSize() : QSize();
}

int sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

ImageZoomView::ImageZoomView(QWidget* parent)
    : QWidget(parent)
{
    m_spinnerMovie = ResourcePicture::movie(themeImagePath(QStringLiteral("common_progress_loading02.gif")), this);
    m_spinnerLabel = new QLabel(this);
    const QSize spinnerSize = imageFileSize(themeFilePath(QStringLiteral("common_progress_loading02.gif")));
    // The label is pinned to the size of the movie file, so resizeEvent can centre it before any
    // frame has been shown.
    m_spinnerLabel->setStyleSheet(QStringLiteral("border: none; padding: 0px; margin: 0px; background: transparent; "
                                                 "min-width: %1px; max-width: %1px; min-height: %2px; max-height: %2px;")
                                      .arg(spinnerSize.width())
                                      .arg(spinnerSize.height()));
    m_spinnerLabel->setMovie(m_spinnerMovie);
    // Presses on the spinner reach the view below, so dragging works there too.
    m_spinnerLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinnerLabel->hide();

    m_loadingTimer = new QTimer(this);
    // A picture that loads within half a second shows no spinner.
    m_loadingTimer->setInterval(500);
    m_loadingTimer->setSingleShot(true);
    connect(m_loadingTimer, &QTimer::timeout, this, &ImageZoomView::onLoadingTimerTimeout);

    m_failureIcon = new CoIconButton(QStringLiteral("common_loading_failed"), this);
    m_failureIcon->setStyleSheet(QStringLiteral("border: none; padding: none; background: transparent;"));
    m_failureIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_failureIcon->hide();
    m_failureText = new QLabel(this);
    m_failureText->setObjectName(QStringLiteral("zoomViewFailureText"));
    // The text is shown literally, even if it contains something that looks like markup.
    m_failureText->setTextFormat(Qt::PlainText);
    m_failureText->setWordWrap(true);
    m_failureText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_failureText->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_failureText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_failureText->hide();

    // The pages are allocated once, reused in turn by showImage and deleted in the destructor.
    for (auto& page : m_pages)
        page = new ImageZoomViewPage;

    m_arrowSize = imageFileSize(themeFilePath(QStringLiteral("fullscreen_prev_nor.png")));
    m_prevArrow = ResourcePicture::pixmap(themeImagePath(QStringLiteral("fullscreen_prev_nor.png")));
    m_nextArrow = ResourcePicture::pixmap(themeImagePath(QStringLiteral("fullscreen_next_nor.png")));

    // The animations find their targets by property name; a name that differs from the declared
    // property would animate nothing. This one gets its duration in startTransition, at every run.
    m_transitionAnimation = new QPropertyAnimation(this, "transition", this);
    m_transitionAnimation->setEasingCurve(QEasingCurve::OutQuad);
    m_scaleAnimation = new QPropertyAnimation(this, "animationScale", this);
    m_scaleAnimation->setDuration(300);
    m_scaleAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_overScrollAnimation = new QPropertyAnimation(this, "overScroll", this);
    m_overScrollAnimation->setDuration(300);
    m_overScrollAnimation->setEasingCurve(QEasingCurve::OutQuad);
    m_scrollAnimation = new QPropertyAnimation(this, "animationScroll", this);
    m_scrollAnimation->setDuration(300);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_transitionAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onTransitionAnimationFinished);
    connect(m_scaleAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onScaleAnimationFinished);
    connect(m_overScrollAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onOverScrollAnimationFinished);
    connect(m_scrollAnimation, &QPropertyAnimation::finished, this, &ImageZoomView::onScrollAnimationFinished);

    m_actualPixelScale = CoConfigStore::value(QStringLiteral("Common/ActualPixelScale"), false).toBool();
    // Later changes of this key arrive in configChanged; the fit limit below is read once and
    // changes through setZoomFitLimit.
    CoConfigStore::addListener(QStringLiteral("Common/ActualPixelScale"), this);
    m_zoomFitLimit = CoConfigStore::value(QStringLiteral("Viewer/ZoomFit"), false).toBool();

    grabGesture(Qt::PinchGesture);

    setLoader(new ImageZoomViewLoader(this));
}

ImageZoomView::~ImageZoomView()
{
    // Stop the animations before the pages they touch go.
    m_transitionAnimation->stop();
    m_scaleAnimation->stop();
    m_overScrollAnimation->stop();
    m_scrollAnimation->stop();
    // A loader that is still alive could otherwise call slots here after the pages they use are
    // gone.
    if (m_loader)
        disconnect(m_loader, nullptr, this, nullptr);
    // Both pointers merely refer to entries of m_pages, which owns the pages.
    m_current = m_incoming = nullptr;
    for (auto& page : m_pages) {
        delete page;
        page = nullptr;
    }
}

// --- loader -------------------------------------------------------------------------------------

void ImageZoomView::load(const QString& path)
{
    // The loader may be null, after setLoader(nullptr) or once it has been destroyed.
    if (m_loader)
        m_loader->load(path);
}

void ImageZoomView::setPreloadPaths(const QStringList& paths)
{
    if (m_loader)
        m_loader->setPaths(paths);
}

void ImageZoomView::invalidate(const QString& path)
{
    if (m_loader)
        m_loader->invalidate(path);
}

void ImageZoomView::setLoader(ImageZoomViewLoader* loader)
{
    // The previous loader is disconnected but not deleted here.
    if (m_loader)
        disconnect(m_loader, nullptr, this, nullptr);
    m_loader = loader;
    if (m_loader) {
        connect(m_loader, &ImageZoomViewLoader::loaded, this, &ImageZoomView::onImageLoaded);
        connect(m_loader, &QObject::destroyed, this, &ImageZoomView::onLoaderDestroyed);
    }
}

void ImageZoomView::onLoaderDestroyed(QObject* object)
{
    // Only the address is compared, since the object is already being destroyed; the test also
    // keeps another loader's end from clearing the present one.
    if (object == m_loader)
        m_loader = nullptr;
}

// --- reads --------------------------------------------------------------------------------------

QString ImageZoomView::currentPath() const
{
    // This is the picture asked for last, even while a transition still shows the one before. The
    // reads below use m_current and so change when the transition ends.
    return m_pages[m_ringIndex]->path;
}

int ImageZoomView::imageWidth() const
{
    return m_current ? m_current->pictureWidth : 0;
}

int ImageZoomView::imageHeight() const
{
    return m_current ? m_current->pictureHeight : 0;
}

int ImageZoomView::scale() const
{
    return m_current ? m_current->scale : 0;
}

int ImageZoomView::minScale() const
{
    return m_current ? m_current->minScale : 0;
}

int ImageZoomView::maxScale() const
{
    return m_current ? m_current->maxScale : 0;
}

int ImageZoomView::screenScale() const
{
    return m_current ? m_current->screenScale : 0;
}

QRectF ImageZoomView::clipRect() const
{
    return m_current ? m_current->clip : QRectF();
}

int ImageZoomView::currentFitMode() const
{
    if (!m_current)
        return -1;
    const int s = fitScale(m_current, m_fitMode);
    const int sc = m_current->scale;
    // The mode counts as active when the scale is at most its fit scale and less than 10% below
    // it. With a fit of 5000, 4600 still matches, while 4400 and 5001 give -1.
    return (sc <= s && s * 0.1 > s - sc) ? m_fitMode : -1;
}

QImage ImageZoomView::thumbnail(int width, int height) const
{
    if (!m_current || m_current->image.isNull())
        return QImage();
    const QImage& image = m_current->image;
    // A picture smaller than the box in both directions is returned as it is and not enlarged.
    if (image.width() < width && image.height() < height)
        return image;
    QSize size = image.size().scaled(QSize(width, height), Qt::KeepAspectRatio);
    // Very long shapes can round to nothing: 10000x10 fitted into 100x100 gives 100x0, raised here
    // to 100x1.
    size = size.expandedTo(QSize(1, 1));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool ImageZoomView::isSpinnerVisible() const
{
    return m_spinnerLabel->isVisible();
}

bool ImageZoomView::isFailureIconVisible() const
{
    return m_failureIcon->isVisible();
}

QString ImageZoomView::shownFailureText() const
{
    return m_failureText->isVisible() ? m_failureText->text() : QString();
}

void ImageZoomView::placeFailure()
{
    m_failureIcon->adjustSize();
    m_failureIcon->move((width() - m_failureIcon->width()) / 2, (height() - m_failureIcon->height()) / 2);
    // A view 400 wide gives 360 and one 1000 wide gives 480; the lower bound keeps the width
    // positive in a tiny view.
    const int textWidth = std::max(1, std::min(width() - 40, 480));
    // The width has to be fixed before adjustSize, because the wrapped height depends on it.
    m_failureText->setFixedWidth(textWidth);
    m_failureText->adjustSize();
    // The text hangs 8 pixels below the icon, so the icon must have been placed first.
    m_failureText->move((width() - textWidth) / 2, m_failureIcon->y() + m_failureIcon->height() + 8);
}

// --- settings -----------------------------------------------------------------------------------

void ImageZoomView::setOverScrollModes(int horizontal, int vertical)
{
    // Mode 0 turns the pull past an edge off for that axis, 2 lets a long pull emit a turn signal,
    // and other values stretch and spring back.
    m_hOverScrollMode = horizontal;
    m_vOverScrollMode = vertical;
}

void ImageZoomView::setMargin(int margin)
{
    // All three pages get the margin, since any of them can be the next one shown. The scales are
    // not recalculated here.
    for (auto* page : m_pages)
        page->margin = margin;
}

void ImageZoomView::setTransitionDuration(int ms)
{
    // Zero or a negative duration selects 350 ms; the value is used from the next transition on.
    m_transitionDuration = ms > 0 ? ms : 350;
}

bool ImageZoomView::setTransitionEffect(const QString& effect)
{
    // An unknown name leaves the present effect in place.
    if (!transitionEffects().contains(effect))
        return false;
    m_transitionEffect = effect;
    return true;
}

bool ImageZoomView::toggleTransitionEffect()
{
    // The effect is remembered while it is off: slide becomes none, and the next call brings slide
    // back. The result tells whether transitions are now on.
    if (m_transitionEffect != QLatin1String("none")) {
        m_savedTransitionEffect = m_transitionEffect;
        m_transitionEffect = QStringLiteral("none");
    } else {
        m_transitionEffect = m_savedTransitionEffect;
    }
    return m_transitionEffect != QLatin1String("none");
}

QStringList ImageZoomView::transitionEffects()
{
    return {QStringLiteral("none"), QStringLiteral("slide"), QStringLiteral("fade")};
}

QString ImageZoomView::normalizedTransitionEffect(const QString& effect)
{
    return transitionEffects().contains(effect) ? effect : QStringLiteral("fade");
}

void ImageZoomView::setZoomFitLimit(bool on)
{
    m_zoomFitLimit = on;
    // The mode is the same, but the scale it stands for may differ, so listeners are told. The
    // picture is then fitted again, which drops a manual zoom.
    emit fitModeChanged(m_fitMode);
    if (m_current)
        setScale(fitScale(m_current, m_fitMode));
}

void ImageZoomView::configChanged(QString key, QVariant value)
{
    // Other keys are ignored; the comparison does not depend on upper or lower case.
    if (key.compare(QLatin1String("Common/ActualPixelScale"), Qt::CaseInsensitive) != 0)
        return;
    m_actualPixelScale = value.toBool();
    emit fitModeChanged(m_fitMode);
    if (m_current)
        setScale(fitScale(m_current, m_fitMode));
}

int ImageZoomView::fitScale(ImageZoomViewPage* page, int mode) const
{
    // Both settings enter the choice of scale here: the fit limit as a flag, the actual-pixel
    // setting by passing this widget or null. The cast is needed because this method is const.
    return page->scaleForFitMode(mode, m_zoomFitLimit, m_actualPixelScale ? const_cast<ImageZoomView*>(this) : nullptr);
}

// --- scale --------------------------------------------------------------------------------------

void ImageZoomView::applyScale(int value, int ax, int ay)
{
    if (!m_current)
        return;
    // The page changes its scale and clip in place, so the old values are kept to decide which
    // signals to send.
    const int oldScale = m_current->scale;
    const QRectF oldClip = m_current->clip;
    bool scaleChangedFlag = false;
    bool clipChangedFlag = false;
    // The anchor ax, ay is a point in picture pixels; -1, -1 means that none is given.
    m_current->setScale(value, width(), height(), ax, ay, scaleChangedFlag, clipChangedFlag);
    if (!scaleChangedFlag && !clipChangedFlag)
        return;
    update();
    // Each signal is sent on a real change, so a listener that writes the same value back does not
    // start a loop.
    if (m_current->scale != oldScale)
        emit scaleChanged(m_current->scale);
    if (m_current->clip != oldClip)
        emit clipChanged(m_current->clip);
}

void ImageZoomView::setScale(int value)
{
    applyScale(value, -1, -1);
}

void ImageZoomView::setScaleToFit(int fitMode, bool animated)
{
    // The mode is stored even without a picture, and fitPage applies it to the next one.
    m_fitMode = fitMode;
    emit fitModeChanged(fitMode);
    if (!m_current)
        return;
    const int target = fitScale(m_current, fitMode);
    if (animated)
        setScaleAnimated(target);
    else
        setScale(target);
}

void ImageZoomView::setScaleAnimated(int value)
{
    if (!m_current)
        return;
    // A running zoom is completed first. stop() before the end does not emit finished(), so the
    // handler is called by hand and jumps to the old target.
    if (m_scaleAnimation->state() == QAbstractAnimation::Running) {
        m_scaleAnimation->stop();
        onScaleAnimationFinished();
    }
    // std::clamp needs its lower bound not to exceed the upper. With a minimum of 12000 and a
    // maximum of 10000, the inner min makes both 10000.
    const int target = std::clamp(value, std::min(m_current->minScale, m_current->maxScale), m_current->maxScale);
    if (target == m_current->scale)
        return;
    m_scaleAnimation->setStartValue(m_current->scale);
    m_scaleAnimation->setEndValue(target);
    m_fastMode = true;
    m_scaleAnimation->start();
}

void ImageZoomView::setAnimationScale(int value)
{
    m_animationScale = value;
    // Zero is the idle mark that onScaleAnimationFinished tests, not a scale to apply.
    if (value != 0)
        setScale(value);
}

void ImageZoomView::onScaleAnimationFinished()
{
    if (m_animationScale != 0) {
        m_animationScale = 0;
        // Setting the end value again matters when the animation was stopped half way.
        setScale(m_scaleAnimation->endValue().toInt());
    }
    m_fastMode = false;
    update();
}

void ImageZoomView::setScaleUnderMouse(int value)
{
    if (!m_current)
        return;
    const QRectF clip = m_current->clip;
    const double f = m_current->scale / 10000.0;
    // R is the picture's centred rectangle on screen. In a view 1000 wide, a clip of 600 at scale
    // 5000 is 300 wide and starts at 350.
    const QRectF R((width() - clip.width() * f) / 2, (height() - clip.height() * f) / 2, clip.width() * f, clip.height() * f);
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // A cursor outside the picture counts as lying on its nearest edge.
    const double x = std::clamp<double>(cursor.x(), R.left(), R.right());
    const double y = std::clamp<double>(cursor.y(), R.top(), R.bottom());
    int ax = -1, ay = -1;
    if (R.width() > 0 && R.height() > 0) {
        // This maps the cursor back to a picture pixel: with the numbers above and the clip at 0,
        // x = 500 gives 600 * 150 / 300 = 300.
        ax = int(clip.left() + clip.width() * (x - R.left()) / R.width());
        ay = int(clip.top() + clip.height() * (y - R.top()) / R.height());
    }
    applyScale(value, ax, ay);
    // This carries the requested value; the scale really reached, after the page's limits, comes
    // with scaleChanged.
    emit scaleUnderMouseChanged(value);
}

// --- scrolling ----------------------------------------------------------------------------------

void ImageZoomView::scrollView(double dx, double dy)
{
    // A scale of zero would make the divisions below fail.
    if (!m_current || m_current->scale <= 0)
        return;
    // Screen pixels become picture pixels: 30 at scale 5000 are 60.
    dx = dx * 10000.0 / m_current->scale;
    dy = dy * 10000.0 / m_current->scale;
    // This takes the part pulled past an edge out of dx and dy, so it has to run before the clip
    // is moved by the rest.
    stepOverScroll(dx, dy);
    const QRectF moved = m_current->clampClip(m_current->clip.translated(dx, dy));
    if (moved != m_current->clip) {
        m_current->clip = moved;
        update();
        emit clipChanged(moved);
    }
}

void ImageZoomView::setClipRect(QRectF rect)
{
    if (!m_current)
        return;
    const QRectF clamped = m_current->clampClip(rect);
    if (clamped != m_current->clip) {
        m_current->clip = clamped;
        update();
        emit clipChanged(clamped);
    }
}

void ImageZoomView::setScrollAnimated(double dx, double dy)
{
    if (!m_current)
        return;
    const QPointF start = m_current->clip.topLeft();
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(start);
    // The end may lie outside the picture; setAnimationScroll clamps every step.
    m_scrollAnimation->setEndValue(start + QPointF(dx, dy));
    m_fastMode = true;
    m_scrollAnimation->start();
}

void ImageZoomView::setAnimationScroll(const QPointF& value)
{
    m_animationScroll = value;
    if (!m_current)
        return;
    QRectF moved = m_current->clip;
    moved.moveTopLeft(value);
    moved = m_current->clampClip(moved);
    if (moved != m_current->clip) {
        m_current->clip = moved;
        update();
        emit clipChanged(moved);
    }
}

void ImageZoomView::onScrollAnimationFinished()
{
    m_fastMode = false;
    update();
}

// --- over-scroll --------------------------------------------------------------------------------

void ImageZoomView::setOverScroll(const QPointF& value)
{
    m_overScroll = value;
    update();
}

void ImageZoomView::startOverScroll()
{
    if (!m_current)
        return;
    // A new press catches a stretch that is still springing back.
    m_overScrollAnimation->stop();
    m_overScrollDrag = true;
    m_overScroll = QPointF(0, 0);
    const QRectF c = m_current->clip;
    // The edges touched at the press are recorded as bits: 1 left, 2 right, 0x20 top, 0x40 bottom.
    // A turn direction needs its bit, so a drag that reaches the edge on its way cannot turn.
    m_edgeFlags = 0;
    if (c.left() <= 0)
        m_edgeFlags |= 1;
    if (c.right() >= m_current->pictureWidth)
        m_edgeFlags |= 2;
    if (c.top() <= 0)
        m_edgeFlags |= 0x20;
    if (c.bottom() >= m_current->pictureHeight)
        m_edgeFlags |= 0x40;
    m_overScrollDirectionFixed = false;
    m_hOverScrollDirection = 0;
    m_vOverScrollDirection = 0;
}

void ImageZoomView::stepOverScroll(double& dx, double& dy)
{
    // Outside a drag nothing stretches, so arrow keys and wheel just stop at the edge.
    if (!m_overScrollDrag || (m_hOverScrollMode == 0 && m_vOverScrollMode == 0) || (dx == 0 && dy == 0))
        return;
    const int s = m_current->scale;
    // The stretch limit is 64 screen pixels, expressed in picture pixels: 128 at scale 5000.
    const double l = 640000.0 / s;
    // The direction is decided once per drag, by the larger axis of its first movement, so later
    // wobbling does not change it.
    if (!m_overScrollDirectionFixed) {
        m_overScrollDirectionFixed = true;
        if (std::abs(dx) > std::abs(dy)) {
            if (m_hOverScrollMode == 2) {
                if (dx < 0 && (m_edgeFlags & 1))
                    m_hOverScrollDirection = 1;
                else if (dx >= 0 && (m_edgeFlags & 2))
                    m_hOverScrollDirection = -1;
            }
        } else if (m_vOverScrollMode == 2) {
            if (dy < 0 && (m_edgeFlags & 0x20))
                m_vOverScrollDirection = 1;
            else if (dy >= 0 && (m_edgeFlags & 0x40))
                m_vOverScrollDirection = -1;
        }
    }
    const QRectF clip = m_current->clip;
    bool changed = false;
    auto axis = [&](double& d, double over, double lowEdge, double highEdge, double size, int mode, int direction,
                    double& newOver) {
        // The stretch is stored in screen pixels, while d is in picture pixels.
        const double c = over * 10000.0 / s;
        double excess = 0;
        // At the low edge a move outward is all excess, and a move inward first takes back the
        // existing stretch. At scale 10000 with no direction set, d = -20 stretches by 20; then d
        // = 50 uses 20 to undo it and leaves 30 for the clip. The high edge mirrors this.
        if (lowEdge <= 0)
            excess = d < 0 ? d : std::max(0.0, std::min(d, c));
        if (excess == 0 && highEdge >= size)
            excess = d > 0 ? d : std::min(0.0, std::max(d, c));
        newOver = over;
        if (mode == 0 || excess == 0)
            return;
        const double u = std::clamp(c - excess, -l, l);
        // With a direction set, a result that is not on its side is refused: d becomes 0 and the
        // stretch keeps its value.
        if (direction == 0 || direction * u > 0) {
            d -= excess;
            newOver = u * s / 10000.0;
        } else {
            d = 0;
        }
    };
    double ox = m_overScroll.x(), oy = m_overScroll.y();
    axis(dx, m_overScroll.x(), clip.left(), clip.right(), m_current->pictureWidth, m_hOverScrollMode,
        m_hOverScrollDirection, ox);
    axis(dy, m_overScroll.y(), clip.top(), clip.bottom(), m_current->pictureHeight, m_vOverScrollMode,
        m_vOverScrollDirection, oy);
    changed = ox != m_overScroll.x() || oy != m_overScroll.y();
    m_overScroll = QPointF(ox, oy);
    if (changed)
        update();
}

void ImageZoomView::endOverScroll()
{
    if (!m_current)
        return;
    m_overScrollDrag = false;
    bool turned = false;
    // A turn needs mode 2, a direction fixed during this drag and a pull of at least the
    // threshold. The signal carries the signed pull in screen pixels.
    if (m_hOverScrollMode == 2 && m_hOverScrollDirection != 0 && std::abs(m_overScroll.x()) >= TurnThreshold) {
        turned = true;
        emit horizontalTurned(int(m_overScroll.x()));
    }
    if (m_vOverScrollMode == 2 && m_vOverScrollDirection != 0 && std::abs(m_overScroll.y()) >= TurnThreshold) {
        turned = true;
        emit verticalTurned(int(m_overScroll.y()));
    }
    if (turned) {
        m_overScrollDirectionFixed = false;
        m_hOverScrollDirection = m_vOverScrollDirection = 0;
        // After a turn the stretch goes at once, without the spring back.
        m_overScroll = QPointF(0, 0);
        m_fastMode = false;
        update();
        return;
    }
    if (m_overScroll.isNull()) {
        m_fastMode = false;
        update();
        return;
    }
    // A pull too short to turn runs back to zero through setOverScroll.
    m_overScrollAnimation->setStartValue(m_overScroll);
    m_overScrollAnimation->setEndValue(QPointF(0, 0));
    m_overScrollAnimation->start();
}

void ImageZoomView::onOverScrollAnimationFinished()
{
    m_fastMode = false;
    update();
}

// --- fast mode, selection -----------------------------------------------------------------------

void ImageZoomView::enterFastMode()
{
    m_fastMode = true;
}

void ImageZoomView::leaveFastMode()
{
    m_fastMode = false;
    // The repaint replaces the roughly scaled picture with a smooth one.
    update();
}

void ImageZoomView::setFastMode(bool isFastMode)
{
    m_fastMode = isFastMode;
    if (!isFastMode)
        update();
}

void ImageZoomView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// --- events -------------------------------------------------------------------------------------

bool ImageZoomView::event(QEvent* e)
{
    if (e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted) {
                m_pinching = true;
                // totalScaleFactor counts from the start of the gesture, so it is applied to the
                // scale held then: 5000 with a factor of 1.5 gives 7500.
                m_pinchStartScale = m_current ? m_current->scale : 0;
            } else if (pinch->state() == Qt::GestureUpdated) {
                if (m_pinching)
                    setScaleUnderMouse(int(pinch->totalScaleFactor() * m_pinchStartScale));
            } else {
                m_pinching = false;
            }
        }
        ge->accept();
        return true;
    }
    return QWidget::event(e);
}

void ImageZoomView::mousePressEvent(QMouseEvent* e)
{
    // During a pinch the mouse handlers do nothing, so mouse events arriving then cannot pan the
    // picture as well.
    if (m_pinching) {
        e->ignore();
        return;
    }
    if (e->button() == Qt::BackButton && m_hOverScrollMode == 2)
        emit horizontalTurned(-64);
    else if (e->button() == Qt::ForwardButton && m_hOverScrollMode == 2)
        emit horizontalTurned(64);
    if (e->button() == Qt::LeftButton) {
        m_leftButtonDown = true;
        m_lastMousePos = m_pressPos = e->pos();
        // The press may still become a tap, until the pointer has moved more than 2 pixels.
        m_tapPending = true;
        startOverScroll();
    }
    QWidget::mousePressEvent(e);
}

void ImageZoomView::mouseMoveEvent(QMouseEvent* e)
{
    if (m_pinching) {
        e->ignore();
        return;
    }
    if (m_leftButtonDown) {
        // Last minus present position makes the picture follow the pointer: dragging right gives a
        // negative dx and moves the clip left.
        scrollView(m_lastMousePos.x() - e->pos().x(), m_lastMousePos.y() - e->pos().y());
        m_lastMousePos = e->pos();
        // The distance is taken from the press position, so a slow drag in tiny steps still ends
        // the tap.
        if (std::abs(e->pos().x() - m_pressPos.x()) > 2 || std::abs(e->pos().y() - m_pressPos.y()) > 2)
            m_tapPending = false;
    }
    QWidget::mouseMoveEvent(e);
}

void ImageZoomView::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_pinching) {
        e->ignore();
        return;
    }
    if (m_leftButtonDown)
        endOverScroll();
    m_leftButtonDown = false;
    if (m_tapPending)
        emit tap(e->button());
    m_tapPending = false;
    QWidget::mouseReleaseEvent(e);
}

void ImageZoomView::wheelEvent(QWheelEvent* e)
{
    // The event is left unaccepted, so a parent widget can see it as well.
    e->ignore();
    if (!m_current)
        return;
    const QPoint angle = e->angleDelta();
    const QPoint pixel = e->pixelDelta();
    const bool modifier = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int y = angle.y();
    // Vertical multiples of 120 are treated as notches of a wheel; other values go on to the finer
    // handling below.
    if (angle.x() == 0 && y != 0 && y % 120 == 0) {
        if (modifier) {
            // At least three notches count, so a single one with a modifier key changes the scale
            // by 30%, and an angle of 480 by 40%.
            const int notches = std::max(3, int(std::ceil(std::abs(y) / 120.0)));
            setScale(int((1 + sign(y) * notches * 0.1) * m_current->scale));
        } else {
            emit horizontalTurned(y);
        }
        return;
    }
    if (modifier) {
        // Finer devices send many small events, so each changes the scale by 10%.
        if (y != 0)
            setScale(int((1 + (y > 0 ? 0.1 : -0.1)) * m_current->scale));
        return;
    }
    if (!pixel.isNull()) {
        scrollView(-pixel.x(), -pixel.y());
        return;
    }
    // A full 120 of angle scrolls 30 pixels, and fractions are saved up: an angle of 10 is worth
    // 2.5 pixels, of which 2 move now and about half a pixel waits for the next event.
    auto step = [](int a, float& remainder) {
        const float move = -a / 120.0f * 30.0f;
        // On a change of direction the saved fraction is dropped, so it cannot hold back the new
        // movement.
        if ((move > 0 && remainder < 0) || (move < 0 && remainder > 0))
            remainder = 0;
        const float total = move + remainder;
        const float whole = std::trunc(total);
        remainder = total - whole;
        return whole;
    };
    const float sx = step(angle.x(), m_wheelRemainderX);
    const float sy = step(angle.y(), m_wheelRemainderY);
    if (sx != 0 || sy != 0)
        scrollView(sx, sy);
}

bool ImageZoomView::processKey(int key)
{
    // False tells the caller that the key was not used; Left and Right also end that way, in the
    // default case.
    if (!m_current)
        return false;
    const QRectF clip = m_current->clip;
    const int W = m_current->pictureWidth, H = m_current->pictureHeight;
    switch (key) {
    case Qt::Key_QuoteDbl:
    case Qt::Key_Apostrophe:
        // The distance from the clip's right edge to the picture's; the next three cases do the
        // same for the left, top and bottom edges.
        setScrollAnimated(W - clip.right(), 0);
        return true;
    case Qt::Key_Colon:
    case Qt::Key_Semicolon:
        setScrollAnimated(-clip.left(), 0);
        return true;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        setScrollAnimated(0, -clip.top());
        return true;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        setScrollAnimated(0, H - clip.bottom());
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setScaleAnimated(int(m_current->scale * 1.1));
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        setScaleAnimated(int(m_current->scale * 0.9));
        return true;
    case Qt::Key_Slash:
    case Qt::Key_0: {
        const int smart = fitScale(m_current, ImageZoomViewPage::FitSmart);
        // The key toggles: near the smart fit it goes to original size, otherwise to the smart
        // fit. With a smart scale of 4000, 4200 leads to original and 6000 to smart.
        setFitModeAnimated(std::abs(m_current->scale - smart) < smart * 0.1 ? ImageZoomViewPage::FitOriginal
                                                                             : ImageZoomViewPage::FitSmart,
            false);
        return true;
    }
    case Qt::Key_1:
        setFitModeAnimated(ImageZoomViewPage::FitOriginal, true);
        return true;
    case Qt::Key_2:
        setFitModeAnimated(ImageZoomViewPage::FitSmart, false);
        return true;
    case Qt::Key_3:
        setFitModeAnimated(ImageZoomViewPage::FitScreen, false);
        return true;
    case Qt::Key_4:
        setFitModeAnimated(ImageZoomViewPage::FitScreenFull, true);
        return true;
    case Qt::Key_H:
        setFitModeAnimated(ImageZoomViewPage::FitHeight, false);
        return true;
    case Qt::Key_W:
        setFitModeAnimated(ImageZoomViewPage::FitWidth, false);
        return true;
    case Qt::Key_Up:
        scrollView(0, -16);
        return true;
    case Qt::Key_Down:
        scrollView(0, 16);
        return true;
    default:
        return false;
    }
}

void ImageZoomView::setFitModeAnimated(int mode, bool panorama)
{
    m_fitMode = mode;
    emit fitModeChanged(mode);
    // m_current must not be null here; processKey has checked it. A picture still smaller than its
    // screen scale and more than three times as long as wide, or the reverse, also scrolls to its
    // beginning: 9000x2000 has an aspect of 4.5 and goes to its left end.
    if (panorama && m_current->scale < m_current->screenScale && m_current->pictureHeight > 0) {
        const double aspect = double(m_current->pictureWidth) / m_current->pictureHeight;
        if (aspect > 3)
            setScrollAnimated(-m_current->clip.left(), 0);
        else if (aspect < 0.3333333333333333)
            setScrollAnimated(0, -m_current->clip.top());
    }
    setScaleAnimated(fitScale(m_current, mode));
}

// --- showing pictures ---------------------------------------------------------------------------

void ImageZoomView::showImage(const QString& path, int direction)
{
    if (!m_loader)
        return;
    const ImageZoomViewImageData data = m_loader->imageData(path);
    // While a transition runs, two pages are in use, so the third can be refilled without
    // disturbing what is on screen.
    m_ringIndex = (m_ringIndex + 1) % 3;
    ImageZoomViewPage* page = m_pages[m_ringIndex];
    page->clear();
    page->setImage(path, data.image.image(), data.loading, data.failed, posterStandsFor(path, data.image));
    page->failureText = data.failed ? data.image.refusalText() : QString();
    // Showing the same path again replaces the picture without an animation.
    const int effective = (m_current && m_current->path == path) ? 0 : direction;
    startTransition(page, effective);
    // For a picture still loading, onImageLoaded sends this signal later.
    if (!data.loading)
        emit currentImageChanged(path, data.image);
}

void ImageZoomView::fitPage(ImageZoomViewPage* page)
{
    // A view without a size yet counts as 1x1, so the page does not compute scales from zero.
    page->setViewSize(std::max(1, width()), std::max(1, height()));
    // The page starts from its whole picture, so no zoom or position of earlier contents carries
    // over.
    page->scale = page->smartScale;
    page->clip = QRectF(0, 0, page->pictureWidth, page->pictureHeight);
    bool sc = false, cc = false;
    // The two flags are ignored and no signals are sent here; the callers announce the result once
    // the page is the current one.
    page->setScale(fitScale(page, m_fitMode), std::max(1, width()), std::max(1, height()), -1, -1, sc, cc);
}

void ImageZoomView::renderSnapshot(QImage& target, ImageZoomViewPage* page, bool styleBackground)
{
    const QSize size = this->size().expandedTo(QSize(1, 1));
    // The buffer is reused while the view keeps its size, which is why it must be cleared below.
    if (target.size() != size || target.format() != QImage::Format_ARGB32_Premultiplied)
        target = QImage(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The fade needs the background in the incoming image, so that it covers the old picture as
    // its opacity grows.
    if (styleBackground) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    }
    paintPage(&p, page, false);
}

void ImageZoomView::startTransition(ImageZoomViewPage* page, int direction)
{
    if (m_scaleAnimation->state() == QAbstractAnimation::Running) {
        m_scaleAnimation->stop();
        onScaleAnimationFinished();
    }
    m_overScrollAnimation->stop();
    m_scrollAnimation->stop();
    m_overScroll = QPointF(0, 0);
    m_animationScroll = QPointF(0, 0);

    double start = 0;
    if (m_direction != 0) {
        // Paging on in the same direction continues from the progress reached, say 0.4, so quick
        // paging does not restart each time; a reversal begins at 0.
        if (direction * m_direction > 0)
            start = m_transition;
        m_transitionAnimation->stop();
        // This promotes the earlier incoming page to current, and must happen before m_incoming is
        // overwritten.
        onTransitionAnimationFinished();
    }
    m_incoming = page;
    fitPage(page);
    // Set after the call above, which resets it to 0; a nonzero direction marks a running
    // transition.
    m_direction = direction;

    if (m_current && m_current != page && m_transitionEffect != QLatin1String("none") && direction != 0) {
        // A picture that fills the view in one direction is drawn once into an image instead of
        // being scaled for every frame. The half pixel allows for rounding.
        const bool currentLarge = m_current->clip.width() * m_current->scale / 10000.0 >= width() - 0.5
            || m_current->clip.height() * m_current->scale / 10000.0 >= height() - 0.5;
        m_currentSnapshotValid = currentLarge;
        if (currentLarge)
            renderSnapshot(m_currentSnapshot, m_current, false);
        const bool incomingLarge = page->clip.width() * page->scale / 10000.0 >= width() - 0.5
            || page->clip.height() * page->scale / 10000.0 >= height() - 0.5;
        if (m_transitionEffect == QLatin1String("fade")) {
            m_incomingSnapshotValid = true;
            renderSnapshot(m_incomingSnapshot, page, true);
        } else {
            m_incomingSnapshotValid = incomingLarge;
            if (incomingLarge)
                renderSnapshot(m_incomingSnapshot, page, false);
        }
        m_transition = start;
        m_transitionAnimation->setDuration(m_transitionDuration);
        m_transitionAnimation->setStartValue(start);
        m_transitionAnimation->setEndValue(1.0);
        m_transitionAnimation->start();
        return;
    }
    m_currentSnapshotValid = false;
    m_incomingSnapshotValid = false;
    // Without an animation the page becomes current at once.
    onTransitionAnimationFinished();
}

void ImageZoomView::followPage(ImageZoomViewPage* page)
{
    if (page->loading) {
        // The spinner appears when this timer runs out, not immediately.
        m_loadingTimer->start();
    } else {
        m_loadingTimer->stop();
        m_spinnerMovie->stop();
        m_spinnerLabel->hide();
    }
    m_failureIcon->setVisible(page->failed);
    m_failureText->setText(page->failureText);
    m_failureText->setVisible(page->failed && !page->failureText.isEmpty());
    // Placed last, because the height of the label depends on the text just set.
    placeFailure();
}

void ImageZoomView::onTransitionAnimationFinished()
{
    // The method is called both by the animation and directly; without an incoming page there is
    // nothing to promote.
    if (!m_incoming)
        return;
    if (m_current && m_current != m_incoming)
        m_current->clear();
    m_current = m_incoming;
    m_incoming = nullptr;
    m_direction = 0;
    // Lets paintEvent show the finished snapshot once more before it draws the page itself.
    m_snapshotOnce = true;
    followPage(m_current);
    update();
    // The signals come last, when the new page is fully in place for slots that read from this
    // view.
    emit scaleRangeChanged(m_current->minScale, m_current->maxScale, m_current->scale);
    emit contentChanged(m_current->pictureWidth, m_current->pictureHeight);
}

void ImageZoomView::setTransition(double value)
{
    m_transition = value;
    update();
}

void ImageZoomView::onImageLoaded(ImageZoomViewImageData data)
{
    ImageZoomViewPage* page = m_pages[m_ringIndex];
    // Results for pictures that have been passed by in the meantime are dropped.
    if (data.path != page->path)
        return;
    page->setImage(data.path, data.image.image(), false, data.failed, posterStandsFor(data.path, data.image));
    page->failureText = data.failed ? data.image.refusalText() : QString();
    // During a transition fitting is enough, as its end updates the spinner and sends the signals.
    // Otherwise the current page is fitted anew and both are done here.
    if (m_incoming) {
        fitPage(m_incoming);
    } else if (m_current) {
        fitPage(m_current);
        followPage(m_current);
        update();
        emit scaleRangeChanged(m_current->minScale, m_current->maxScale, m_current->scale);
        emit contentChanged(m_current->pictureWidth, m_current->pictureHeight);
    }
    emit currentImageChanged(data.path, data.image);
}

void ImageZoomView::onLoadingTimerTimeout()
{
    m_spinnerLabel->show();
    m_spinnerMovie->start();
}

// --- geometry and painting ----------------------------------------------------------------------

void ImageZoomView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_spinnerLabel->adjustSize();
    m_spinnerLabel->move((width() - m_spinnerLabel->width()) / 2, (height() - m_spinnerLabel->height()) / 2);
    placeFailure();
    if (!m_current)
        return;
    // A scale exactly equal to one of the fits stays fitted after the resize. This must be found
    // out before setViewSize gets the new size.
    int keep = -1;
    if (m_current->pictureWidth > 0 && m_current->pictureHeight > 0) {
        if (m_current->scale == m_current->widthScale)
            keep = ImageZoomViewPage::FitWidth;
        else if (m_current->scale == m_current->heightScale)
            keep = ImageZoomViewPage::FitHeight;
        else if (m_current->scale == m_current->smartScale)
            keep = ImageZoomViewPage::FitSmart;
    }
    if (m_current->setViewSize(std::max(1, width()), std::max(1, height())))
        emit scaleRangeChanged(m_current->minScale, m_current->maxScale, m_current->scale);
    // A free zoom keeps its scale, and the call brings the clip in line with the new view size.
    setScale(keep >= 0 ? fitScale(m_current, keep) : m_current->scale);
}

void ImageZoomView::paintPage(QPainter* painter, ImageZoomViewPage* page, bool withOverScroll)
{
    if (!page || page->scale <= 0)
        return;
    const double f = page->scale / 10000.0;
    const QRectF clip = page->clip;
    // Half of the free space around the clip, in picture pixels: a view of 1000 at f = 0.5 with a
    // clip of 600 gives 700, which is 350 on screen.
    double ex = (width() / f - clip.width()) * 0.5;
    double ey = (height() / f - clip.height()) * 0.5;
    if (withOverScroll) {
        ex += m_overScroll.x() / f;
        ey += m_overScroll.y() / f;
    }
    // Partly visible pixels at the edges are included: a width of 100.2 becomes 101.
    const QRect S(int(clip.x()), int(clip.y()), qRound(clip.width() + 0.5), qRound(clip.height() + 0.5));
    const QRect T(int(S.left() * f), int(S.top() * f), int(S.width() * f), int(S.height() * f));
    painter->save();
    // T begins at S scaled by f, so the offset of S is subtracted to put the visible part in the
    // middle.
    painter->translate(int((ex - S.x()) * f), int((ey - S.y()) * f));
    page->draw(painter, f, ::devicePixelRatio(this), S, T);
    painter->restore();

    if (!withOverScroll || m_overScroll.isNull())
        return;
    const int w = width(), h = height();
    painter->save();
    painter->setPen(QColor(128, 128, 128, 255));
    auto brushFor = [this](double over, int direction) {
        // The circle turns darker once the pull is long enough for a release to turn.
        return QBrush(std::abs(over) >= TurnThreshold && direction != 0 ? QColor(0, 0, 0, 192) : QColor(0, 0, 0, 128));
    };
    const double ox = m_overScroll.x(), oy = m_overScroll.y();
    if (m_hOverScrollDirection > 0) {
        painter->setBrush(brushFor(ox, m_hOverScrollDirection));
        // Without a pull the circle, with a radius of 62, lies 65 pixels outside the edge and is
        // hidden; a pull of 64 brings about half of it into view.
        painter->drawEllipse(QPointF(ox - 65, h / 2.0), 62, 62);
        painter->drawPixmap(QRect(int(ox - 65), h / 2 - m_arrowSize.height() / 2, m_arrowSize.width(), m_arrowSize.height()),
            m_prevArrow);
    } else if (m_hOverScrollDirection < 0) {
        painter->setBrush(brushFor(ox, m_hOverScrollDirection));
        painter->drawEllipse(QPointF(w + 65 + ox, h / 2.0), 62, 62);
        painter->drawPixmap(QRect(int(w + 65 + ox - m_arrowSize.width()), h / 2 - m_arrowSize.height() / 2,
                                m_arrowSize.width(), m_arrowSize.height()),
            m_nextArrow);
    }
    if (m_vOverScrollDirection > 0) {
        painter->setBrush(brushFor(oy, m_vOverScrollDirection));
        painter->drawEllipse(QPointF(w / 2.0, oy - 65), 62, 62);
    } else if (m_vOverScrollDirection < 0) {
        painter->setBrush(brushFor(oy, m_vOverScrollDirection));
        painter->drawEllipse(QPointF(w / 2.0, h + 65 + oy), 62, 62);
    }
    painter->restore();
}

void ImageZoomView::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !m_fastMode);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    if (m_direction != 0 && m_incoming) {
        const double p = std::clamp(m_transition, -1.0, 1.0);
        const bool slide = m_transitionEffect == QLatin1String("slide");
        painter.save();
        // At p = 0.25 and width 1000, direction -1 puts the old picture at -250 and the new one at
        // 750; a positive direction mirrors this.
        if (slide)
            painter.translate(int(width() * (m_direction < 0 ? -p : p)), 0);
        if (m_currentSnapshotValid) {
            // The snapshot has the size of the view, so it needs no smoothing.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(0, 0, m_currentSnapshot);
        } else {
            paintPage(&painter, m_current, false);
        }
        painter.restore();
        painter.save();
        if (slide)
            painter.translate(int(width() * (m_direction < 0 ? 1 - p : p - 1)), 0);
        else
            painter.setOpacity(p);
        if (m_incomingSnapshotValid)
            painter.drawImage(0, 0, m_incomingSnapshot);
        else
            paintPage(&painter, m_incoming, false);
        painter.restore();
    } else if (m_incomingSnapshotValid && m_snapshotOnce) {
        painter.drawImage(0, 0, m_incomingSnapshot);
        m_snapshotOnce = false;
        // Asks for a second paint, which takes the branch below and draws the live page.
        update();
    } else {
        paintPage(&painter, m_current, true);
    }

    // Drawn last, so the two lines lie over the picture; the inset of 5 keeps the 4 pixel pen
    // inside the widget.
    if (m_selected) {
        const QRect r = rect();
        painter.setPen(QPen(QColor(66, 162, 227, 255), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(r.left() + 5, r.top() + 5, r.right() - 5, r.top() + 5);
        painter.drawLine(r.left() + 5, r.bottom() - 5, r.right() - 5, r.bottom() - 5);
    }
}
