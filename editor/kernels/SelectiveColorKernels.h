/*
 * Declares the selective colour kernel, which takes its settings from the band.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelSelectiveColor(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
