#pragma once

#include "editor/filter/FilterWorker.h"

#include <QHash>
#include <QString>

// Runs a "filterList" ({"id", "parameters"} maps) through registered workers and folds their
// per-colour mappings into one 3D table: each colour part runs once on the identity HALD
// picture, the parts that need the real picture run on it in list order, and the table is
// applied last in one pass.
class Filter3DlutManagerWorker : public FilterWorker {
public:
    // How a registered worker takes part: on the HALD picture only, on the real picture only,
    // or both, told apart by "lut3dmode".
    enum Kind { HaldOnly = 0, RealOnly = 1, HaldAndReal = 2 };

    Filter3DlutManagerWorker();
    ~Filter3DlutManagerWorker() override;

    // Takes the worker over; an earlier worker of that name is replaced and deleted.
    void registerWorker(const QString& name, FilterWorker* worker, int kind);
    FilterWorker* registeredWorker(const QString& name) const;
    // The kind code stored with the name; -1 when none is registered.
    int kind(const QString& name) const;

    void resetCache(const QVariant& hint) override;
    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

private:
    struct Entry {
        FilterWorker* worker = nullptr;
        int kind = -1;
    };
    QHash<QString, Entry> m_workers;
};
