/*
 * Declares the dehazing steps: the darkest-channel plane, the CPU steps, and the entry that
 * chooses between GPU and CPU.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelDehazeDarkest(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelDehazeNogpu(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelDehaze(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
