/*
 * Declares one filter kernel, called with a request, a band and a worker.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelWeightedMedian(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
