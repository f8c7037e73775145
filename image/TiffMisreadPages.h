#pragma once

#include <QImage>
#include <QSize>

struct tiff;

namespace IMG {

struct TiffLayout;

// Whether Qt's TIFF handler decodes the page wrongly: 16-bit RGB or RGBA whose samples lie in
// separate planes, which it takes as the first plane's samples interleaved; and grey and alpha
// of 8 or 16 bits in any layout, whose alpha it leaves out (and whose tiles it misplaces).
bool isTiffMisreadPage(const TiffLayout& layout);

// The layout isTiffMisreadPage asks of a directory as libtiff read it: its bits, samples,
// planar configuration and photometric (read set, the rest left at their defaults).
TiffLayout tiffReadLayout(quint64 bits, quint64 samples, quint64 planar, quint64 photometric);

// Whether readTiffMisreadPage reads the page of such a TIFF (tif, at its page), asked before any
// pixel is read: unsigned or signed samples (floating point is left to Qt's handler), a size,
// and strips or tiles of the sizes its samples take. The pages it does not read go to Qt's
// handler; a page past the decode limit or with a tile larger than a real photo it takes, and
// refuses.
bool tiffMisreadPageTaken(tiff* tif);

// The page of such a TIFF read through libtiff (tif, at its page), with the page's resolution and
// colour profile: RGB as RGBX64, RGBA as RGBA64; grey and alpha with the grey in red, green and
// blue, as RGBA64 for 16 bits and ARGB32 for 8; associated alpha in the premultiplied form of
// each. Null on any failure, *why set to the reason's text key where it is known
// ("image/cancelled", "image/toocostly", "image/decodefailed"). readTiffPage opens the page.
// When reduced is smaller than the page, the page is read a band of rows at a time (a row, a
// strip of each plane, a row of tiles) and reduced to that size as the bands come (RowScaler):
// only a band and the reduced picture are held, in the format Qt's smooth scaling gives.
QImage readTiffMisreadPage(tiff* tif, const char** why, const QSize& reduced = QSize());

// Bytes readTiffMisreadPage holds at once reducing a page of this layout to reduced.
quint64 tiffReducedReadBytes(const TiffLayout& layout, const QSize& reduced);

} // namespace IMG
