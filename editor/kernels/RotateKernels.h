/*
 * Declares the free-angle and right-angle rotation kernels, which blend source pixels over
 * destination rows.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelRotate(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRotate90x(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
