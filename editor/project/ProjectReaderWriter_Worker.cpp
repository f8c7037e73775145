#include "editor/project/ProjectReaderWriter_Worker.h"

#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"

void ProjectReaderWriter_Worker::processRead(ProjectReader* reader, QString filePath)
{
    QString error;
    // The pictures are decoded here: the GUI thread that rebuilds the document only takes them.
    const bool ok = reader->openFile(filePath, &error);
    emit finished(ok, error);
}

void ProjectReaderWriter_Worker::processWrite(ProjectWriter* writer, QString filePath)
{
    QString error;
    writer->setFilePath(filePath);
    const bool ok = writer->writeEntries(filePath, &error);
    emit finished(ok, error);
}
