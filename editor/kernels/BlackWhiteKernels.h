#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelBWAdjust(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
