#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Moving average over a square window: "pass" 1 averages rows into "buf", any other pass
// averages the columns of "buf" into the destination.
void kernelBoxBlur(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
