#pragma once

#include <QImage>

class FilterThreadWorker;

// Tables of the area-averaging smooth scale: an enlarged axis is interpolated with 8-bit
// weights, a reduced axis is averaged with 14-bit weights. Released only by freeScaleInfo.
struct ScaleInfo {
    int* xpoints = nullptr;           // source column of each destination column
    const uint** ypoints = nullptr;   // source row start of each destination row
    int* xapoints = nullptr;          // horizontal weights (only when asked for)
    int* yapoints = nullptr;          // vertical weights
    int xup_yup = 0;                  // bit 0: enlarging horizontally, bit 1: vertically
    // Extents the rows are checked against, so a table never reads outside its source.
    int columns = 0;
    int rows = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    const uint* sourceFirstRow = nullptr;
};

// Tables for scaling the source (ARGB32, premultiplied, outliving the record) as sw x sh is to
// dw x dh; a negative dw or dh mirrors that axis. Positions are kept in 64 bits, so sources of
// 32768 pixels and more scale too. Null for empty sizes or when memory runs out.
ScaleInfo* calcScaleInfo(const QImage& source, int sw, int sh, int dw, int dh, bool weights);
// The weight array of one axis (new[]; freed with the record it goes into).
int* calcScaleWeights(int sourceLength, int destinationLength, bool up);
ScaleInfo* freeScaleInfo(ScaleInfo* info);

// Writes destination rows [firstRow, endRow) of dw columns at (dx, dy + row), using table
// entries from (dxx, dyy); with a context it steps the progress by one row after each row and
// returns at once when a cancel is seen.
void smoothScaleRows(const ScaleInfo* info, uint* dest, int dxx, int dyy, int dx, int dy, int dw, int dh, int dow,
                     int sow, int firstRow, int endRow, FilterThreadWorker* context);

// Qt's smooth scaling (QImage::scaled with Qt::SmoothTransformation) of a 32-bit picture on
// these tables, in row bands on the process's band threads, into a new work image, premultiplied.
// Other formats, equal or empty sizes and a table that cannot be made go through Qt.
QImage smoothScaled(const QImage& image, const QSize& size);
