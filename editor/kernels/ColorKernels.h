#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelColorMatrix(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
