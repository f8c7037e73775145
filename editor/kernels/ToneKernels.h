/*
 * Declares tone and colour kernels that share one signature: the request holds the images, the
 * band map carries the settings and row range, and the worker runs the rows.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelVibrance(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelVignette(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelWhiteBalance(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelWhiteBlack(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelTest(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
