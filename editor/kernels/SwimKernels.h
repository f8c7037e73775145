#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Water displacements: "Swim" by Perlin turbulence, "Underwater" by sums of sines.
void kernelSwim(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelUnderwater(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
