/*
 * Declares the masked type fill and the luminance texture, both run on one band of rows.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelTypeMask(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelTexture(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
