#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelHistEqualization(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHistEqualizationCPU(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// Lets "calc" and "apply" use their AVX2 forms where the processor has them (the default); both
// forms give the same table and pixels. For tests and benchmarks.
void setHistEqualizationVectorRoads(bool enabled);
