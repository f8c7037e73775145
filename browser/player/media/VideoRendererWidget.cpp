/*
 * Stores the latest frame and its display settings and repaints from them when Qt asks. The
 * setters for the frame, orientation and aspect mode schedule a repaint; paintEvent fills with
 * black, draws the turned frame into videoRect and then lends the same painter to the filters in
 * the order they were added.
 */
#include "browser/player/media/VideoRendererWidget.h"

#include "browser/player/media/VideoFilter.h"

#include <QPaintEvent>
#include <QPainter>

VideoRendererWidget::VideoRendererWidget(QWidget* parent)
    : QWidget(parent)
{
    // Qt does not erase the background under this attribute, so paintEvent must cover the exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

void VideoRendererWidget::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

double VideoRendererWidget::sourceAspectRatio() const
{
    if (m_frame.isNull() || m_frame.height() == 0)
        return 0.0;
    return double(m_frame.width()) / m_frame.height();
}

void VideoRendererWidget::setOrientation(int degrees)
{
    degrees %= 360;
    if (degrees < 0)
        degrees += 360;
    // Integer division drops to a quarter turn: 135 becomes 90, while -90, made 270 above, stays
    // 270.
    m_orientation = degrees / 90 * 90;
    update();
}

void VideoRendererWidget::setOutAspectRatioMode(int mode)
{
    m_aspectMode = mode == RendererAspectRatio ? RendererAspectRatio : VideoAspectRatio;
    update();
}

void VideoRendererWidget::addFilter(VideoFilter* filter)
{
    if (filter && !m_filters.contains(filter))
        m_filters.append(filter);
}

QRect VideoRendererWidget::videoRect() const
{
    if (m_frame.isNull() || m_aspectMode == RendererAspectRatio)
        return rect();
    QSize s = m_frame.size();
    // A quarter turn swaps the sides, so a 1920x1080 frame is fitted as 1080x1920.
    if (m_orientation % 180 != 0)
        s.transpose();
    s.scale(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void VideoRendererWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::black);
    const QRect target = videoRect();
    if (!m_frame.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(target.center() + QPointF(0.5, 0.5));
        // The orientation turns the picture counter-clockwise as it grows.
        p.rotate(-m_orientation);
        QSizeF drawn = target.size();
        // The painter is already rotated, so the target's sides are swapped back to the frame's
        // own axes.
        if (m_orientation % 180 != 0)
            drawn.transpose();
        p.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), m_frame);
        p.restore();
    }
    for (const QPointer<VideoFilter>& filter : qAsConst(m_filters)) {
        if (!filter || !filter->isSupported(VideoFilterContext::QtPainter))
            continue;
        VideoFilterContext* ctx = filter->context();
        ctx->painter = &p;
        ctx->rect = target;
        filter->process(m_statistics, m_frame.isNull() ? nullptr : &m_frame);
        // The painter dies with this call, so the context must not keep its address.
        ctx->painter = nullptr;
    }
}
