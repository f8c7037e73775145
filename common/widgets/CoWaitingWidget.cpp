#include "common/widgets/CoWaitingWidget.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoreUtilIcons.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
}

CoWaitingWidget::CoWaitingWidget(QWidget* parent)
    : QWidget(parent)
{
    ensureCoreUtilIcons();
    m_progressFrame = new QFrame(this);
    m_progressFrame->setObjectName(QStringLiteral("progressFrame"));
    auto* frameLayout = new QHBoxLayout(m_progressFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    m_progressBar = new QProgressBar(m_progressFrame);
    m_progressBar->setRange(0, 100);
    m_progressBar->setMinimumWidth(200);
    frameLayout->addWidget(m_progressBar);
    m_cancelButton = new CoIconButton(m_progressFrame);
    m_cancelButton->setObjectName(QStringLiteral("close"));
    m_cancelButton->setIconFolder(QStringLiteral(":/res/themes/coreutil"));
    m_cancelButton->setIconName(QStringLiteral("common_cancel"));
    m_cancelButton->hide();
    frameLayout->addWidget(m_cancelButton);
    connect(m_cancelButton, &CoIconButton::clicked, this, &CoWaitingWidget::onCancelButtonClicked);
    m_progressFrame->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressFrame, 0, Qt::AlignHCenter | Qt::AlignVCenter);

    m_delayTimer = new QTimer(this);
    m_delayTimer->setSingleShot(true);
    connect(m_delayTimer, &QTimer::timeout, this, &CoWaitingWidget::onDelayTimerTimeout);
    m_indicatorTimer = new QTimer(this);
    m_indicatorTimer->setInterval(80);
    connect(m_indicatorTimer, &QTimer::timeout, this, &CoWaitingWidget::onIndicatorTimerTimeout);

    setCursor(Qt::WaitCursor);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    if (parent)
        parent->installEventFilter(this);
}

void CoWaitingWidget::setCancelable(bool cancelable)
{
    m_cancelButton->setVisible(cancelable);
    // The ring has no bar to sit beside: its frame holds the button alone.
    if (!m_useProgress && m_indicatorShown && m_count != 0)
        m_progressFrame->setVisible(cancelable);
}

void CoWaitingWidget::setBackground(const QBrush& brush)
{
    m_background = brush;
    update();
}

bool CoWaitingWidget::isProgressRevealed() const
{
    return m_useProgress && !m_progressFrame->isHidden();
}

bool CoWaitingWidget::isCancelButtonVisible() const
{
    return !m_cancelButton->isHidden();
}

void CoWaitingWidget::showWaiting(bool useProgress, int delay)
{
    if (m_count != 0) {
        ++m_count;
        return;
    }
    startShowing(useProgress, delay);
}

void CoWaitingWidget::showWaitingIfInvisible(bool useProgress, int delay)
{
    if (m_count != 0)
        return;
    startShowing(useProgress, delay);
}

void CoWaitingWidget::startShowing(bool useProgress, int delay)
{
    if (parentWidget())
        resize(parentWidget()->size());
    raise();
    show();
    if (m_focusGrab) {
        if (m_savedFocus)
            disconnect(m_savedFocus, &QObject::destroyed, this, &CoWaitingWidget::onFocusWidgetDestroyed);
        m_savedFocus = window() ? window()->focusWidget() : nullptr;
        if (m_savedFocus == this)
            m_savedFocus = nullptr;
        if (m_savedFocus)
            connect(m_savedFocus, &QObject::destroyed, this, &CoWaitingWidget::onFocusWidgetDestroyed);
        setFocus(Qt::OtherFocusReason);
    }
    m_useProgress = useProgress;
    m_progressFrame->hide();
    m_progressBar->setVisible(useProgress);
    m_progress = 0;
    m_progressBar->setValue(0);
    m_shownAt = nowMs();
    m_indicatorShown = false;
    m_indicatorStartedAt = 0;
    m_indicatorStep = 0;
    if (delay > 0) {
        m_delay = delay;
        m_delayTimer->setInterval(delay);
        m_delayTimer->start();
    } else {
        m_delay = -1;
    }
    emit visibilityChanged(true);
    ++m_count;
}

