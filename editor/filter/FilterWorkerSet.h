#pragma once

#include <QHash>
#include <QSize>
#include <QString>

class FilterWorker;

// Name-to-worker table that owns its workers.
class FilterWorkerSet {
public:
    FilterWorkerSet();
    virtual ~FilterWorkerSet();

    // A worker inserted over a name replaces and deletes the one held there.
    void insert(const QString& name, FilterWorker* worker);
    FilterWorker* worker(const QString& name) const;
    int count() const;
    void resetCaches();
    void setImageSize(const QSize& size);
    void clear();

private:
    FilterWorkerSet(const FilterWorkerSet&) = delete;
    FilterWorkerSet& operator=(const FilterWorkerSet&) = delete;

    QHash<QString, FilterWorker*> m_workers;
};
