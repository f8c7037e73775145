/*
 * Declares four scaling kernels that share one signature: the request, the band's settings map and
 * the worker, so switching between them leaves the arguments unchanged.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelScale(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelScaleQt(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelScaleDownSupersample(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelScaleUpLanczos(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
