/*
 * Shows a GIF zooming from a start rectangle into the view, then steps through its frames.
 * startPlay opens the decoder and animates the factor from 0 to 1; when that ends,
 * onAnimationFinished sets m_playing, which lets runFrames start the single-shot timer. Each
 * timeout takes one decoded frame and arms the timer again with that frame's delay. stopPlay, also
 * reached through Escape, a click or lost focus, drops the frames and runs the factor back to 0,
 * after which the widget hides.
 */
#include "browser/player/GifPlayerWidget.h"

#include "browser/player/GifFrameDecoder.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

#include <cmath>

GifPlayerWidget::GifPlayerWidget(QWidget* parent)
    : QWidget(parent)
{
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, &GifPlayerWidget::showNextFrame);
    m_decoder = new GifFrameDecoder(this);
    connect(m_decoder, &GifFrameDecoder::frameReady, this, &GifPlayerWidget::onFrameReady);
    m_zoom = new QPropertyAnimation(this, "factor", this);
    m_zoom->setDuration(300);
    connect(m_zoom, &QPropertyAnimation::finished, this, &GifPlayerWidget::onAnimationFinished);
    m_factor = 0.0;

    QPixmap cursor = ResourcePicture::pixmap(themeImagePath(QStringLiteral("cursor_x.png")));
    if (!cursor.isNull()) {
        if (cursor.width() > 20 || cursor.height() > 20)
            cursor = cursor.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        setCursor(QCursor(cursor, cursor.width() / 2, cursor.height() / 2));
    }
}

GifPlayerWidget::~GifPlayerWidget() = default;

int GifPlayerWidget::frameCount() const
{
    return m_decoder->frameCount();
}

bool GifPlayerWidget::isRunning() const
{
    return m_playing && frameCount() > 1;
}

void GifPlayerWidget::closeFrames()
{
    m_frameTimer->stop();
    m_decoder->close();
    m_frame = QImage();
    m_frameIndex = -1;
    m_frameDelay = 0;
    m_playing = false;
    m_waitingForFrame = false;
}

// GIFs of no delay are shown at a tenth of a second a frame, as browsers do.
void GifPlayerWidget::runFrames()
{
    // m_playing keeps the timer off during the zoom, though the first frame may already be shown.
    // A delay of 40 waits 40 ms; one of 10 or less waits 100.
    if (m_playing && !m_frame.isNull() && frameCount() > 1)
        m_frameTimer->start(m_frameDelay > 10 ? m_frameDelay : 100);
}

void GifPlayerWidget::showNextFrame()
{
    GifFrameDecoder::Frame next = m_decoder->take();
    if (next.image.isNull()) {
        // Still decoding: it is shown when it arrives.
        m_waitingForFrame = true;
        return;
    }
    m_waitingForFrame = false;
    m_frame = next.image;
    m_frameIndex = next.index;
    m_frameDelay = next.delay;
    update();
    runFrames();
}

void GifPlayerWidget::onFrameReady()
{
    // A frame is taken here only when none is shown or the timer has already run out; otherwise it
    // stays queued for its turn. hasFrame filters the signal sent for a file without frames.
    if ((m_frame.isNull() || m_waitingForFrame) && m_decoder->hasFrame())
        showNextFrame();
}

bool GifPlayerWidget::isZooming() const
{
    return m_zoom->state() == QAbstractAnimation::Running;
}

QRect GifPlayerWidget::fitRect(const QRect& view, const QSize& imageSize)
{
    const float f = 0.9f;
    const QSize maximum(int(std::lround(view.width() * double(f))), int(std::lround(view.height() * double(f))));
    QSize size = imageSize;
    // A view of 1000x800 allows 900x720, so an image of 1800x900 becomes 900x450 at offset 50,
    // 175. A smaller image keeps its size.
    if (size.width() > maximum.width() || size.height() > maximum.height())
        size.scale(maximum, Qt::KeepAspectRatio);
    return QRect(view.left() + (view.width() - size.width()) / 2, view.top() + (view.height() - size.height()) / 2,
                 size.width(), size.height());
}

