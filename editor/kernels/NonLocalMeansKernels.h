/*
 * Declares the denoising kernel, which adds undivided sums and counts into its band's rows.
 */
#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelNLM(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
