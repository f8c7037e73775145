// The picture road's TIFF reader on its own: every layout libtiff reads, by rows, strips or
// tiles, whole and reduced as its rows come, through the page's bounded device; and the question
// the header pass asks first (tiffReaderTakesPage), whose answer the reader must keep: a page
// it takes is never declined, one it does not take always is (it goes to Qt's handler).
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"

#include "image/BoundedDevice.h"
#include "image/PixelDataBound.h"
#include "image/TiffReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(Fuzz::MaxImageInputBytes))
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    // The road's own header pass: the page it reads, within the fuzzing cap.
    const IMG::TiffLayout layout = IMG::tiffLayout(&buffer, 0);
    if (!IMG::tiffReaderTakes(layout) || layout.width == 0 || layout.height == 0
        || layout.width > quint64(Fuzz::MaxFullDecodePixels) || layout.height > quint64(Fuzz::MaxFullDecodePixels)
        || layout.width * layout.height > quint64(Fuzz::MaxFullDecodePixels))
        return 0;
    const bool takes = IMG::tiffReaderTakesPage(&buffer, 0);
    if (buffer.pos() != 0)
        abort();
    IMG::BoundedDevice bounded(&buffer, IMG::BoundedDevice::tiffPageCeiling(&buffer, 0));
    const char* why = nullptr;
    bool declined = false;
    const QImage picture = IMG::readTiffPage(&bounded, 0, &why, QSize(), &declined);
    if (declined == takes || (declined && !picture.isNull()))
        abort();
    if (!takes)
        return 0;
    // A page is the size its directory states, and one that failed says why.
    if (!picture.isNull() && (quint64(picture.width()) != layout.width || quint64(picture.height()) != layout.height))
        abort();
    if (picture.isNull() && !why)
        abort();
    if (!picture.isNull())
        (void)picture.pixel(picture.width() - 1, picture.height() - 1);
    // Reduced as its rows come: the size asked.
    const QSize reduced(int((layout.width + 2) / 3), int((layout.height + 2) / 3));
    IMG::BoundedDevice again(&buffer, IMG::BoundedDevice::tiffPageCeiling(&buffer, 0));
    const QImage smaller = IMG::readTiffPage(&again, 0, &why, reduced, &declined);
    if (declined)
        abort();
    const bool same = quint64(reduced.width()) == layout.width && quint64(reduced.height()) == layout.height;
    if (!smaller.isNull() && smaller.size() != (same ? QSize(int(layout.width), int(layout.height)) : reduced))
        abort();
    return 0;
}
