#pragma once

#include <QList>
#include <QString>

class FilterBatchParameter;

// One filter step handed from the batch panel to the pipeline: the stage's name (also the name of
// its worker) and the panel's parameter objects of that stage, which the panel keeps owning.
class BatchFilterStep {
public:
    BatchFilterStep() = default;
    BatchFilterStep(const QString& name, const QList<FilterBatchParameter*>& parameters)
        : filterName(name), parameterList(parameters)
    {
    }

    QString filterName;
    QList<FilterBatchParameter*> parameterList;
};
