#pragma once

#include "editor/filter/FilterThreadWorker.h"

#include <QHash>
#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The mirror rule of the stack kernels along an axis of n samples: below the start the edge
// sample is not repeated (-1 reads 1), past the end it is (n reads n - 1). Positions further
// out keep reflecting, so no index ever leaves the axis.
inline int imageStackMirror(int i, int n)
{
    if (n <= 1)
        return 0;
    for (int k = 0; k < 8; ++k) {
        if (i < 0)
            i = -i;
        if (i >= n)
            i = 2 * n - 1 - i;
        if (i >= 0 && i < n)
            return i;
    }
    return i < 0 ? 0 : n - 1;
}

// Between 32-bit pixels and three-float working images (blue, green, red, 0..255).
// "HDRConvertImage": source bytes 0, 1, 2 into the float buffer "dst" (three floats a pixel).
void kernelHDRConvertImage(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// "ImageStacksResult": the CV_32FC3 matrix "src" into opaque destination pixels.
void kernelImageStacksResult(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// Adds the image-stack kernels to a band thread's kernel table: the pyramid building blocks
// ("ImageStacksConv", "ImageStacksExpand", "ImageStacksReduce", "ImageStacksResize",
// "ImageStacksZero"), grey conversion, image comparison and loop bodies ("ImageStacksGray",
// "ImageStacksPSNR", "ImageStacksFunc") and the focus-stack selection ("FocusStacksArgmax",
// "ISLaplacianResult").
void registerImageStackKernels(QHash<QString, FilterKernelEntry>& kernels);
