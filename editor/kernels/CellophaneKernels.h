#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Misregistered film: red and alpha stay, green and blue come from two shifted pixels, mirrored
// back at the right and bottom edges.
void kernelCellophane(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
