/*
 * Declares the band kernels that blend in a filtered picture and scale pixel opacity.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelMaskBlend(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelOpacity(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
