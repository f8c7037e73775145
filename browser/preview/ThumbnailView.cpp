/*
 * Loads one picture at a time through the loader and cross-fades to it. setPath either starts the
 * load at once or leaves it to a timer when requests come quickly; the answer arrives in
 * onImageLoaded, which swaps the pictures and starts the fade that paintEvent draws.
 * m_pendingPath, m_shownPath and m_wanted record how far the current path has come, so that stale
 * answers are dropped and a pane shown again knows whether to load.
 */
#include "browser/preview/ThumbnailView.h"

#include "image/Loader.h"
#include "browser/handler/ThumbnailHandler.h"
#include "common/widgets/CoWaitingWidget.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
// Camera raw files, videos and audio files come from the thumbnail handler.
constexpr int kHandlerOptions = 4 | 8 | 16;
} // namespace

ThumbnailView::ThumbnailView(QWidget* parent)
    : QWidget(parent)
    , m_requestTimer(new QTimer(this))
    , m_loader(new IMG::Loader(this))
    , m_handler(new ThumbnailHandler)
    , m_waitingWidget(new CoWaitingWidget(this))
    , m_animation(new QPropertyAnimation(this, "opacity", this))
{
    qRegisterMetaType<IMG::Image>("IMG::Image");
    m_requestTimer->setSingleShot(true);
    m_requestTimer->setInterval(m_requestInterval);
    m_loader->setHandler(m_handler);
    m_waitingWidget->setFocusGrab(false);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(500);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_requestTimer, &QTimer::timeout, this, &ThumbnailView::onTimeout);
    connect(m_loader, &IMG::Loader::loaded, this,
            [this](const QString& path, const IMG::Image& image, const QSize& size) { onImageLoaded(path, image, size); });
    connect(m_animation, &QPropertyAnimation::finished, this, &ThumbnailView::onAnimationFinished);
}

ThumbnailView::~ThumbnailView()
{
    // The loader thread uses the handler until it has stopped.
    delete m_loader;
    m_loader = nullptr;
    delete m_handler;
}

void ThumbnailView::setRequestInterval(int ms)
{
    m_requestInterval = ms;
    m_requestTimer->setInterval(ms);
}

// Write side of the "opacity" property: the animation calls it for each step, and the update makes
// that step visible.
void ThumbnailView::setOpacity(float opacity)
{
    m_opacity = opacity;
    update();
}

void ThumbnailView::startLoad()
{
    // Cancelling first leaves this view with one outstanding request at most, the one
    // m_pendingPath names.
    m_loader->cancelAll();
    m_loader->load(m_path, m_requestSize, 0, kHandlerOptions);
    m_pendingPath = m_path;
    m_waitingWidget->showWaitingIfInvisible(false, 500);
}

void ThumbnailView::dropPendingLoad()
{
    m_requestTimer->stop();
    if (!m_pendingPath.isEmpty()) {
        m_loader->cancelAll();
        m_pendingPath.clear();
    }
}

void ThumbnailView::setPath(const QString& path)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_path = path;
    m_wanted = true;
    // The picture decoding is not wanted any more: it stops now, not once the next one starts.
    if (!m_pendingPath.isEmpty() && m_pendingPath != path) {
        m_loader->cancelAll();
        m_pendingPath.clear();
    }
    // Asked while hidden, the picture loads (again) once the pane shows.
    if (m_hidden) {
        m_requestTimer->stop();
        // Forgetting the shown path makes showEvent load even a path whose picture is already on
        // display.
        m_shownPath.clear();
        return;
    }
    // The time is stamped on each visible request, so a quick series keeps restarting the timer.
    // With an interval of 500 and calls at 0, 200 and 400 ms, the first loads at once and the next
    // load starts at about 900 ms, for the last path. An interval of 0 turns the delay off.
    if (m_requestInterval > 0 && now - m_lastRequestTime < m_requestInterval) {
        m_requestTimer->start();
        m_waitingWidget->hideWaitingIfVisible();
    } else {
        m_requestTimer->stop();
        startLoad();
    }
    m_lastRequestTime = now;
}

