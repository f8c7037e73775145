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

// The first frame of a GIF drawn on its logical screen (transparent where it does not cover,
// or where its graphic control marks the transparent index), read with giflib row by row.
// Format_ARGB32 when a transparent index is set, Format_RGB32 otherwise; null for damage before
// every row was read, a screen past the decode limit, or a cancelled request.
QImage readGifFirstFrame(QIODevice* device);

} // namespace IMG
