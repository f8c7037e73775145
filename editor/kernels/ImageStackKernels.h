#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Between 32-bit pixels and three-float working images (blue, green, red, 0..255).
// "HDRConvertImage": source bytes 0, 1, 2 into the float buffer "dst" (three floats a pixel).
void kernelHDRConvertImage(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// "ImageStacksResult": the CV_32FC3 matrix "src" into opaque destination pixels.
void kernelImageStacksResult(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
