/*
 * Declares the in-place table stretch kernel for bands of rows.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelStretchRGB(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
