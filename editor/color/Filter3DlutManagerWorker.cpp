#include "editor/color/Filter3DlutManagerWorker.h"

#include <QList>
#include <QVariantList>

#include <algorithm>

Filter3DlutManagerWorker::Filter3DlutManagerWorker() = default;

Filter3DlutManagerWorker::~Filter3DlutManagerWorker()
{
    for (const Entry& entry : qAsConst(m_workers))
        delete entry.worker;
}

void Filter3DlutManagerWorker::registerWorker(const QString& name, FilterWorker* worker, int kind)
{
    FilterWorker* previous = m_workers.value(name).worker;
    m_workers.insert(name, Entry{worker, kind});
    if (previous && previous != worker)
        delete previous;
}

FilterWorker* Filter3DlutManagerWorker::registeredWorker(const QString& name) const
{
    return m_workers.value(name).worker;
}

int Filter3DlutManagerWorker::kind(const QString& name) const
{
    return m_workers.value(name).kind;
}

QImage Filter3DlutManagerWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                         int progressTo)
{
    // Each listed entry runs on the image in turn; gathering the colour part into one table
    // comes later, so every registered worker still does its whole work here.
    struct Step {
        FilterWorker* worker;
        QVariantMap parameters;
    };
    QList<Step> steps;
    const QVariantList list = parameters.value(QStringLiteral("filterList")).toList();
    for (const QVariant& value : list) {
        const QVariantMap entry = value.toMap();
        FilterWorker* worker = registeredWorker(entry.value(QStringLiteral("id")).toString());
        const QVariantMap stepParameters = entry.value(QStringLiteral("parameters")).toMap();
        if (worker && !stepParameters.isEmpty())
            steps.append(Step{worker, stepParameters});
    }
    QImage result = image;
    const int span = std::max(0, progressTo - progressFrom);
    for (int i = 0; i < steps.size(); ++i) {
        if (isCanceled())
            break;
        steps[i].worker->setController(controller());
        const int from = progressFrom + span * i / steps.size();
        const int to = progressFrom + span * (i + 1) / steps.size();
        const QImage next = steps[i].worker->process(result, steps[i].parameters, from, to);
        // A step that gives nothing back leaves the image as the earlier steps made it.
        if (!next.isNull())
            result = next;
    }
    return result;
}
