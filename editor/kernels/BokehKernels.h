#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Lens-shape blur: mode 1 counts the bright pixels around every pixel into "lights"; mode 0
// convolves overlapping tiles with the aperture's spectrum through the FFT.
void kernelBokehBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
