/*
 * Band kernels that write an embossed relief on CPU or GPU, blend scan luma, or mirror along x or
 * y.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelEmbossing(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelEnhanceScans(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelFlip(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