void CoWaitingWidget::hideWaiting()
{
    // An unmatched hide must not push the count below zero: that would make the next show
    // only count up to zero and never show the overlay.
    if (m_count <= 0)
        return;
    --m_count;
    if (m_count != 0)
        return;
    if (!m_useProgress && m_indicatorShown && m_delay > 0 && nowMs() - m_indicatorStartedAt < m_delay) {
        // The ring lingers, but there is nothing left to cancel.
        m_cancelButton->hide();
        m_progressFrame->hide();
        m_delayTimer->start(m_delay);
        return;
    }
    hideNow();
}

void CoWaitingWidget::hideWaitingIfVisible()
{
    if (m_count <= 0)
        return;
    hideWaiting();
}

void CoWaitingWidget::onDelayTimerTimeout()
{
    if (m_useProgress) {
        if (!m_progressFrame->isHidden() || m_progress <= 0 || m_progress >= m_progressThreshold)
            return;
        m_progressFrame->show();
        repaint();
        return;
    }
    if (m_indicatorShown) {
        // The postponed hide of a ring that was revealed only briefly.
        if (m_count == 0)
            hideNow();
        return;
    }
    m_indicatorShown = true;
    m_indicatorStartedAt = nowMs();
    m_indicatorStep = 0;
    m_indicatorTimer->start();
    // A cancelable wait offers its cancel in the middle of the ring.
    if (!m_cancelButton->isHidden())
        m_progressFrame->show();
    repaint();
}

void CoWaitingWidget::setProgress(int value)
{
    if (value == m_progress)
        return;
    m_progress = value;
    m_progressBar->setValue(value);
    if (!m_useProgress || !m_progressFrame->isHidden())
        return;
    if (value > 0 && value < m_progressThreshold && (m_delay == -1 || nowMs() - m_shownAt >= m_delay)) {
        m_progressFrame->show();
        repaint();
    }
}

void CoWaitingWidget::hideNow()
{
    m_delayTimer->stop();
    m_indicatorTimer->stop();
    m_progressFrame->hide();
    m_cancelButton->hide();
    m_indicatorShown = false;
    m_indicatorStartedAt = 0;
    m_indicatorStep = 0;
    if (m_focusGrab && m_savedFocus)
        m_savedFocus->setFocus(Qt::OtherFocusReason);
    hide();
    emit visibilityChanged(false);
}

void CoWaitingWidget::onIndicatorTimerTimeout()
{
    ++m_indicatorStep;
    repaint();
}

void CoWaitingWidget::onCancelButtonClicked()
{
    m_cancelButton->hide();
    if (!m_useProgress)
        m_progressFrame->hide();
    emit cancelRequested();
}

void CoWaitingWidget::onFocusWidgetDestroyed(QObject* object)
{
    if (m_savedFocus == object)
        m_savedFocus = nullptr;
}

bool CoWaitingWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resize(static_cast<QResizeEvent*>(event)->size());
    return QWidget::eventFilter(watched, event);
}

void CoWaitingWidget::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void CoWaitingWidget::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void CoWaitingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    if (m_useProgress) {
        if (!m_progressFrame->isHidden())
            painter.fillRect(rect(), m_background);
        return;
    }
    if (!m_indicatorShown)
        return;
    painter.fillRect(rect(), m_background);
    painter.setPen(Qt::NoPen);
    int a = m_indicatorStep % 12;
    for (int i = 0; i < 12; ++i) {
        const int g = 127 + (32 * i) / 12;
        painter.setBrush(QColor(g, g, g));
        const double theta = a * 2.0 * M_PI / 12.0;
        const int x = int(std::cos(theta) * 32 + width() / 2 - 5);
        const int y = int(std::sin(theta) * 32 + height() / 2 - 5);
        const int d = int(10 - 10 * i / 18.0);
        painter.drawEllipse(x, y, d, d);
        a = a - 1;
        if (a < 0)
            a = 11;
    }
}
