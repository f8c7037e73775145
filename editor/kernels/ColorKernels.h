/*
 * Declares the colour kernels, which share one signature, and the function that sorts a colour
 * matrix by the cheapest way to evaluate it. The class number is also what the matrix kernel
 * passes to its GPU program.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelColorBalance(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelColorBalanceLut(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelColorEmphasis(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelColorMatrix(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelColorize(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// How "ColorMatrix" evaluates a matrix: 0 plain scale, 1 scale and offset, 2 grey, 3 full.
int colorMatrixClass(const float m[4][5]);
