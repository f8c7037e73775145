/*
 * Declares the histogram median and histogram bilateral kernels, which share one signature:
 * request, settings map and worker.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelHistogramMedian(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHistogramBilateral(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
