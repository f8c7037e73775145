#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelFlip(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
