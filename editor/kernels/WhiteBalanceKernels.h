/*
 * Declares the white balance kernels, which share one signature: two work on a float Lab table,
 * the other three on image rows, with their parameters passed by name in the band map.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelAbSumOfLab(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelAWBwithLab(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelAWBwithGrayworld(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelAWBwithQM(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelAWBwithXYZ(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
