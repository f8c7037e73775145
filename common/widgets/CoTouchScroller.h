#pragma once

#include <QObject>
#include <QScroller>

class CoTouchScrollerPrivate;

// Kinetic touch scrolling without overshoot for a scrollable widget (its parent). While a
// touch drag runs over an item view, the view sees none of the mouse events, so a drag
// never turns into a click.
class CoTouchScroller : public QObject {
    Q_OBJECT
public:
    explicit CoTouchScroller(QObject* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CoTouchScrollerPrivate* d = nullptr;
};

class CoTouchScrollerPrivate : public QObject {
    Q_OBJECT
public:
    explicit CoTouchScrollerPrivate(QObject* parent)
        : QObject(parent)
    {
    }

    QObject* target = nullptr;
    bool itemView = false;
    int lastState = QScroller::Inactive;

public slots:
    void onScollerStateChanged(QScroller::State state);
};
