#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// The band steps of shadow removal over three-float images (cv::Mat, CV_32FC3): the block
// clustering into the shadow map, the search for the pixel nearest the reference paper colour,
// the map's normalising to that colour and the division of the photo by the map. Bands are
// rows ("startN", "endN").
void kernelRemoveShadow(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRemoveShadowIndex(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRemoveShadowNormalize(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRemoveShadowApplymap(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
