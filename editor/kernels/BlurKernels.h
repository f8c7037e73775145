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

// The levels "BlurAlpha8" gives triangle sums at a whole radius d (1 to 12) by a 16-bit multiply,
// floor(S / (d + 1)^2 + 1/2) as the single-precision division; vector picks the AVX2 form. False
// where the form does not exist (another radius, or no AVX2 for vector). For tests.
bool tentLevelsByMultiply(const quint16* sums, int n, int d, uchar* out, bool vector);

// The integer weights of "GaussianBlur" for a radius, offsets -e..e (exposed for tests).
QVector<int> gaussianBlurWeights(float radius);
