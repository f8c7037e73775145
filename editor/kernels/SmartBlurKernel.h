#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Edge-preserving separable blur: "pass" 1 filters the source rows into the destination, any
// other pass filters the destination columns in place.
void kernelSmartBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
