#pragma once

#include "tools/batch/BatchWorker.h"

// Changes the metadata of each file in place: removes all of it or the GPS entries, sets
// entries, the capture time or the rating; the file keeps its times.
class BatchExifWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchExifWorker();

    static bool supportsFormat(int operation, const QString& extension);
    void setBackup(bool on) { m_backup = on; }

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;

private:
    int run(int operation, const QString& src, const QVariantMap& parameters);

    bool m_backup = false;
};
