#pragma once

#include <QVariantMap>
#include <QVector>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Separable blurs run as a row pass ("pass" 1) and then a column pass ("pass" 2).
void kernelBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelBlurGray(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelBlurAlpha8(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelGaussianBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// Lets "GaussianBlur" use its 16-bit vector form where the processor has one (the default);
// both forms give the same pixels. For tests and benchmarks.
void setGaussianIntegerPath(bool enabled);

// The integer weights of "GaussianBlur" for a radius, offsets -e..e (exposed for tests).
QVector<int> gaussianBlurWeights(float radius);
