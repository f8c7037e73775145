#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// One stage of a lens profile correction through the caller's lensfun modifier ("modifier"):
// "vignetting" in place on the destination, "distortion" (lateral colour) or "geometry" from
// the source.
void kernelLensfun(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
