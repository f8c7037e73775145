#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelDilate(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelDilateFloat(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelDilateGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelErode(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelErodeFloat(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelErodeGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
