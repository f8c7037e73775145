#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Between 32-bit pixels and three-float working images (blue, green, red, 0..255).
// "HDRConvertImage": source bytes 0, 1, 2 into the float buffer "dst" (three floats a pixel).
void kernelHDRConvertImage(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// "ImageStacksResult": the CV_32FC3 matrix "src" into opaque destination pixels.
void kernelImageStacksResult(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// "ImageStacksGray": grey of the 3-channel matrix "src" divided by "div" into the 1-channel "dst".
void kernelImageStacksGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// "ImageStacksResize": "src" resampled into "dst" (nearest 0 or bilinear 3, mirrored borders).
void kernelImageStacksResize(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// "ImageStacksFunc": the loop body "invoker" over the band's items, one item at a time.
void kernelImageStacksFunc(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