void ThumbnailView::onTimeout()
{
    startLoad();
}

void ThumbnailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_hidden = false;
    // What was asked while the pane was hidden, or given up when it hid, loads now.
    if (m_wanted && !m_path.isEmpty() && m_path != m_shownPath && m_pendingPath != m_path
        && !m_requestTimer->isActive()) {
        startLoad();
        // Counts as a request, so a setPath that follows closely waits for the timer.
        m_lastRequestTime = QDateTime::currentMSecsSinceEpoch();
    }
}

void ThumbnailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nobody sees the pane (the browser was left for another page): its decode stops.
    m_hidden = true;
    dropPendingLoad();
    m_waitingWidget->hideWaitingIfVisible();
}

void ThumbnailView::startFade()
{
    // A fade cut short at opacity 0.4 hands 0.4 on as the starting strength of the outgoing
    // picture, so it does not jump to full before fading. stop() does not emit finished, so the
    // previous image set by the caller survives.
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_previousOpacity = m_opacity;
        m_animation->stop();
    } else {
        m_previousOpacity = 1.0;
    }
    m_opacity = 0.0;
    m_animation->start();
    update();
}

void ThumbnailView::onImageLoaded(QString path, IMG::Image image, QSize)
{
    // An answer can still arrive after the path changed or the pane was cleared; it must not
    // replace what is shown.
    if (path != m_path || !m_wanted)
        return;
    if (path == m_pendingPath)
        m_pendingPath.clear();
    m_shownPath = path;
    m_previousImage = m_image;
    m_image = image;
    m_imageSize = image.image().size();
    startFade();
    m_waitingWidget->hideWaitingIfVisible();
    emit loaded(path, image);
}

void ThumbnailView::clear()
{
    // The picture asked for last is not wanted any more: its decode stops.
    m_requestTimer->stop();
    m_loader->cancelAll();
    m_pendingPath.clear();
    m_shownPath.clear();
    // The path stays set, so this flag is what makes onImageLoaded refuse a late answer for it and
    // showEvent not load it again.
    m_wanted = false;
    m_previousImage = m_image;
    m_image = IMG::Image();
    startFade();
    m_waitingWidget->hideWaitingIfVisible();
}

void ThumbnailView::onAnimationFinished()
{
    // Once the fade is complete the old picture is no longer painted, so its reference is let go.
    m_previousImage = IMG::Image();
}

QRect ThumbnailView::targetRect(const QSize& imageSize) const
{
    const QRect contents = contentsRect();
    if (contents.width() < 5 || contents.height() < 5 || imageSize.isEmpty())
        return QRect();
    // Pictures are shrunk but not enlarged: in a 400x400 area, 200x100 keeps its size, while
    // 1000x500 becomes 400x200 and starts 100 pixels down.
    QSize target = imageSize;
    if (contents.width() < target.width() || contents.height() < target.height())
        target = target.scaled(contents.size(), Qt::KeepAspectRatio);
    return QRect(contents.left() + (contents.width() - target.width()) / 2,
                 contents.top() + (contents.height() - target.height()) / 2, target.width(), target.height());
}

void ThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    auto draw = [&](const IMG::Image& picture) {
        const QImage image = picture.image();
        const QRect target = targetRect(image.size());
        if (!target.isEmpty())
            painter.drawImage(target, image);
    };
    if (m_opacity < 1.0) {
        // The two strengths run against each other: at 0.25 after an undisturbed fade, the old
        // picture is drawn at 0.75 and the new one at 0.25.
        painter.setOpacity((1.0 - m_opacity) * m_previousOpacity);
        draw(m_previousImage);
        painter.setOpacity(m_opacity);
        draw(m_image);
    } else {
        draw(m_image);
    }
}

void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    // Left unaccepted, the press also reaches the parent widget.
    event->ignore();
    emit clicked();
}
