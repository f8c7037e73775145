#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The darkness overlay of an elliptic spotlight with a soft edge, and its 8-bit beam mask.
void kernelLightbeam(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// Scales the destination's alpha by the square of a beam mask.
void kernelLightbeamMask(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// Recolours a flare picture in HSV, optionally tinted.
void kernelLensflarePrepare(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
