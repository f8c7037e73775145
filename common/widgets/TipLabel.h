#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>

// The program's own tool-tip window (thumbnail strips, the object layer tree). At most one
// exists at a time; showText creates, moves, changes or hides it.
class TipLabel : public QLabel {
    Q_OBJECT
public:
    TipLabel(const QString& text, QWidget* widget, int msecDisplayTime);
    ~TipLabel() override;

    // displayTime -1: automatic (10 s plus 40 ms per character beyond 100).
    static void showText(const QPoint& globalPos, const QString& text, QWidget* widget = nullptr,
                         const QRect& rect = QRect(), int msecDisplayTime = -1);
    static TipLabel* current();

    void updateTip(const QString& text, int msecDisplayTime);
    void setTipRect(QWidget* widget, const QRect& rect);
    void placeTip(const QPoint& globalPos, QWidget* widget);

    bool isHideTimerActive() const { return m_hideTimer.isActive(); }
    int expireTimerInterval() const { return m_expireInterval; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hideTip();
    void hideTipImmediately();

    QBasicTimer m_hideTimer;
    QBasicTimer m_expireTimer;
    QPointer<QWidget> m_widget;
    QRect m_rect;
    int m_expireInterval = 0;
};
