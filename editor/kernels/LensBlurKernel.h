#pragma once

#include <QVariantMap>
#include <QVector>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Mean over a disc of "radius" pixels, clipped to the image.
void kernelLensBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// Half-widths of the disc of radius r, one per row offset 0..r (exposed for tests).
QVector<int> lensBlurHalfWidths(int radius);
