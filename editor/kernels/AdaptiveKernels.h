#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The colour deviation over the 5 x 5 window around (x, y), clipped to the image: the square root
// of the summed squared red, green and blue differences from their means over 3 x the pixel count.
double windowColourDeviation(const quint32* pixels, int x, int y, int width, int height);

void kernelAdaptiveSmooth(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelAdaptiveThreshold(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelAdaptiveThresholdGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
