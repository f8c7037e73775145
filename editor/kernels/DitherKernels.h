#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelDither(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
