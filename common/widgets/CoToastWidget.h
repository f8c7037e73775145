#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QTimer;

// One queued toast message.
struct ToastRequest {
    QString text;
    QPoint center;   // global screen coordinates
    int duration = 0; // ms; 0 or less means 1000
    quint8 flags = 0; // carried along, read by nobody
};

// The one translucent bubble of the process; shows queued messages one after another.
class CoToastWidget : public QWidget {
    Q_OBJECT
public:
    explicit CoToastWidget(QWidget* parent = nullptr);

    void enqueue(const QPoint& center, const QString& text, bool clearPending, int duration);
    bool showNext();

    QString currentText() const { return m_text; }
    int currentDuration() const { return m_duration; }
    int queuedCount() const { return m_queue.size(); }
    bool isTimerActive() const;
    int timerInterval() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onTimeout();

private:
    int m_unit = 0;
    QList<ToastRequest> m_queue;
    QString m_text;
    QPoint m_center;
    int m_duration = 0;
    mutable QRect m_textRect;
    QTimer* m_timer = nullptr;
};
