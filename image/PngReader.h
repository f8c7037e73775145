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
// are held; the picture is then in the format Qt's smooth scaling gives.
QImage readPng(QIODevice* device, const char** why = nullptr, const QSize& reduced = QSize(),
               bool* truncated = nullptr);

// Bytes readPng holds at once reducing a PNG of this width and depth to reduced by its rows
// (libpng's rows, the row decoded, RowScaler's sums and the reduced picture).
quint64 pngReducedReadBytes(quint64 width, int depth, const QSize& reduced);

// The bytes readPng lets the rows of a PNG of this header take from the device (chunk framing
// included) before it stops with "image/toocostly".
quint64 pngRowByteCeiling(quint64 w, quint64 h, int depth, int colourType, bool interlaced);

} // namespace IMG
