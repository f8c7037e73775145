#pragma once

#include <QImage>

class QIODevice;
struct GifFileType;

namespace IMG {

// Closes a giflib decoder held in a unique_ptr.
struct GifDecoderClose {
    void operator()(GifFileType* gif) const;
};

// Qt's GIF handler refuses a logical screen of this many pixels or more, though the decode limit
// allows them; such GIFs are read by readGifFirstFrame.
constexpr quint64 QtGifScreenCeiling = quint64(16384) * 16384;

// The first frame of a GIF drawn on its logical screen as Qt's handler draws it for the screens
// it reads: where the frame does not cover, clear when its graphic control sets a transparent
// index, else the screen's background colour; the transparent index clear, indices past the map
// white (clear with a transparent index); rows the data does not reach left so. The headers come
// through giflib, the frame row by row through a decoder of its own that reads the codes Qt's
// handler reads. Format_ARGB32 when a transparent index is set, Format_RGB32 otherwise; null for
// a file cut short, a code no table holds, a screen past the decode limit, or a cancelled
// request.
QImage readGifFirstFrame(QIODevice* device);

} // namespace IMG
