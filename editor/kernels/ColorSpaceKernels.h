#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelRgb2LAB(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLAB2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YCC(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YUV601(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YUV(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2HSV(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYCC2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYUV2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYUV6012Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