void GifPlayerWidget::setViewRect(const QRect& rect)
{
    m_viewRect = rect;
    m_endRect = fitRect(m_viewRect, m_imageSize);
    // In mid-zoom the rectangle is left alone, as the next setFactor computes it from the new
    // m_endRect.
    if (m_factor == 0.0 || m_factor == 1.0)
        m_currentRect = m_endRect;
    update();
}

void GifPlayerWidget::setFactor(double f)
{
    m_factor = f;
    const QPointF ec = QRectF(m_endRect).center();
    const QPointF sc = QRectF(m_startRect).center();
    // Centre and size are blended separately: at 0.25 a quarter comes from the end rectangle and
    // three quarters from the start.
    const QPoint centre(int(std::lround(ec.x() * f)) + int(std::lround(sc.x() * (1 - f))),
                        int(std::lround(ec.y() * f)) + int(std::lround(sc.y() * (1 - f))));
    const QSize size(int(std::lround(m_endRect.width() * f)) + int(std::lround(m_startRect.width() * (1 - f))),
                     int(std::lround(m_endRect.height() * f)) + int(std::lround(m_startRect.height() * (1 - f))));
    m_currentRect = QRect(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    update();
}

void GifPlayerWidget::startPlay(QString path, QSize imageSize, QRect startRect)
{
    // An animation stopped before its end does not emit finished, so the handler is called by hand
    // to close the old run.
    if (isZooming()) {
        m_zoom->stop();
        onAnimationFinished();
    }
    m_imageSize = imageSize;
    m_startRect = startRect;
    m_endRect = fitRect(m_viewRect, m_imageSize);
    closeFrames();
    m_decoder->open(path);
    m_zoom->setEasingCurve(QEasingCurve::OutQuad);
    m_zoom->setStartValue(0.0);
    m_zoom->setEndValue(1.0);
    m_zoom->start();
    // Remembered before setFocus below moves the focus here; stopPlay gives it back.
    m_previousFocus = window() ? window()->focusWidget() : nullptr;
    show();
    setFocus(Qt::OtherFocusReason);
}

void GifPlayerWidget::stopPlay()
{
    if (isZooming()) {
        m_zoom->stop();
        onAnimationFinished();
    }
    // Must follow the handler above, which sets m_playing and may start the timer when an opening
    // zoom is cut short.
    closeFrames();
    m_zoom->setEasingCurve(QEasingCurve::InQuad);
    m_zoom->setStartValue(1.0);
    m_zoom->setEndValue(0.0);
    m_zoom->start();
    // Returning the focus triggers focusOutEvent. The end value is already 0 by now, which keeps
    // that from calling stopPlay again.
    if (m_previousFocus && m_previousFocus != this)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

void GifPlayerWidget::onAnimationFinished()
{
    // The end value tells the direction: 1 after opening, 0 after closing.
    if (m_zoom->endValue().toDouble() == 1.0) {
        m_playing = true;
        runFrames();
        emit started();
    } else {
        m_playing = false;
        m_frameTimer->stop();
        hide();
        emit stopped();
    }
}

void GifPlayerWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.fillRect(event->rect(), QColor(0, 0, 0, int(m_factor * 64)));
    p.fillRect(m_viewRect, QColor(0, 0, 0, int(m_factor * 196)));
    if (!m_frame.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(m_currentRect, m_frame);
    } else {
        p.fillRect(m_currentRect, Qt::white);
    }
}

void GifPlayerWidget::focusOutEvent(QFocusEvent* event)
{
    if (isVisible() && m_zoom->endValue().toDouble() != 0.0)
        stopPlay();
    QWidget::focusOutEvent(event);
}

bool GifPlayerWidget::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible() && m_zoom->endValue().toDouble() != 0.0)
        stopPlay();
    return QWidget::event(event);
}

void GifPlayerWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        stopPlay();
        return;
    }
    event->ignore();
}

void GifPlayerWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Losing the focus is what stops the playback, through focusOutEvent.
    clearFocus();
}
