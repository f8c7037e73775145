#pragma once

#include "imageworker/ThreadUtil.h"
#include "raw/kernels/RawKernelTable.h"

#include <QVariantMap>

// Runs a raw kernel through the image worker's real pool with its thread count forced, so the
// range is cut into that many bands (fewer when count is smaller).
inline void runRawKernel(const QString& name, const QVariantMap& parameters, int count, int threads)
{
    RawKernels::registerSensorKernels();
    ThreadUtil::setImageWorkerThreadCount(threads);
    ThreadUtil::runImageKernel(name, parameters, count);
    ThreadUtil::setImageWorkerThreadCount(0);
}

inline QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}
