/*
 * Declares two filter kernels that take a request, one band's parameters and a worker.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelMosaic(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelMosaicTriangle(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
