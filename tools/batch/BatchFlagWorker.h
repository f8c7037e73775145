#pragma once

#include "tools/batch/BatchWorker.h"

// Sets the flag value of each file in the thumbnail database.
class BatchFlagWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchFlagWorker();

    bool refreshesThumbnail() const override { return false; }

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;
};
