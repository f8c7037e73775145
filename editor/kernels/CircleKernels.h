/*
 * Declares the circle warp kernel, whose band map picks the effect.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelCircle(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
