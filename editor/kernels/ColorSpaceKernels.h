#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// One row of 32-bit pixels as L*a*b* triples, exactly as ColorUtil::rgbToLab gives them (and Rgb2LAB).
void rgbRowToLab(const quint32* in, float* out, int width);

// The roads of the Rgb2HSV rows: the plain per-pixel conversion and its vector forms, which
// give the same bytes. The kernel runs the widest the processor has.
enum class HsvRoad { Plain, Avx2, Avx512 };
bool hsvRoadAvailable(HsvRoad road);
HsvRoad widestHsvRoad();
// One row of 32-bit pixels as Rgb2HSV encodes them, through road (the plain one where the
// processor lacks it).
void rgbRowToHsv(const quint32* in, quint32* out, int width, HsvRoad road);

void kernelRgb2LAB(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelLAB2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YCC(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YUV601(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2YUV(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelRgb2HSV(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYCC2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYUV2Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
void kernelYUV6012Rgb(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
