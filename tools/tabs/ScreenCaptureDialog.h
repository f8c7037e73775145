#pragma once

#include "common/widgets/CoDialog.h"

#include <QDateTime>
#include <QImage>

class QRadioButton;
class QSpinBox;

// Captures the whole screen, after an optional delay, for the editor or the clipboard. With the
// editor as target the picture goes out through captured(); the clipboard target copies it here.
// Modeless and reused by its owner; hidden while it grabs and closed afterwards.
class ScreenCaptureDialog : public CoDialog {
    Q_OBJECT
public:
    explicit ScreenCaptureDialog(QWidget* parent = nullptr);

    // "capture-yyyyMMdd-hhmmss.png"
    static QString captureFileName(const QDateTime& time);

    QRadioButton* editorTarget() const { return m_editor; }
    QRadioButton* clipboardTarget() const { return m_clipboard; }
    QSpinBox* delayBox() const { return m_delay; }

signals:
    void captured(QImage image, QString filename);

public slots:
    void capture();
    // Hands a taken picture to its target; the grab itself calls it.
    void deliver(const QImage& image, const QDateTime& time);

private:
    void waitUntilHidden();
    void grabNow();

    QRadioButton* m_editor = nullptr;
    QRadioButton* m_clipboard = nullptr;
    QSpinBox* m_delay = nullptr;
};
