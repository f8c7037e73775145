#pragma once

#include "image/Image.h"
#include "common/pages/CommWidget.h"

#include <QSize>
#include <QString>
#include <QVariantMap>

class EditorArea;
class EditorDocument;
class QMimeData;
class ProjectReader;

namespace IMG {
class Loader;
}

// The editor's mode page: the single entry of images, projects and macros into the editor,
// each road passing the save question when the document has unsaved changes.
class EditorWidget : public CommWidget {
    Q_OBJECT
public:
    explicit EditorWidget(QWidget* parent = nullptr);
    ~EditorWidget() override;

    EditorArea* area() const { return m_area; }
    EditorDocument* document() const { return m_document; }
    void setExtensionMode(bool on);
    bool extensionMode() const { return m_extensionMode; }
    // True for a file from a photo library's external-edit folders (saved over itself on
    // close), false for a ".dmxext" hand-over (saved beside it as JPEG).
    void setFromExternalEditFolder(bool on);
    bool confirmSave(bool bringToFront, QWidget* parent);

signals:
    void extensionCloseRequested();
    void macroInfo(QVariantMap projectMap);

public slots:
    void explorerImageClicked(QString path) override;
    void processMimeData(const QMimeData& mimeData, QString mode) override;
    void processMimeData(const QMimeData& mimeData) { processMimeData(mimeData, QString()); }
    bool confirmQuit(QWidget* widget) override;
    void visibilityChanged(bool visible) override;
    void windowMinimized() override;
    void waitingVisibilityChanged(bool visible) override;
    void waitingCancelRequested() override;
    void createImage();
    void createImageFromClipboard();
    void openImage();
    void closeImage();
    void loadImage(QString filePath);
    bool saveImageOnExtensionClose();
    void triggerExtensionClose();
    bool openMacro();
    bool loadMacro(QString filePath);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void onShortcutActivated();
    void onProjectReaderFinished(bool success, QString error);
    void onMacroReaderFinished(bool success, QString error);
    void onImageLoaded(QString path, IMG::Image image, QSize size);

private:
    void showLoadFailure(const QString& error);
    // Gives up the picture being opened, if any: its decode stops and nothing opens.
    void cancelOpen();
    // Hands a dropped curve or lookup-table file to the basic mode as its command.
    void runModeCommand(const QVariantMap& command);

    bool m_extensionMode = false;
    IMG::Loader* m_loader = nullptr;
    bool m_opening = false; // a picture is decoding to be opened
    QString m_openingPath;
    EditorArea* m_area = nullptr;
    EditorDocument* m_document = nullptr;
};
