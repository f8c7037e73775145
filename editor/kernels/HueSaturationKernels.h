#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelHueSaturation(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHSV2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// Weight 0..1 of a hue in the soft range hr0..hr3 (full weight from hr1 to hr2), read going
// round the hue circle from hr0.
float hueRangeWeight(int hue, int hr0, int hr1, int hr2, int hr3);
