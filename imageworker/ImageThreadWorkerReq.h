#pragma once

#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <atomic>

// One run of one image kernel. It lives in the caller's frame for the duration of the call.
struct ImageThreadWorkerReq {
    static constexpr int MaxBands = 16;

    // Band map k is read by band thread k; only the first bandCount are filled. Each is the
    // caller's map plus "threadIndex", "startN" and "endN".
    QVariantMap bandMaps[MaxBands];
    int bandCount = 0;
    // Threads that run the kernel: max(1, min(threads, bandCount)).
    int activeCount = 0;
    int progressFrom = 0;
    int progressTo = 100;
    QString kernelName;
    // Kernels hold it around every write to a result that all bands share.
    QMutex mutex;
    // Units a kernel's bands have taken so far, for kernels that hand out their work as the bands
    // ask for it rather than by band.
    std::atomic<int> taken{0};
};

Q_DECLARE_METATYPE(ImageThreadWorkerReq*)
