#pragma once

#include <QObject>
#include <QTimer>

class QAbstractScrollArea;

// Scrolls a scroll area while a drag hovers near the edges of its viewport, a little faster on
// every tick.
class AutoScroller : public QObject {
    Q_OBJECT
public:
    static constexpr int Margin = 16;

    explicit AutoScroller(QAbstractScrollArea* area);

    bool isInScrollMargin(const QPoint& viewportPos) const;
    void start();
    void stop();
    // Stops after half a second, so a drag that leaves and comes back keeps scrolling.
    void stopLater();
    bool isScrolling() const { return m_step > 0; }
    bool isActive() const { return m_scrollTimer.isActive(); }

private slots:
    void onScrollTimeout();

private:
    QAbstractScrollArea* m_area;
    QTimer m_scrollTimer;
    QTimer m_delayTimer;
    int m_step = 0;
};
