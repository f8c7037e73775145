#pragma once

#include <QImage>
#include <QVector>

class FilterThreadWorker;

// Table of a smooth image scale: an enlarged axis is interpolated bilinearly with 8-bit weights,
// a reduced axis is area-averaged with 14-bit weights.
struct ScaleInfo {
    struct Axis {
        int shift = 0;          // weights of one output sum to 1 << shift
        QVector<int> offset;    // per output index: first tap in index/weight, size outputs + 1
        QVector<int> index;     // source index of each tap
        QVector<int> weight;    // weight of each tap
    };
    const uchar* bits = nullptr;
    int bytesPerLine = 0;
    int srcWidth = 0;
    int srcHeight = 0;
    int dstWidth = 0;
    int dstHeight = 0;
    Axis x;
    Axis y;
};

// The source must be ARGB32 (premultiplied) and stay alive while the table is used.
// Null for empty sizes or when memory runs out.
ScaleInfo* calcScaleInfo(const QImage& source, int dstWidth, int dstHeight);
void freeScaleInfo(ScaleInfo* info);

// Writes destination rows [firstRow, endRow) of the scale; with a context it steps the band
// progress by one row after each row and stops after the row at which a cancel is seen.
void smoothScaleRows(const ScaleInfo* info, quint32* dest, int dxx, int dyy, int dx, int dy, int dw, int dh,
                     int dow, int sow, int firstRow, int endRow, FilterThreadWorker* context);
