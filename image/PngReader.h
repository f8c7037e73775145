#pragma once

#include <QImage>

class QIODevice;

namespace IMG {

// Decodes the PNG on the device from its position into the picture Qt's PNG handler gives (its
// formats per colour type and depth, palette and transparency, resolution, the texts before the
// image data, the colour space of its profile, sRGB or gamma chunk), row by row: the request's
// cancel and a ceiling on the bytes the rows take are checked as it goes, and the reading stops
// after the last row, so data past it is neither inflated nor waited on: a file whose rows are
// all there opens whatever follows them. Null when the data is damaged or short; when it stopped
// on the ceiling or a cancel, why is set to the reason ("image/toocostly", "image/cancelled"),
// also given to DecodeControl::stop. With truncated given, a file that ends inside its rows gives
// the rows it has (the rest transparent black) and sets it.
// When reduced is smaller than the picture and its rows are not interlaced, the rows are
// reduced to that size as they are decoded (RowScaler), so only a row and the reduced picture
// are held; the picture is then in the format Qt's smooth scaling gives. An interlaced one is
// read only as far as the passes whose grid (pngPassGrid) still holds reduced, and that grid
// reduced the rest of the way; when no grid does, it comes whole.
// A file cut short gives every row its bytes hold: the last of the data is fed to libpng a byte
// at a time.
QImage readPng(QIODevice* device, const char** why = nullptr, const QSize& reduced = QSize(),
               bool* truncated = nullptr);

// Bytes readPng holds at once reducing a PNG of this size and depth to reduced (libpng's rows,
// the row decoded, the passes' grid of an interlaced one, RowScaler's sums and the reduced
// picture).
quint64 pngReducedReadBytes(const QSize& full, int depth, bool interlaced, const QSize& reduced);

// The grid of the Adam7 passes an interlaced PNG of this size is reduced to reduced from: 8
// (the first pass), 4 (the first three), 2 (the first five), each the coarsest whose every
// grid-th pixel of every grid-th row still covers reduced; 1 when none does.
int pngPassGrid(const QSize& full, const QSize& reduced);

// The bytes readPng lets the rows of a PNG of this header take from the device (chunk framing
// included) before it stops with "image/toocostly".
quint64 pngRowByteCeiling(quint64 w, quint64 h, int depth, int colourType, bool interlaced);

} // namespace IMG
