#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Rearranges values in place and returns the element of rank (count - 1) / 2, the lower median.
int selectMedian(int* values, int count);
// The same selection on keys, carrying payloads along; returns the payload left at that rank.
int selectMedianByKey(int* keys, int* payloads, int count);

void kernelMedianBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelMedianBlurGray3(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
