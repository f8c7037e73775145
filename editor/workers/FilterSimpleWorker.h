#pragma once

#include "editor/filter/FilterWorker.h"

#include <QList>
#include <QString>

// Runs one named kernel over the rows with the request's parameters as they are.
class FilterSimpleWorker : public FilterWorker {
public:
    explicit FilterSimpleWorker(const QString& kernel);
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    QString kernel() const { return m_kernel; }
    // Keeps a stored numeric parameter inside [minimum, maximum] before the kernel reads it; a
    // value that is not a finite number is dropped, so the kernel reads it as missing.
    void setParameterRange(const QString& key, double minimum, double maximum);

private:
    struct Range {
        QString key;
        double minimum;
        double maximum;
    };
    QString m_kernel;
    QList<Range> m_ranges;
};
