#include "common/widgets/CoToastWidget.h"

#include <QPainter>
#include <QTimer>

CoToastWidget::CoToastWidget(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_unit = int(fontMetrics().height() * 1.5);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CoToastWidget::onTimeout);
}

bool CoToastWidget::isTimerActive() const
{
    return m_timer->isActive();
}

int CoToastWidget::timerInterval() const
{
    return m_timer->interval();
}

void CoToastWidget::enqueue(const QPoint& center, const QString& text, bool clearPending, int duration)
{
    if (clearPending) {
        m_queue.clear();
        if (m_timer->isActive())
            m_timer->stop();
    }
    ToastRequest request;
    request.text = text;
    request.text.replace(QLatin1String("&&"), QLatin1String("&"));
    request.center = center;
    request.duration = duration;
    m_queue.append(request);
    if (!m_timer->isActive())
        showNext();
}

bool CoToastWidget::showNext()
{
    if (m_queue.isEmpty())
        return false;
    const ToastRequest request = m_queue.takeFirst();
    m_text = request.text;
    m_center = request.center;
    m_duration = request.duration;
    resize(sizeHint());
    updateGeometry();
    show();
    repaint();
    move(m_center - QPoint(width() / 2, height() / 2));
    m_timer->start(m_duration > 0 ? m_duration : 1000);
    return true;
}

void CoToastWidget::onTimeout()
{
    if (!showNext())
        hide();
}

QSize CoToastWidget::sizeHint() const
{
    const int w = fontMetrics().horizontalAdvance(m_text);
    m_textRect = QRect(0, 0, w + 2 * m_unit, m_unit);
    return m_textRect.size();
}

void CoToastWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 230, 230, 160));
    const float radius = float(qMin(m_textRect.width(), m_textRect.height())) * 0.3f;
    painter.drawRoundedRect(m_textRect, radius, radius, Qt::AbsoluteSize);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(51, 51, 51));
    painter.drawText(m_textRect, Qt::AlignCenter, m_text);
}
