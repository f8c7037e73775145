#pragma once

#include <QFrame>

class CoPopup;

// A frame of the object property dialog. The dialog listens to these requests: the view's fast
// mode while a control is dragged, a committed change, and a new angle for the selection.
class EditorObjectPropFrame : public QFrame {
    Q_OBJECT
signals:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestCommitStateChange();
    void requestChangeAngle(double angle);

protected:
    explicit EditorObjectPropFrame(QWidget* parent);

    // Readies a popup opened from one of this frame's buttons: anchored below the button,
    // deleted on close, its acceptance committing the change. The caller connects the rest
    // and shows it.
    void anchorPopup(CoPopup* popup, QWidget* button);
};
