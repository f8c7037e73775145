#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The blend percentage of a fill mask byte (0 inside, 255 outside) under a brush opacity 0..255.
int bucketStrength(int maskByte, int opacity);

void kernelBucketCompress(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelBucketRestore(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelBucketUpdate(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// Off, the colour fill takes its plain road only (tests compare the two).
void setBucketVectorRoads(bool enabled);
