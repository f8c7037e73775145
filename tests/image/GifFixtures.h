/*
 * Builds GIF files in memory with giflib's encoder and reads GIF bytes back into the same Frame
 * form, so tests can compare both directions. gifWrite and gifRead link giflib to a QBuffer, which
 * travels as the UserData pointer. write() has to emit its blocks in file order: screen
 * descriptor, loop extension, then for each frame the graphics control, the image descriptor and
 * the pixel rows.
 */
#pragma once
// Small GIF files written with giflib for the image tests.

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QVector>

#include <gif_lib.h>

namespace GifFixtures {

struct Frame {
    QRect rect;
    int delayCs = 0;          // graphics control delay in 1/100 s
    bool interlaced = false;
    QVector<QRgb> palette;    // local colour map; empty: none
    QVector<uchar> indices;   // width × height, row by row
};

// Returns the number of bytes written; giflib takes a count other than `length` as a failed write.
inline int gifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    return int(static_cast<QBuffer*>(gif->UserData)->write(reinterpret_cast<const char*>(data), length));
}

// GIF colour tables hold a power of two of entries, at least 2 and at most 256, so the list is
// padded with black: 3 colours give a table of 4. The caller frees the map.
inline ColorMapObject* colorMap(const QVector<QRgb>& colours)
{
    int size = 2;
    while (size < colours.size())
        size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (int i = 0; i < size; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        map->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    return map;
}

// loops < 0: no application extension.
inline QByteArray write(int width, int height, const QVector<QRgb>& global, const QList<Frame>& frames,
                        int loops = 0)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int error = 0;
    GifFileType* gif = EGifOpen(&buffer, gifWrite, &error);
    // Selects GIF89a, the version that defines the extensions used below. It has to come before
    // the screen descriptor, because the version is written with the header.
    EGifSetGifVersion(gif, true);
    ColorMapObject* globalMap = global.isEmpty() ? nullptr : colorMap(global);
    EGifPutScreenDesc(gif, width, height, 8, 0, globalMap);
    if (loops >= 0) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        // Sub-block id 1, then the loop count with the low byte first: 300 becomes {1, 44, 1}. A
        // count of 0 means endless looping.
        const GifByteType loop[3] = {1, GifByteType(loops & 0xFF), GifByteType(loops >> 8)};
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const Frame& f : frames) {
        // No disposal method and no transparent colour; the delay in the middle is stored low byte
        // first.
        const GifByteType gce[4] = {0, GifByteType(f.delayCs & 0xFF), GifByteType(f.delayCs >> 8), 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        ColorMapObject* local = f.palette.isEmpty() ? nullptr : colorMap(f.palette);
        EGifPutImageDesc(gif, f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height(), f.interlaced, local);
        QVector<uchar> rows = f.indices;
        if (f.interlaced) {
            // Rows are stored in the four interlace passes.
            rows.clear();
            // The encoder writes lines in the order it gets them, so the reordering is done here.
            // For 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = starts[p]; y < f.rect.height(); y += steps[p])
                    for (int x = 0; x < f.rect.width(); ++x)
                        rows << f.indices[y * f.rect.width() + x];
        }
        for (int y = 0; y < f.rect.height(); ++y)
            EGifPutLine(gif, rows.data() + y * f.rect.width(), f.rect.width());
        if (local)
            GifFreeMapObject(local);
    }
    // Closing writes the file trailer into `bytes`, so it has to happen before they are returned.
    EGifCloseFile(gif, &error);
    if (globalMap)
        GifFreeMapObject(globalMap);
    return bytes;
}

inline int gifRead(GifFileType* gif, GifByteType* data, int length)
{
    return int(static_cast<QBuffer*>(gif->UserData)->read(reinterpret_cast<char*>(data), length));
}

// The whole file as giflib reads it; null when it does not read.
struct Slurped {
    bool ok = false;
    int width = 0, height = 0;
    QList<Frame> frames;
    QList<QByteArray> applicationBlocks; // data blocks of every application extension
};

inline Slurped read(const QByteArray& bytes)
{
    Slurped s;
    // QBuffer needs a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType* gif = DGifOpen(&buffer, gifRead, &error);
    if (!gif)
        return s;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return s;
    }
    s.ok = true;
    s.width = gif->SWidth;
    s.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        Frame f;
        f.rect = QRect(im.ImageDesc.Left, im.ImageDesc.Top, im.ImageDesc.Width, im.ImageDesc.Height);
        f.interlaced = im.ImageDesc.Interlace;
        // Padding entries come back too: a palette written with 3 colours is read as 4. A frame
        // without a local map keeps an empty palette.
        if (ColorMapObject* m = im.ImageDesc.ColorMap)
            for (int c = 0; c < m->ColorCount; ++c)
                f.palette << qRgb(m->Colors[c].Red, m->Colors[c].Green, m->Colors[c].Blue);
        const int n = im.ImageDesc.Width * im.ImageDesc.Height;
        f.indices = QVector<uchar>(n);
        // DGifSlurp puts interlaced rows back in order.
        memcpy(f.indices.data(), im.RasterBits, size_t(n));
        // giflib attaches extensions to the image that follows them, so the loop extension shows
        // up on the first frame: its name arrives as the application block and the loop count as a
        // continuation block.
        for (int e = 0; e < im.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = im.ExtensionBlocks[e];
            if (b.Function == GRAPHICS_EXT_FUNC_CODE && b.ByteCount >= 3)
                f.delayCs = b.Bytes[1] | (b.Bytes[2] << 8);
            if (b.Function == APPLICATION_EXT_FUNC_CODE || b.Function == CONTINUE_EXT_FUNC_CODE)
                s.applicationBlocks << QByteArray(reinterpret_cast<const char*>(b.Bytes), b.ByteCount);
        }
        s.frames << f;
    }
    // Frees the saved images as well, which is why pixels, palettes and extension bytes were
    // copied out above.
    DGifCloseFile(gif, &error);
    return s;
}

} // namespace GifFixtures
