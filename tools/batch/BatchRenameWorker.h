#pragma once

#include "tools/batch/BatchWorker.h"

// Moves each file to the destination of its pair, and back on restore. A taken name is never
// replaced unless the user chose to overwrite it.
class BatchRenameWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchRenameWorker();

    bool canRestore() const override { return true; }

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;
    void restore(QString srcFilePath, QString dstFilePath) override;
};
