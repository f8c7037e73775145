#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The luminance the despeckle window sorts by: 0.2126 red, 0.7152 green, 0.0722 blue, truncated
// (white is 255).
int despeckleLuminance(quint32 pixel);

void kernelDespeckle(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
