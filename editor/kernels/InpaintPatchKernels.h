/*
 * Declares the entry point that runs one band of a request.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelInpaintPatch(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
