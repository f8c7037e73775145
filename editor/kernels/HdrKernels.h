#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The local-contrast steps of the HDR look: grey mean plane, its recursive smoothing and the
// (pixel, mean) table lookup.
void kernelHDRMean(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHDRBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHDRLookup(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
