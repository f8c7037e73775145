/*
 * Declares three band kernels with one shared signature; request and worker are passed by pointer,
 * so forward declarations suffice here.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelNewsprint(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelNoise(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelPaper(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
