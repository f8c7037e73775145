#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Inverse mapping through a FilterTransformEngine, laid over the engine's background.
void kernelTransform(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
