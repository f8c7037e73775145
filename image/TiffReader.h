#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;
struct tiff;

namespace IMG {

struct TiffLayout;

// libtiff over a random-access device ("rm": read only, never mapped), on the given page; null
// when libtiff does not take it. libtiff seeks before every read, so several handles may read
// one device.
struct TiffCloser {
    void operator()(tiff* tif) const;
};
using TiffHandle = std::unique_ptr<tiff, TiffCloser>;
TiffHandle openTiff(QIODevice* device, int page);

// The page's resolution and colour profile onto picture, as Qt's handler sets them.
void setTiffPageFacts(tiff* tif, QImage* picture);

// A failed read's null picture, *why (where given) set to the reason the decode stopped for or
// "image/decodefailed".
QImage tiffReadFailed(const char** why);

// Whether readTiffPage reads pages of this layout: 1, 2, 4, 8 and 16-bit grey (either way up),
// palette, RGB, CMYK and YCbCr (JPEG-coded too), in strips or tiles of any size (a page shorter
// or narrower than its tile too), samples interleaved or in planes, unsigned or signed, and the
// pages Qt's handler reads wrong (TiffMisreadPages). Others (floating point samples, half floats
// among them, LogLuv, Lab) are left to Qt's handler.
bool tiffReaderTakes(const TiffLayout& layout);

// Whether readTiffPage reads the page on the random-access device: its layout taken
// (tiffReaderTakes), and libtiff's reading of the page one the road reads, asked as readTiffPage
// asks it before it reads a pixel (libtiff converts its samples, its rows or tiles fit the
// picture). The pages it does not read, and those libtiff does not open, are Qt's handler's:
// the header pass charges them as Qt's handler holds them, and the picture reader and the
// viewer's pages give them to it. The position is kept.
bool tiffReaderTakesPage(QIODevice* device, int page);

// The page of a TIFF read through libtiff by rows, strips or tiles, never a whole strip beside
// the picture where it can be read by rows: the pixels, the format, the resolution and the
// colour profile Qt's handler gives (1-bit grey as Mono, 8-bit grey as Grayscale8 or, when white
// is 0, Indexed8, 8-bit palette as Indexed8, 16-bit grey as Grayscale16, 16-bit RGB as RGBX64 and
// with alpha as RGBA64 or RGBA64_Premultiplied; the rest through libtiff's RGBA conversion, as
// RGB32, ARGB32 or ARGB32_Premultiplied), the pages TiffMisreadPages reads as it reads them. The
// device is read as it is given: a BoundedDevice holds the ceiling and the cancel, looked at
// between rows too. Null on any failure, *why set to the reason's text key where it is known
// ("image/cancelled", "image/toocostly", "image/decodefailed"). The device's position is kept.
// When reduced is smaller than the page, the rows go to RowScaler as they come: only a band (a
// row, a strip of a subsampled page, a row of tiles) and the reduced picture are held, in the
// format Qt's smooth scaling gives. A page tiffReaderTakesPage does not take is not read: null,
// with declined (where given) set, so the caller hands it to Qt's handler; a page that fails
// once its pixels are read (its data damaged or cut, a tile larger than a real photo, a cancel,
// the ceiling) leaves declined false.
QImage readTiffPage(QIODevice* device, int page, const char** why, const QSize& reduced = QSize(),
                    bool* declined = nullptr);

// Bytes readTiffPage holds at once reading a page of this layout (with its strips: tiffLayout's
// withStrips) whole (reduced empty) or reduced to reduced: the picture or the band and the
// reduced picture, the coded strip or tile libtiff reads in, its decoded tile or strip, the
// codec's own state.
quint64 tiffPageReadBytes(const TiffLayout& layout, const QSize& reduced);

} // namespace IMG
