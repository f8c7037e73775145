#pragma once

#include "editor/filter/FilterWorker.h"

#include <QString>

// Runs one named kernel over the rows with the request's parameters as they are.
class FilterSimpleWorker : public FilterWorker {
public:
    explicit FilterSimpleWorker(const QString& kernel);
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    QString kernel() const { return m_kernel; }

private:
    QString m_kernel;
};
