#pragma once

#include "tools/batch/BatchWorker.h"

// Writes each file in another format through the base save road.
class BatchFormatWorker : public BatchWorker {
    Q_OBJECT
public:
    BatchFormatWorker();

protected:
    bool skipsSameFile() const override { return true; }
    int outputFormat(const QVariantMap& parameters, const QString& sourceFormat, QString& format,
                     QString& extension) override;
};
