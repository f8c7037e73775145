#pragma once

#include "common/widgets/CoIconButton.h"

#include <QPointer>

// Switches the patterned background of a canvas on and off: the target's "_backgroundPattern"
// property ("1" or "0") is what the style sheet rules select on.
class BackgroundPatternButton : public CoIconButton {
    Q_OBJECT
public:
    explicit BackgroundPatternButton(QWidget* parent = nullptr);

    void setTarget(QWidget* target);
    QWidget* target() const { return m_target; }

signals:
    void changed(bool toggle);

private slots:
    void onButtonClicked();
    void onTargetDestroyed();

private:
    QWidget* m_target = nullptr;
};
