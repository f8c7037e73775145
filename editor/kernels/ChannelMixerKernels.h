/*
 * Declares the kernel that remixes colour channels by percentage weights.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelChannelMixer(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
