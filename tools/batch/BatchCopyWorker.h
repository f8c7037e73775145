#pragma once

#include "tools/batch/BatchWorker.h"

// Copies or moves each file into one folder ("folder", "move"): copies through a temporary file
// renamed into place, moves by rename(2) on one file system (copy and delete across). A file of
// the same name is replaced only when the run's answer says so.
class BatchCopyWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchCopyWorker();

    // The bytes of src into a new temporary file in the folder, with src's modification time
    // and permissions; its path, or empty on failure (nothing left behind).
    static QString copyToTemporary(const QString& src, const QString& folder);

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;
};
