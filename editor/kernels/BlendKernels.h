/*
 * Declares four blend kernels that share one signature, so one function pointer type fits them
 * all.
 */
#pragma once

#include <QVariantMap>

/* Forward declarations suffice for pointer parameters; code that dereferences them needs the full
   definitions. */
class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelBlend(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelBlendBloom(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelBlendColor(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelBlendImage(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
