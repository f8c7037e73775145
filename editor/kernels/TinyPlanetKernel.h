#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Bends a panorama into a disc: columns become angles, rows distances from the centre.
void kernelTinyPlanet(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
