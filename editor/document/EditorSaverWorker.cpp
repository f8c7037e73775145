/*
 * Carries out a save from start to end within one slot call and reports the outcome with one
 * finished signal, whether or not the write succeeded. Images go straight to the encoder; projects
 * and macros first fill a ProjectWriter with entries, then write the file, with the writer's
 * progress passed on meanwhile.
 */
#include "editor/document/EditorSaverWorker.h"

#include "image/encode/ImageEncoder.h"
#include "editor/project/ProjectWriter.h"

void EditorSaverWorker::saveImage(IMG::Image image, QString filePath, QString format, int quality)
{
    // Quality counts for these two names, compared case-sensitively; "png" with quality 90 hands
    // the encoder -1.
    const bool keepsQuality = format == QLatin1String("jpeg") || format == QLatin1String("webp");
    // Written through a temporary file renamed over the target: a failed save keeps the old file.
    QString error;
    const bool written = IMG::writeImageFile(image, filePath, format, keepsQuality ? quality : -1, &error);
    emit finished(filePath, written, written ? QString() : error);
}

void EditorSaverWorker::saveProject(EditorSaveContent content, QList<QImage> imageList, QString filePath)
{
    QString error;
    bool ok = false;
    // A history whose snapshots could not be rebuilt is not written as a project of holes.
    bool complete = !imageList.isEmpty();
    // One null image is enough to refuse the project, and so is an empty list; no writer is then
    // created for the target.
    for (const QImage& image : imageList)
        complete = complete && !image.isNull();
    if (complete) {
        auto* writer = new ProjectWriter;
        writer->setVerifyReopens(true);
        connect(writer, &ProjectWriter::progressChanged, this, &EditorSaverWorker::progressChanged);
        ProjectEntries::writeProject(writer, content.content(), imageList);
        ok = writer->writeFile(filePath, &error);
        delete writer;
    } else {
        error = QStringLiteral("(Code: #%1.%2.%3)").arg(15).arg(0).arg(0);
    }
    emit finished(filePath, ok, error);
}

void EditorSaverWorker::saveMacro(EditorSaveContent content, QString filePath, QList<ActionProperty> macroList,
                                  QVariantMap params)
{
    QString error;
    auto* writer = new ProjectWriter;
    writer->setVerifyReopens(true);
    connect(writer, &ProjectWriter::progressChanged, this, &EditorSaverWorker::progressChanged);
    // The entries go into the writer first, as writeFile() writes what it has been given.
    ProjectEntries::writeMacro(writer, content.content(), macroList, params);
    const bool ok = writer->writeFile(filePath, &error);
    delete writer;
    emit finished(filePath, ok, error);
}
