#pragma once

#include "image/Image.h"
#include "editor/area/EditorAreaDocument.h"
#include "editor/core/ActionProperty.h"
#include "editor/core/HistoryAction.h"
#include "editor/document/EditorSaver.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QPointF>
#include <QVariantMap>

class EditorArea;
class ProjectReader;

// The document side of a work area: the image value being edited with its folder and file
// name, the editor-state map kept with every history entry, the history commands, hold-to-
// compare, the replay progress weighting, and what project saves and loads need. The area
// owns it (as its child); until editor modes exist it also stands for the first mode as the
// history's owner of the entries it records.
class EditorDocument : public QObject, public HistoryAction, public EditorAreaDocument {
    Q_OBJECT
public:
    explicit EditorDocument(EditorArea* area);
    ~EditorDocument() override;

    EditorArea* area() const { return m_area; }
    IMG::Image document() const override { return m_document; }
    QString folder() const override { return m_folder; }
    QString fileName() const override { return m_fileName; }
    EditorDocument* editorDocument() override { return this; }
    QObject* documentObject() override { return this; }
    void onDocumentChanged(QObject* context, std::function<void()> slot) override;

    void openImage(const QString& folder, const QString& fileName, const IMG::Image& image);
    void closeImage();
    void replaceImage(const QImage& image, int direction);
    void refreshImage(bool resetView, int direction);
    QVariantMap currentState() const override;
    // A played macro's decoration (recorded as a history entry) and objects, the objects' places
    // scaled by (x, y).
    void applyDecorationAndObjects(const QVariantMap& map, const QPointF& scale = QPointF(1, 1));

    void undo() override;
    void redo() override;
    void revert() override;
    bool isNextRedoEditable() const override;
    bool isModified() const;
    void compareImage(bool on, bool original) override;

    // The history's images for a project save. A replay that does not end within the
    // replay timeout is given up: the missing snapshots stay null and the save refuses them.
    QList<QImage> recentImages();
    void setReplayTimeout(int ms) { m_replayTimeout = ms; }
    int replayTimeout() const { return m_replayTimeout; }
    EditorSaveContent saveContent() const;
    // What an image save writes: the document with its photo replaced by the decorated picture
    // the work area shows (border, shape, frame and shadow at full size).
    // Objects are painted on too; with expand the canvas grows to take in every object.
    IMG::Image composedDocument(bool expand = false) const;
    // When objects show outside the photo, asks whether to enlarge the canvas; false on Cancel.
    bool askExpand(bool* expand);
    QVariantMap readMacro(ProjectReader* reader);
    bool loadProject(ProjectReader* reader);

    // Saving roads: the save dialog run modally (true when it saved), the project save pressed
    // at once, and the save when the external-edit window closes (false when it failed).
    bool save() override;
    // Presses the save dialog's save-as button (saveAs) or its save button at once; the dialog
    // itself opens only when the save button cannot write over the file.
    void saveDirect(bool saveAs) override;
    void saveProject() override;
    bool saveOnExtensionClose();
    void setExtensionMode(bool on) { m_extensionMode = on; }
    bool extensionMode() const { return m_extensionMode; }
    void setEditInPlace(bool on) { m_editInPlace = on; }
    bool editInPlace() const { return m_editInPlace; }

    // Replay progress, each step's 0..100 weighted by its cost.
    int weightedProgress(int value) const override;
    bool isReplaying() const { return m_replaying; }
    // True while objects of a project or macro are read into the layer.
    bool isLoadingObjects() const { return m_loadingObjects; }

    // The history owner used for entries recorded here.
    void setModeAction(HistoryAction* action) { m_modeAction = action; }
    HistoryAction* modeAction() { return m_modeAction ? m_modeAction : this; }

    // HistoryAction of the stand-in first mode: states come back as images; it records nothing
    // replayable, so a replay answers with the source.
    QImage currentImage() override;
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& properties,
                          int direction) override;
    void replay(const QImage& source, const ActionProperty& property) override;
    void finishReplay(const QImage& result) override;

signals:
    void toastRequested(QString text);
    void documentChanged();

public slots:
    void onImageSaved(bool isFileChanged, QString path);
    void onHistoryChanged(QImage image, ActionProperty actionProperty, QVariantMap properties, int direction);
    void onHistoryReplayStarted(int timeSum, QList<int> timeList);
    void onHistoryReplayed();
    void onHistoryReplayFinished();

private:
    void loadObjects(const QVariant& list);
    void setFileName(const QString& folder, const QString& fileName);

    EditorArea* m_area = nullptr;
    IMG::Image m_document;
    QString m_folder;
    QString m_fileName;
    HistoryAction* m_modeAction = nullptr;
    bool m_replaying = false;
    int m_replayTotal = 1;
    int m_replayDone = 0;
    int m_replayStepTime = 0;
    QList<int> m_replayTimes;
    int m_replayTimeout = 120000;
    bool m_extensionMode = false;
    bool m_editInPlace = false;
    bool m_loadingObjects = false;
};
