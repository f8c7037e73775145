#include "image/gif/GifReader.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/JpegReader.h"

#include <QIODevice>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace IMG {

void GifDecoderClose::operator()(GifFileType* gif) const
{
    int error = 0;
    if (gif)
        DGifCloseFile(gif, &error);
}

namespace {

// The stored row of an interlaced frame's index-th row read: its four passes start at rows 0, 4,
// 2 and 1, every 8th, 8th, 4th and 2nd row.
int interlacedRow(int index, int height)
{
    static const int start[4] = {0, 4, 2, 1};
    static const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = start[pass] < height ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
        if (index < rows)
            return start[pass] + index * step[pass];
        index -= rows;
    }
    return -1;
}

} // namespace

QImage readGifFirstFrame(QIODevice* device)
{
    if (!device)
        return QImage();
    int error = 0;
    std::unique_ptr<GifFileType, GifDecoderClose> gif(DGifOpen(device, gifReadDevice, &error));
    if (!gif)
        return QImage();
    const int sw = gif->SWidth;
    const int sh = gif->SHeight;
    if (exceedsDecodeLimit(sw, sh))
        return QImage();
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return QImage();
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return QImage();
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 0x01) ? int(block[4]) : -1;
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return QImage();
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return QImage(); // the trailer before any frame, or damage
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return QImage();
        break;
    }
    const GifImageDesc desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Width < 1 || desc.Height < 1 || desc.Left < 0 || desc.Top < 0)
        return QImage();
    QImage screen(sw, sh, transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (screen.isNull())
        return QImage();
    screen.fill(transparent >= 0 ? 0u : 0xff000000u);
    std::vector<QRgb> palette(256, 0xff000000u);
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
        const GifColorType& c = map->Colors[i];
        palette[size_t(i)] = qRgb(c.Red, c.Green, c.Blue);
    }
    if (transparent >= 0)
        palette[size_t(transparent)] = 0;
    std::vector<GifPixelType> line(size_t(desc.Width));
    const int left = desc.Left;
    const int visible = qMax(0, qMin(desc.Width, sw - left));
    for (int i = 0; i < desc.Height; ++i) {
        if ((i & 63) == 0 && DecodeControl::cancelled()) {
            DecodeControl::stop("image/cancelled");
            return QImage();
        }
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
            return QImage();
        const int y = desc.Top + (desc.Interlace ? interlacedRow(i, desc.Height) : i);
        if (y < 0 || y >= sh)
            continue;
        QRgb* row = reinterpret_cast<QRgb*>(screen.scanLine(y)) + left;
        for (int x = 0; x < visible; ++x) {
            const GifPixelType index = line[size_t(x)];
            if (int(index) != transparent)
                row[x] = palette[index];
        }
    }
    return screen;
}

} // namespace IMG
