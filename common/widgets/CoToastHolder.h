#pragma once

#include <QObject>
#include <QPoint>

class CoToastWidget;
class QWidget;

// Entry point for toasts. postMessage may be called from any thread; the request reaches
// the GUI thread through a queued signal. Messages posted in the first 500 ms after the
// holder was created are held back, and only the latest of them is shown.
class CoToastHolder : public QObject {
    Q_OBJECT
public:
    static void postMessage(const QPoint& center, const QString& text, bool clearPending = true, int duration = 0);
    static QPoint anchorPoint(QWidget* widget);

    // The holder and its bubble (both null until first used); for tests and diagnostics.
    static CoToastHolder* holder();
    CoToastWidget* toastWidget() const { return m_widget; }
    bool isHolding() const { return m_holding; }

signals:
    void requested(QPoint center, QString text, bool clearPending, int duration);

public slots:
    void showMessage(QPoint center, QString text, bool clearPending, int duration);
    void onTimeout();

private:
    CoToastHolder() = default;

    CoToastWidget* m_widget = nullptr;
    bool m_holding = true;
    QPoint m_pendingCenter;
    QString m_pendingText;
    bool m_pendingClear = false;
    int m_pendingDuration = 0;
    bool m_holdTimerStarted = false;
};
