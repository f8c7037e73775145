#pragma once

#include <QImage>

class QIODevice;

namespace IMG {

struct TiffLayout;

// Whether Qt's TIFF handler decodes the page wrongly: 16-bit RGB or RGBA whose samples lie in
// separate planes, which it takes as the first plane's samples interleaved; and grey and alpha
// of 8 or 16 bits in any layout, whose alpha it leaves out (and whose tiles it misplaces).
bool isTiffMisreadPage(const TiffLayout& layout);

// The page of such a TIFF read through libtiff, with the page's resolution and colour profile:
// RGB as RGBX64, RGBA as RGBA64; grey and alpha with the grey in red, green and blue, as RGBA64
// for 16 bits and ARGB32 for 8; associated alpha in the premultiplied form of each. The device
// is read as it is given: a BoundedDevice holds the ceiling and the cancel. Null on any failure,
// *why set to the reason's text key where it is known ("image/cancelled", "image/toocostly",
// "image/decodefailed"). The device's position is kept.
QImage readTiffMisreadPage(QIODevice* device, int page, const char** why);

} // namespace IMG
