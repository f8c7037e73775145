#pragma once

#include "editor/filter/FilterWorker.h"

#include <QHash>
#include <QString>

// Worker of the basic mode's colour presets: holds the workers of the preset kinds by name and
// runs a "filterList" ({"id", "parameters"} maps) through them in order.
class Filter3DlutManagerWorker : public FilterWorker {
public:
    Filter3DlutManagerWorker();
    ~Filter3DlutManagerWorker() override;

    // Takes the worker over; an earlier worker of that name is replaced and deleted.
    void registerWorker(const QString& name, FilterWorker* worker, int kind);
    FilterWorker* registeredWorker(const QString& name) const;
    // The kind code stored with the name; -1 when none is registered.
    int kind(const QString& name) const;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

private:
    struct Entry {
        FilterWorker* worker = nullptr;
        int kind = -1;
    };
    QHash<QString, Entry> m_workers;
};
