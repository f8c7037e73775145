#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// One à trous smoothing of a line: out[i] = 2 x[i] + x[i - spacing] + x[i + spacing], unnormalised,
// the line mirrored at both ends (again and again where the spacing is longer than the line).
// in and out hold count samples, stride floats apart in "in" and packed in "out".
void atrousLine(const float* in, int count, int stride, qint64 spacing, float* out);

void kernelDenoiseYCC(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
