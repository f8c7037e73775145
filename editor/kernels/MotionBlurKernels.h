#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Blurs along paths: "MotionBlur" along a line against "angle", "RadialBlur" along an arc
// around "pointparameters"' centre.
void kernelMotionBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRadialBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
