#pragma once

#include "image/Image.h"
#include "editor/core/ActionProperty.h"
#include "editor/project/ProjectEntries.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

class EditorDocument;
class QThread;

// What a project or macro request carries to the worker thread: a copy of the document taken on
// the caller's thread, so the worker never reads the live work area.
struct EditorSaveContent {
    IMG::Image edited;
    QVariant decoration;
    QVariantList objects;
    QImage composed;

    ProjectContent content() const { return ProjectContent{&edited, decoration, objects, composed}; }
};
Q_DECLARE_METATYPE(EditorSaveContent)

// Writes image, project and macro files on a fresh worker thread per request; the outcome
// comes back as finished(filePath, success, error).
class EditorSaver : public QObject {
    Q_OBJECT
public:
    explicit EditorSaver(QObject* parent = nullptr);
    ~EditorSaver() override;

    void saveImage(const IMG::Image& image, const QString& filePath, const QString& format, int quality);
    void saveProject(EditorDocument* document, const QString& filePath);
    void saveMacro(EditorDocument* document, const QString& filePath, const QList<ActionProperty>& macroList,
                   const QVariantMap& params);

signals:
    void started();
    void finished(QString filePath, bool success, QString error);
    // Percent of a project or macro write done, on the caller's thread.
    void progressChanged(int percent);
    void saveImageRequested(IMG::Image image, QString filePath, QString format, int quality);
    void saveProjectRequested(EditorSaveContent content, QList<QImage> imageList, QString filePath);
    void saveMacroRequested(EditorSaveContent content, QString filePath, QList<ActionProperty> macroList,
                            QVariantMap params);

private:
    void startThread();

    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
};
