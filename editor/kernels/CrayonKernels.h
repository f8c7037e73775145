/*
 * Declares two picture effects that share one signature and work on a band of rows.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelCrayon(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelCrystallize(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
