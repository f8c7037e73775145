#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QObject;

namespace ThreadUtil {

// Runs the image kernel `name` over [0, count) on a pool built for this call (its band threads
// parked ones of the process, BandThread), one band per thread, each band given the parameters plus "threadIndex", "startN" and "endN"; returns when
// every band has finished. An unknown name or a count below 1 does nothing.
void runImageKernel(const QString& name, const QVariantMap& parameters, int count);

// The same with the progress range [progressFrom, progressTo]: when receiver is set, the pool's
// averaged progress reaches its slot (a SLOT() signature) on the reporting band thread while
// the pool's lock is held, so the slot must not call back into the pool.
void runImageKernel(const QString& name, const QVariantMap& parameters, int count, int progressFrom,
                    int progressTo, QObject* receiver = nullptr, const char* slot = nullptr);

// Runs body(start, end) over [0, count) split into bands on a thread pool kept for the process
// (not the per-call pool of the kernels), the first band on the calling thread; returns when
// every band has finished.
void runBands(int count, const std::function<void(int start, int end)>& body);
// As runBands, but the threads take runs of about a quarter of a band from a shared count until
// none are left, so a thread held up on a busy machine holds up only the run it has taken (or
// none, if it starts late); returns when every unit has been done. For bodies whose result does
// not depend on how [0, count) is split.
void runBandsShared(int count, const std::function<void(int start, int end)>& body);

// The number of band threads of a pool: max(1, min(ideal thread count, 16)), or the count set
// with setImageWorkerThreadCount.
int imageWorkerThreadCount();

// Fixes the pools' thread count (1..16) for comparisons and tests; 0 returns to the machine's.
void setImageWorkerThreadCount(int threads);

} // namespace ThreadUtil
