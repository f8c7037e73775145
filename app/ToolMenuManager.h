#pragma once

#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPointer>

class BatchRenameDialog;
class ColorPickerDialog;
class QWidget;
class ScreenCaptureDialog;

// The utility windows behind the "tools" tab button: screen capture, the screen colour picker
// and batch rename. Each window is created on first use and reused afterwards; a capture meant
// for the editor comes back here and goes to the editor page as an "open" request.
class ToolMenuManager : public QObject {
    Q_OBJECT
public:
    explicit ToolMenuManager(QObject* parent = nullptr);

    void populateMenu(QWidget* menu);

    // Whether a "_cmd" value names one of the three windows.
    static bool isCommandAvailable(const QString& command);

    ScreenCaptureDialog* captureDialog() const;
    ColorPickerDialog* colorPicker() const;
    BatchRenameDialog* renameDialog() const;

signals:
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);

private slots:
    void onMenuActionTriggered();
    void onScreenCaptured(QImage image, QString filename);

private:
    QWidget* parentWidget() const;

    // Children of the main window, which deletes them; guarded so a deleted one is made anew.
    QPointer<ScreenCaptureDialog> m_captureDialog;
    QPointer<ColorPickerDialog> m_colorPicker;
    QPointer<BatchRenameDialog> m_renameDialog;
};
