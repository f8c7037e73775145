/*
 * Declares the edge-keeping blur kernel for bands of rows.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelSurfaceBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
