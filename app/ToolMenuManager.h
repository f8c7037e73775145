#pragma once

#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPointer>

class QWidget;

// The utility windows behind the "tools" tab button: screen capture, the screen colour picker
// and batch rename. Each window is created on first use and reused afterwards; a capture meant
// for the editor comes back here and goes to the editor page as an "open" request.
class ToolMenuManager : public QObject {
    Q_OBJECT
public:
    explicit ToolMenuManager(QObject* parent = nullptr);

    void populateMenu(QWidget* menu);

    // Whether the window behind a "_cmd" value is part of this build.
    static bool isCommandAvailable(const QString& command);

signals:
    void tabRequested(QString tab, const QMimeData& mimeData, QString mode);

private slots:
    void onMenuActionTriggered();
    void onScreenCaptured(QImage image, QString filename);

private:
    QWidget* parentWidget() const;

    // The windows themselves come with the capture, colour picker and batch pages.
    QPointer<QWidget> m_captureDialog;
    QPointer<QWidget> m_colorPicker;
    QPointer<QWidget> m_renameDialog;
};
