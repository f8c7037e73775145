#pragma once

#include "raw/kernels/RawKernelTable.h"

#include <QMutex>
#include <QVariantMap>

#include <algorithm>
#include <thread>
#include <vector>

// Runs a raw kernel as the image worker does, with a forced number of band threads: [0, count)
// cut into at most `threads` bands (the first count % bands one unit longer), every band on its
// own thread at once, one request mutex for the merges.
inline void runRawKernel(const QString& name, const QVariantMap& parameters, int count, int threads)
{
    const RawKernelBody body = RawKernels::body(name);
    if (!body || count <= 0)
        return;
    const int f = count / threads;
    const int bands = f < 1 ? count : threads;
    const int rest = count - f * bands;
    QMutex merge;
    std::vector<std::thread> running;
    for (int k = 0; k < bands; ++k) {
        const int start = k * f + std::min(k, rest);
        const int end = k == bands - 1 ? count : start + f + (k < rest ? 1 : 0);
        QVariantMap band = parameters;
        band.insert(QStringLiteral("threadIndex"), k);
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        running.emplace_back([body, band, &merge] { body(band, &merge); });
    }
    for (std::thread& t : running)
        t.join();
}

inline QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}
