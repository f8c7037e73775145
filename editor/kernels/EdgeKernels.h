#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Sobel edge strength per colour channel, dark edges on white; a GPU run drives "sobeledge.cl".
void kernelSobelEdge(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
// Sobel edge strength of the red byte as grey, optionally with the gradient directions.
void kernelSobelEdgeGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
