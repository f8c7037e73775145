#pragma once

#include "editor/document/EditorSaver.h"

// Performs one save request on the saver's worker thread.
class EditorSaverWorker : public QObject {
    Q_OBJECT
public slots:
    void saveImage(IMG::Image image, QString filePath, QString format, int quality);
    void saveProject(EditorSaveContent content, QList<QImage> imageList, QString filePath);
    void saveMacro(EditorSaveContent content, QString filePath, QList<ActionProperty> macroList,
                   QVariantMap params);

signals:
    void finished(QString filePath, bool success, QString error);
    // Percent of a project or macro write done.
    void progressChanged(int percent);
};
