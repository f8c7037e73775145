/*
 * Declares three kernels that replace a chosen colour by a new hue, differing in how pixels are
 * selected and recoloured.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelHueReplacement(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHueReplacementBlack(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHueReplacementSat(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
