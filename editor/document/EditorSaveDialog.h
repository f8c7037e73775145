#pragma once

#include "image/Image.h"
#include "common/widgets/CoDialog.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

class CoElidedLabel;
class CoIconButton;
class CoWaitingWidget;
class EditorDocument;
class EditorSaver;
class QFrame;
class CoColorButton;
class QPushButton;
class SaveOptionWidget;

// The editor's save dialog: save over the source file, save to a chosen folder under the same
// name, save as, save as a project; the file work runs on the saver thread while the dialog is
// disabled.
class EditorSaveDialog : public CoDialog {
    Q_OBJECT
public:
    // The image save options of "Editor/Save" (its SaveOptionConfig).
    struct Options {
        int jpegQuality = 95;
        int webpQuality = 70;
        bool backup = true;
        bool keepExif = true;
        bool keepFileTime = false;
        bool dpiChanged = false;
        int dpi = 72;
        QString format;
    };

    explicit EditorSaveDialog(EditorDocument* document);
    ~EditorSaveDialog() override;

    void setSource(const QString& folder, const QString& fileName, const IMG::Image& image, bool unchanged);
    bool clickSave(bool saveAs);
    void clickSaveProject();

    Options options() const;
    QString saveToFolder() const { return m_saveToFolder; }
    CoIconButton* saveButton() const { return m_saveButton; }
    CoIconButton* saveToButton() const { return m_saveToButton; }
    CoIconButton* saveAsButton() const { return m_saveAsButton; }
    CoIconButton* saveProjectButton() const { return m_saveProjectButton; }
    QPushButton* browseButton() const { return m_browseButton; }
    QFrame* matteFrame() const { return m_matteFrame; }
    SaveOptionWidget* optionWidget() const { return m_optionWidget; }
    CoColorButton* matteColorButton() const { return m_colorButton; }
    static QString proposedProjectName(const QString& fileName);

signals:
    void saveStarted();
    void saveFinished();
    // Percent of a project save done.
    void saveProgress(int percent);
    void saved(bool isFileChanged, QString path);

public slots:
    void onButtonClicked();
    void onColorChanged(QColor color);
    void onFinished();
    void onSaveStarted();
    void onSaveFinished(QString filePath, bool success, QString error);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startImageSave(bool isFileChanged, const QString& path, const QString& format);
    QString startFolder() const;
    void showMessage(const QString& text);

    EditorDocument* m_document = nullptr;
    CoIconButton* m_saveButton = nullptr;
    CoElidedLabel* m_folderLabel = nullptr;
    CoElidedLabel* m_nameLabel = nullptr;
    CoIconButton* m_saveToButton = nullptr;
    CoElidedLabel* m_saveToFolderLabel = nullptr;
    CoElidedLabel* m_saveToNameLabel = nullptr;
    QPushButton* m_browseButton = nullptr;
    CoIconButton* m_saveAsButton = nullptr;
    CoIconButton* m_saveProjectButton = nullptr;
    SaveOptionWidget* m_optionWidget = nullptr;
    QFrame* m_matteFrame = nullptr;
    CoColorButton* m_colorButton = nullptr;
    CoWaitingWidget* m_waiting = nullptr;
    QString m_folder;
    QString m_fileName;
    IMG::Image m_image;
    QString m_saveToFolder;
    bool m_fileTimesRead = false;
    qint64 m_creationTime = 0;
    qint64 m_lastWriteTime = 0;
    EditorSaver* m_saver = nullptr;
    bool m_isFileChanged = false;
    // The running save is a project's, whose writer tells how far it is.
    bool m_projectSave = false;
    bool m_keepFileTime = true;
};
