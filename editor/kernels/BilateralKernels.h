#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelBilateral(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
