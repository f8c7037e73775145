/*
 * Declares two band kernels that reduce an image to black and white or table-driven greys.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelThreshold(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelThresholdOtsu(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
