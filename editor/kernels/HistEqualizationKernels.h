#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelHistEqualization(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHistEqualizationCPU(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
