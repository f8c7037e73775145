#include "editor/project/ProjectReaderWriter_Worker.h"

#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"

void ProjectReaderWriter_Worker::processRead(ProjectReader* reader, QString filePath)
{
    QString error;
    // The program's open: each picture decodes as it is inflated, and only its picture is kept.
    reader->setKeepPictureBytes(false);
    const bool ok = reader->readFile(filePath, &error);
    // The pictures are decoded here too: the GUI thread that rebuilds the document only takes them.
    if (ok)
        reader->decodePictures();
    emit finished(ok, error);
}

void ProjectReaderWriter_Worker::processWrite(ProjectWriter* writer, QString filePath)
{
    QString error;
    writer->setFilePath(filePath);
    const bool ok = writer->writeEntries(filePath, &error);
    emit finished(ok, error);
}
