#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace ThreadUtil {

// Runs the image worker kernel `name` over [0, count), split into bands handed to the kernel as
// "startN" and "endN", on the image worker pool; returns when every band has finished. An
// unknown name or an empty range does nothing.
void runImageKernel(const QString& name, const QVariantMap& parameters, int count);

// Runs body(start, end) over [0, count) split into bands on the image worker pool, the first band
// on the calling thread; returns when every band has finished.
void runBands(int count, const std::function<void(int start, int end)>& body);

// The number of bands runImageKernel splits a range into (at most the pool's thread count).
int imageWorkerThreadCount();

} // namespace ThreadUtil
