/*
 * Encodes pictures as GIF through giflib, writing to a QIODevice as it goes, so a false return can
 * leave part of a file there. Both entry points convert to premultiplied ARGB32, get an encoder
 * from openEncoder, pass the pixels to putFrame and finish with GifCloser::close. The screen gets
 * no global colour map, so putFrame quantizes and dithers each frame against a local map.
 */
#include "image/gif/GifWriter.h"

#include "image/gif/CQuantizer.h"
#include "image/JpegReader.h"

#include <QIODevice>
#include <QtDebug>

#include <gif_lib.h>

namespace IMG {

namespace {

// The fewest bits whose map holds count colours, at least 1: 5 colours give 3 bits, a map of 8.
int paletteBits(unsigned count)
{
    return GifBitSize(int(count));
}

// Owns the encoder so that an early return still closes it; close() clears the pointer, which
// keeps the destructor from closing twice.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        if (gif)
            EGifCloseFile(gif, nullptr);
    }
    bool close()
    {
        int error = 0;
        // giflib writes the trailer while closing, so a failure to write it shows only in this
        // result.
        const int result = EGifCloseFile(gif, &error);
        gif = nullptr;
        return result == GIF_OK;
    }
};

// One frame: graphics control, image descriptor with its local map, the rows. False after a
// failure that ends the file (logged).
bool putFrame(GifFileType* gif, const QImage& pixels, bool transparent, int delayCs)
{
    const int w = pixels.width();
    const int h = pixels.height();

    CQuantizer quantizer(transparent ? 255 : 256, 8);
    quantizer.addImage(pixels);
    const unsigned colors = quantizer.colorCount();
    // The transparent index takes the map's last entry, past the colours: 4 colours ask for 5
    // entries, get 8, and index 7 is transparent; 255 colours get 256 and index 255.
    const int size = 1 << (transparent ? paletteBits(colors + 1) : paletteBits(colors));
    const int transparentIndex = transparent ? qMin(size - 1, 255) : -1;

    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    if (!map)
        return false;
    // Goes before ditherImage: the quantizer's leaves hold palette indices only once the palette
    // is made.
    quantizer.fillPalette(reinterpret_cast<uchar*>(map->Colors));
    QByteArray indices;
    indices.reserve(w * h);
    quantizer.ditherImage(pixels, map, indices, transparentIndex);

    GifByteType control[4];
    // 0x09 is the transparency flag plus disposal 2, clearing the frame's area so that it does not
    // show through the next one's clear pixels; 0x04 is disposal 1, leaving the frame in place.
    control[0] = transparent ? 0x09 : 0x04;
    control[1] = GifByteType(delayCs & 0xFF);
    control[2] = GifByteType((delayCs >> 8) & 0xFF);
    control[3] = GifByteType(transparent ? transparentIndex : 255);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);

    if (EGifPutImageDesc(gif, 0, 0, w, h, false, map) == GIF_ERROR) {
        qCritical("EGifPutImageDesc returned error %d", gif->Error);
        GifFreeMapObject(map);
        return false;
    }
    GifFreeMapObject(map);
    for (int y = 0; y < h; ++y) {
        GifPixelType* row = reinterpret_cast<GifPixelType*>(indices.data()) + qint64(y) * w;
        if (EGifPutLine(gif, row, w) == GIF_ERROR) {
            qCritical("EGifPutLine returned error %d", gif->Error);
            return false;
        }
    }
    return true;
}

GifFileType* openEncoder(QIODevice* device, const QSize& size)
{
    if (!device || !device->isWritable() || size.isEmpty())
        return nullptr;
    int error = 0;
    GifFileType* gif = EGifOpen(device, gifWriteDevice, &error);
    if (!gif)
        return nullptr;
    // The version goes out with the screen descriptor, so GIF89, which extensions need, is set
    // first.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) == GIF_ERROR) {
        qCritical("EGifPutScreenDesc returned error %d", gif->Error);
        EGifCloseFile(gif, nullptr);
        return nullptr;
    }
    return gif;
}

} // namespace

bool writeGif(const QImage& image, bool transparent, QIODevice* device)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    GifCloser closer{openEncoder(device, pixels.size())};
    if (!closer.gif)
        return false;
    if (!putFrame(closer.gif, pixels, transparent, 0))
        return false;
    static const char comment[] = "Duskmeadow";
    EGifPutComment(closer.gif, comment);
    return closer.close();
}

bool writeAnimatedGif(const QList<QImage>& frames, const QList<int>& delaysMs, QIODevice* device,
                      int loopCount)
{
    if (frames.isEmpty() || frames.first().isNull())
        return false;
    const QSize size = frames.first().size();
    GifCloser closer{openEncoder(device, size)};
    if (!closer.gif)
        return false;

    // The application extension that makes viewers loop.
    static const GifByteType netscape[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block id 1, then the count's low 16 bits, low byte first: 300 is stored as 44, 1. A
    // count of 0 loops forever.
    const GifByteType loop[3] = {1, GifByteType(loopCount & 0xFF), GifByteType((loopCount >> 8) & 0xFF)};
    if (EGifPutExtensionLeader(closer.gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
        || EGifPutExtensionBlock(closer.gif, 11, netscape) == GIF_ERROR
        || EGifPutExtensionBlock(closer.gif, 3, loop) == GIF_ERROR
        || EGifPutExtensionTrailer(closer.gif) == GIF_ERROR)
        return false;

    for (int i = 0; i < frames.size(); ++i) {
        QImage pixels = frames.at(i).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (pixels.size() != size)
            pixels = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Looked for after scaling, which can change alpha.
        bool anyTransparent = false;
        for (int y = 0; y < pixels.height() && !anyTransparent; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                if (qAlpha(row[x]) == 0) {
                    anyTransparent = true;
                    break;
                }
            }
        }
        const int delayMs = i < delaysMs.size() ? qMax(0, delaysMs.at(i)) : 0;
        // Rounds to hundredths of a second within the field's 16 bits: 25 ms gives 3, 4 ms gives
        // 0.
        const int delayCs = qMin(65535, (delayMs + 5) / 10);
        if (!putFrame(closer.gif, pixels, anyTransparent, delayCs))
            return false;
    }
    static const char comment[] = "Duskmeadow";
    EGifPutComment(closer.gif, comment);
    return closer.close();
}

} // namespace IMG
