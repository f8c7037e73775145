#include "common/widgets/CoToastHolder.h"

#include "common/widgets/CoToastWidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QWidget>

namespace {
QMutex g_toastMutex;
CoToastHolder* g_holder = nullptr;
const int HoldDelay = 500;
}

CoToastHolder* CoToastHolder::holder()
{
    QMutexLocker locker(&g_toastMutex);
    return g_holder;
}

void CoToastHolder::postMessage(const QPoint& center, const QString& text, bool clearPending, int duration)
{
    QMutexLocker locker(&g_toastMutex);
    if (!g_holder) {
        g_holder = new CoToastHolder();
        if (QCoreApplication::instance())
            g_holder->moveToThread(QCoreApplication::instance()->thread());
        connect(g_holder, &CoToastHolder::requested, g_holder, &CoToastHolder::showMessage, Qt::QueuedConnection);
    }
    emit g_holder->requested(center, text, clearPending, duration);
}

QPoint CoToastHolder::anchorPoint(QWidget* widget)
{
    if (widget && widget->isVisible())
        return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
    return QApplication::desktop()->geometry().center();
}

void CoToastHolder::showMessage(QPoint center, QString text, bool clearPending, int duration)
{
    if (m_holding) {
        m_pendingCenter = center;
        m_pendingText = text;
        m_pendingClear = clearPending;
        m_pendingDuration = duration;
        // One hold timer for the whole start-up: the latest held request is shown once.
        if (!m_holdTimerStarted) {
            m_holdTimerStarted = true;
            QTimer::singleShot(HoldDelay, this, &CoToastHolder::onTimeout);
        }
        return;
    }
    if (!m_widget)
        m_widget = new CoToastWidget(nullptr);
    m_widget->enqueue(center, text, clearPending, duration);
}

void CoToastHolder::onTimeout()
{
    if (!m_holding)
        return;
    m_holding = false;
    showMessage(m_pendingCenter, m_pendingText, m_pendingClear, m_pendingDuration);
}
