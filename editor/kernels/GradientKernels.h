/*
 * Declares the three gradient kernels, which share one signature: the request, the band's
 * parameter map and the band's worker.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelGradientFill(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelGradientMap(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelGradientOpacity(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
