/*
 * Declares four band kernels with one shared signature: the request, a QVariantMap of parameters
 * and the worker. Both types are forward-declared, so code that looks inside them needs their own
 * headers.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelChromakey(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelChromakeyBW(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelChromakeyDistance(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelChromakeyDistanceCut(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
