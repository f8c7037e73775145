#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The local-contrast steps of the HDR look: the saved copy of the colour bytes, grey mean plane,
// its recursive smoothing, the (pixel, mean) table lookup and the saturation correction against
// the saved copy.
void kernelHDRCopy(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHDRMean(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHDRBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHDRLookup(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHDRSaturation(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
