// The program's GIF reader on its own, first frame and every frame after it: frames off the
// screen or far past it, interlaced rows, local and global maps, a transparent index past the
// map, disposals, code sizes past 8, data cut short.
#include "FuzzSupport.h"

#include "image/PixelDataBound.h"
#include "image/gif/GifReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 13 || size > 65536)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    // The road runs after the header check and the data bound; here a small screen stands in.
    const QSize screen = IMG::statedSize(&buffer, "gif");
    if (!screen.isValid() || qint64(screen.width()) * screen.height() > 256 * 256)
        return 0;
    const QImage picture = IMG::readGifFirstFrame(&buffer);
    if (!picture.isNull()) {
        // A picture is the screen its header states.
        if (picture.size() != screen)
            abort();
        (void)picture.pixel(picture.width() - 1, picture.height() - 1);
    }
    buffer.seek(0);
    const int count = IMG::GifReader::frameCount(&buffer);
    IMG::GifReader frames(&buffer);
    for (int i = 0; i < 64; ++i) {
        int delay = -1;
        const QImage frame = frames.read(&delay);
        if (frame.isNull())
            break;
        if (frame.size() != screen || delay < 0 || i >= count)
            abort();
        (void)frame.pixel(frame.width() - 1, frame.height() - 1);
    }
    return 0;
}
