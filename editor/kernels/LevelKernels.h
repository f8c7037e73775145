/*
 * Declares two row-band kernels: a constant shift of the colours and a local levels stretch.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelLeveltest(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLocalLevelEnhancement(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
