/*
 * Declares the two-phase stroke kernel, which works on one band.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelStrokes(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
