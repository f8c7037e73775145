#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// One row of 32-bit pixels as L*a*b* triples, exactly as ColorUtil::rgbToLab gives them (and Rgb2LAB).
void rgbRowToLab(const quint32* in, float* out, int width);

void kernelRgb2LAB(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLAB2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YCC(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YUV601(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YUV(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2HSV(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYCC2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYUV2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYUV6012Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
