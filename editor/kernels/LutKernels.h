#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelLut(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLutY(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLut3D(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
