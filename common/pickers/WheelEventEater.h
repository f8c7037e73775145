#pragma once

#include <QObject>

class QComboBox;
class QWidget;

// Keeps the mouse wheel away from buttons, combo boxes, sliders, spin boxes and tab bars: the
// event is left unaccepted, so Qt hands it to the parents and a panel's scroll area scrolls
// instead of the control under the pointer changing its value.
class WheelEventEater : public QObject {
    Q_OBJECT
public:
    // Created on first use as a child of the application object; GUI thread only.
    static WheelEventEater* instance();

    void attach(QWidget* widget);
    // Also gives the box the program's popup row delegate, once.
    void attachComboBox(QComboBox* comboBox);
    // Tab and click still focus the widget; the wheel does not.
    void attachWidget(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelEventEater(QObject* parent);
};
