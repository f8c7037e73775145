#pragma once

#include <QList>
#include <QObject>
#include <QWidget>

class QMouseEvent;
class QTimer;

// The ring over a compare button that fills during a timed touch hold.
class CompareButtonHelper_ProgressWidget : public QWidget {
    Q_OBJECT
public:
    explicit CompareButtonHelper_ProgressWidget(QWidget* parent);

    void start();
    void stop();
    qint64 startTime() const { return m_startTime; }

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onTimeout();

private:
    QTimer* m_timer = nullptr;
    qint64 m_startTime = 0;
};

// Turns input into pressed()/released() for a compare button: mouse presses pass straight
// through, a touch tap starts an 800 ms timed compare, and Space on registered widgets acts
// like holding the button. The button may be null; its owner then feeds handleMouseEvent.
class CompareButtonHelper : public QObject {
    Q_OBJECT
public:
    explicit CompareButtonHelper(QWidget* button);

    void addWidget(QWidget* widget);
    bool handleMouseEvent(QMouseEvent* event);
    void setTouchHoldEnabled(bool enabled) { m_touchHoldEnabled = enabled; }
    bool isTouchHoldEnabled() const { return m_touchHoldEnabled; }
    void setKeyModifiers(int modifiers);
    bool isHolding() const;
    CompareButtonHelper_ProgressWidget* progressRing() const { return m_progressRing; }

signals:
    void pressed();
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onTimeout();
    void onWidgetDestroyed(QObject* object);

private:
    bool buttonEnabled() const;
    // True when the event was a touch event and has been consumed.
    bool handleTouch(QMouseEvent* event);

    QWidget* m_button = nullptr;
    CompareButtonHelper_ProgressWidget* m_progressRing = nullptr;
    QTimer* m_holdTimer = nullptr;
    bool m_touchHoldEnabled = true;
    bool m_checkModifiers = false;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    QList<QWidget*> m_keyWidgets;
};
