// The picture road's GIF reader for screens Qt's handler refuses, on its own: frames off the
// screen, interlaced rows, local and global maps, a transparent index past the map, data cut short.
#include "FuzzSupport.h"

#include "image/gif/GifReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 13 || size > 65536)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    // The road runs after the header check and the data bound; here a small screen stands in.
    const int width = uchar(bytes[6]) | uchar(bytes[7]) << 8;
    const int height = uchar(bytes[8]) | uchar(bytes[9]) << 8;
    if (qint64(width) * height > 256 * 256)
        return 0;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    const QImage picture = IMG::readGifFirstFrame(&buffer);
    if (picture.isNull())
        return 0;
    // A picture is the screen its header states.
    if (picture.size() != QSize(width, height))
        abort();
    (void)picture.pixel(picture.width() - 1, picture.height() - 1);
    return 0;
}
