#pragma once

#include <QImage>

class QIODevice;

namespace IMG {

struct TiffLayout;

// Whether Qt's TIFF handler decodes the page wrongly: 16-bit RGB, RGBA or grey and alpha whose
// samples lie in separate planes, which it takes as the first plane's samples interleaved.
bool isTiffSeparatePlanesPage(const TiffLayout& layout);

// The page of such a TIFF read plane by plane through libtiff and interleaved into the format Qt
// gives for the same page with contiguous samples (RGBX64, RGBA64 or its premultiplied form for
// associated alpha; RGB32 for grey and alpha, whose alpha Qt leaves out), with the page's
// resolution and colour profile. The device is read as it is given: a BoundedDevice holds the
// ceiling and the cancel. Null on any failure, *why set to the reason's text key where it is
// known ("image/cancelled", "image/toocostly", "image/decodefailed"). The device's position is
// kept.
QImage readTiffSeparatePlanes(QIODevice* device, int page, const char** why);

} // namespace IMG
