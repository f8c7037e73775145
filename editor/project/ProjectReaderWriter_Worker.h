#pragma once

#include <QObject>
#include <QString>

class ProjectReader;
class ProjectWriter;

// Runs one container read or write on the reader's or writer's worker thread.
class ProjectReaderWriter_Worker : public QObject {
    Q_OBJECT
public slots:
    void processRead(ProjectReader* reader, QString filePath);
    void processWrite(ProjectWriter* writer, QString filePath);

signals:
    void finished(bool success, QString error);
};
