#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelLabDistance(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
