/*
 * Declares two filter kernels with one call shape: the request, the band's parameters, the worker.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelStainedGlass(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelStipple(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
