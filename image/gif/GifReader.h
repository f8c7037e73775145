#pragma once

#include <QImage>

#include <vector>

class QIODevice;
struct GifFileType;

namespace IMG {

// Closes a giflib decoder held in a unique_ptr.
struct GifDecoderClose {
    void operator()(GifFileType* gif) const;
};

// The frames of a GIF, read in order from the device's start, each drawn on its logical screen
// over what the frames before it left, as Qt's GIF handler draws them: the first on a screen
// clear where it has a transparent index, else in the screen's background colour where it does
// not cover; each later frame after the one before it is disposed of (left, its area cleared to
// the background or restored to what it covered). The transparent index is clear, indices past
// the map white (clear with a transparent index); rows the data does not reach are left as they
// were. Format_ARGB32 when the first frame has a transparent index, else Format_RGB32. The frame's
// indices come from a decoder of this program's own (GifLzw), which reads the codes Qt's handler
// reads, minimum code sizes past 8 too; only what lies on the screen is drawn: the first frame's
// decode ends at the screen's last row, and later frames skip what lies outside without making
// its indices. A side of the screen that is 0 is the first frame's reach on it. Every code block
// looks at the request's cancel (DecodeControl).
class GifReader {
public:
    // FirstFrame reads the first frame alone: its data is read no further than its last row on
    // the screen.
    enum Reading { Frames, FirstFrame };
    explicit GifReader(QIODevice* device, Reading reading = Frames);

    // The screen the frames are drawn on; invalid when the header cannot be read.
    QSize screenSize() const { return m_screenSize; }
    // The next frame and its delay in milliseconds; null after the last, for a frame cut short
    // before its first index or whose first code no table holds, a screen past the decode limit,
    // or a cancelled request (which says so through DecodeControl::stop). A cut or a code no table
    // holds later in a frame ends it there (what came before drawn), and it is its file's last, as
    // in Qt's handler. The reader is spent after a null frame.
    QImage read(int* delay = nullptr);

    // The frames a GIF names (its image descriptors up to the trailer or damage), its data
    // skipped unread; the device's position is kept.
    static int frameCount(QIODevice* device);

private:
    struct Frame {
        int left = 0, top = 0, width = 0, height = 0;
        bool interlaced = false;
    };
    enum Drawn { Whole, Broken, Damaged, Cancelled };

    bool readHeader();
    Drawn draw(const Frame& frame, const std::vector<QRgb>& palette, int transparent);
    bool skipSubBlocks();
    void dispose(int transparent);
    // The colour the screen's own map gives an index; black past it or without one.
    QRgb globalColour(int index) const;

    QIODevice* m_device;
    Reading m_reading;
    QSize m_screenSize;
    QByteArray m_globalMap;
    int m_background = 0;
    int m_delay = 0;
    QImage m_screen;
    bool m_spent = false;
    // The frame drawn last, how it goes, and what it covered where it is to be restored.
    Frame m_previous;
    int m_previousDisposal = 0;
    QImage m_backing;
};

// The first frame of a GIF as GifReader draws it.
QImage readGifFirstFrame(QIODevice* device);

} // namespace IMG
