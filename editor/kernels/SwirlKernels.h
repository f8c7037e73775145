#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Distortions around a centre point: "Swirl" twists, "Wave" ripples along the radius,
// "ZoomBlur" averages 32 samples towards the centre.
void kernelSwirl(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelWave(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelZoomBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
