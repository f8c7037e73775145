#pragma once

#include "tools/batch/BatchWorker.h"

// Copies each file beside itself under the next free numbered name.
class BatchDuplicateWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchDuplicateWorker();

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;
};
