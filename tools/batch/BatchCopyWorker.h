#pragma once

#include "tools/batch/BatchWorker.h"

// Copies or moves each file into one folder ("folder", "move"): copies through a temporary file
// renamed into place, moves by rename(2) on one file system (copy and delete across). A file of
// the same name is replaced only when the run's answer says so; "keepboth" puts it under the first
// free name "name (2).ext", "name (3).ext", ... beside it.
class BatchCopyWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchCopyWorker();

    // A new file has no thumbnail yet; only a replaced one is marked outdated, by the worker
    // itself (a store commit per file would also force the copied bytes out to disk).
    bool refreshesThumbnail() const override { return false; }
    bool canKeepBoth() const override { return true; }

    // The bytes of src into a new temporary file in the folder, with src's modification time
    // and permissions; its path, or empty on failure (nothing left behind).
    static QString copyToTemporary(const QString& src, const QString& folder);

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;

private:
    void keepBoth(const QString& src, const QString& dst, bool move);
};
