#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Counting kernels: each band counts privately and adds its table to the caller's once.
void kernelHistogram(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHistogramGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHistogramRGB(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHistogramYuv(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
