#pragma once

#include "tools/batch/BatchWorker.h"

// Turns or flips each file in place, losslessly for JPEG, keeping its file times.
class BatchRotateWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchRotateWorker();

    void setBackup(bool on) { m_backup = on; }

public slots:
    void process(QString srcFilePath, QVariantMap parameters) override;

private:
    bool m_backup = false;
};
