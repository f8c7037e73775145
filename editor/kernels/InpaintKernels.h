/*
 * Declares the entry point that runs one band of inpainting mask work.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelInpaint(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
