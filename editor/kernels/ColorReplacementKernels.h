/*
 * Declares the kernel that replaces one colour by another.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelColorReplacement(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
