#pragma once

#include <QVariantMap>
#include <QtGlobal>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

void kernelLabDistance(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);

// What a flood fill needs to know of each pixel before it starts, one byte a pixel: whether the
// pixel passes, its mask byte non-zero and its distance from the reference (the distance of
// "type", as a float) under the limit compared in single precision (kFloodPassFloat) and in
// double precision (kFloodPassDouble). Distances come from the Lab table when one is given, else
// from the pixels; they are stored as well when distances is set.
struct LabFloodPass {
    static constexpr uchar kFloodPassFloat = 1;
    static constexpr uchar kFloodPassDouble = 2;

    const uchar* pixels = nullptr; // 32-bit rows
    qsizetype pixelStride = 0;
    const float* lab = nullptr; // three floats a pixel, rows of width pixels
    const uchar* mask = nullptr;
    qsizetype maskStride = 0;
    uchar* flags = nullptr; // width bytes a row
    float* distances = nullptr;
    int width = 0;
    int height = 0;
    int type = 1;
    float L0 = 0, a0 = 0, b0 = 0;
    double upper = 0;
};

// Rows start..end of a pass on the calling thread.
void labFloodPassRows(const LabFloodPass& pass, int start, int end);
// The same in row bands: "floodPass" points at the LabFloodPass.
void kernelLabFloodPass(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
