/*
 * Declares three filter kernels with one shared signature; forward declarations are enough because
 * request and worker are passed by pointer.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelIllusion(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelJitter(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelKaleidoscope(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
