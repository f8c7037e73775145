#pragma once

#include "tools/batch/BatchWorker.h"

// Copies or moves each file into one folder ("folder", "move") on the one road that replaces
// files (FS::AtomicFile): copies through a synced temporary file renamed into place, with the
// source's mode and time; moves by rename(2) on one file system (a synced copy, then the source
// removed, across). A failure names its reason. A file of the same name is replaced only when
// the run's answer says so; "keepboth" puts it under the first free name "name (2).ext",
// "name (3).ext", ... beside it.
class BatchCopyWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchCopyWorker();

    // A new file has no thumbnail yet; only a replaced one is marked outdated, by the worker
    // itself (a store commit per file would also force the copied bytes out to disk).
    bool refreshesThumbnail() const override { return false; }
    bool canKeepBoth() const override { return true; }

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;

private:
    void keepBoth(const QString& src, const QString& dst, bool move);
};
