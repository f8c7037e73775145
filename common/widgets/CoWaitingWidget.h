#pragma once

#include <QBrush>
#include <QPointer>
#include <QWidget>

class CoIconButton;
class QFrame;
class QProgressBar;
class QTimer;

// Busy overlay laid over its parent while long work runs. Once shown it blocks the parent's
// controls and shows a wait cursor; only after the delay does it draw a veil with a ring of
// dots or a progress bar, either with an optional cancel button. Show and hide requests nest.
class CoWaitingWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int progressThreshold READ progressThreshold WRITE setProgressThreshold)
    Q_PROPERTY(QBrush background READ background WRITE setBackground)
public:
    explicit CoWaitingWidget(QWidget* parent);

    void setCancelable(bool cancelable);
    void setFocusGrab(bool grab) { m_focusGrab = grab; }
    bool isWaiting() const { return m_count != 0; }

    int progressThreshold() const { return m_progressThreshold; }
    void setProgressThreshold(int threshold) { m_progressThreshold = threshold; }
    QBrush background() const { return m_background; }
    void setBackground(const QBrush& brush);

    // Introspection of the current showing.
    int nestingCount() const { return m_count; }
    bool isProgressRevealed() const;
    bool isIndicatorRevealed() const { return m_indicatorShown; }
    bool isCancelButtonVisible() const;
    int indicatorStep() const { return m_indicatorStep; }

signals:
    void visibilityChanged(bool visible);
    void cancelRequested();

public slots:
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void showWaitingIfInvisible(bool useProgress = true, int delay = 500);
    void hideWaitingIfVisible();
    void setProgress(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void onFocusWidgetDestroyed(QObject* object);
    void onDelayTimerTimeout();
    void onIndicatorTimerTimeout();
    void onCancelButtonClicked();

private:
    void startShowing(bool useProgress, int delay);
    void hideNow();

    bool m_focusGrab = false;
    QPointer<QWidget> m_savedFocus;
    QFrame* m_progressFrame = nullptr;
    QProgressBar* m_progressBar = nullptr;
    CoIconButton* m_cancelButton = nullptr;
    int m_count = 0;
    bool m_useProgress = true;
    int m_progressThreshold = 80;
    QBrush m_background = QBrush(QColor(255, 255, 255, 127));
    int m_progress = 0;
    qint64 m_shownAt = 0;
    bool m_indicatorShown = false;
    qint64 m_indicatorStartedAt = 0;
    int m_indicatorStep = 0;
    int m_delay = -1;
    QTimer* m_delayTimer = nullptr;
    QTimer* m_indicatorTimer = nullptr;
};
