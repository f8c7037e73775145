#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Smoothed value lattice noise in (-1, 1] at an integer point; depends only on the point.
float smoothLatticeNoise(int x, int y);

void kernelGlass(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelGlassTile(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelGlowBall(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelHalos(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
