#pragma once

#include "common/widgets/CoDialog.h"

#include <QObject>

class QCloseEvent;

// Shown instead of the main window when Ctrl is held at start. Yes deletes the whole
// application data folder on a worker thread and ends the application; No ends it without
// deleting anything. The texts are fixed English. The dialog's enabled state is its busy
// flag: while the deletion runs it is disabled and refuses to close.
class FactoryResetDialog : public CoDialog {
    Q_OBJECT
public:
    explicit FactoryResetDialog(QWidget* parent = nullptr);
    ~FactoryResetDialog() override;

    // The keyboard query behind "Ctrl held", made each time the main window would be shown.
    // The program keeps QGuiApplication::queryKeyboardModifiers; tests replace it, because
    // the offscreen platform has no keyboard to hold.
    static Qt::KeyboardModifiers (*queryKeyboardModifiers)();

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onResetFinished();
};
