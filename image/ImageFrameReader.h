#pragma once

#include "image/heif/HeifReader.h"

#include <QImage>
#include <QString>

#include <memory>

class QIODevice;
class QImageReader;

namespace IMG {
class BoundedDevice;
class GifReader;
class Image;
}

// Hands out the frames of an animated GIF, the pages of a multi-page TIFF, the top-level
// images of a HEIF file, or the one picture of any other file.
class ImageFrameReader {
public:
    explicit ImageFrameReader(const QString& path);
    ~ImageFrameReader();
    ImageFrameReader(const ImageFrameReader&) = delete;
    ImageFrameReader& operator=(const ImageFrameReader&) = delete;

    // False only when a HEIF file cannot be opened. A GIF or TIFF the picture reader refuses
    // has no frames.
    bool open(const QString& path);
    void close();
    int frameCount() const { return m_frameCount; }
    // The frame and its delay in milliseconds; null when the index is out of range.
    QImage frame(int index, int* delay = nullptr);

private:
    enum Kind { Single = 0, SingleRaw = 1, Gif = 2, Tiff = 3, Heif = 4 };

    void openReader();
    void openGif();
    bool exceedsLimit() const;
    QImage gifFrame(int index, int* delay);
    QImage tiffPage();

    QString m_path;
    QString m_formatName;
    int m_kind = Single;
    std::unique_ptr<IMG::Image> m_image;
    // The file as the picture reader opened and accepted it; the frames are read from it.
    std::unique_ptr<QIODevice> m_device;
    // A TIFF's pages are read through this, its ceiling set for each page.
    std::unique_ptr<IMG::BoundedDevice> m_bounded;
    std::unique_ptr<QImageReader> m_reader;
    // A file whose content is a GIF is read by the program's own GIF reader, whatever its name.
    std::unique_ptr<IMG::GifReader> m_gif;
    HEIF::ContextSlot m_heifContext;
    int m_frameCount = 0;
    // Index of the frame the GIF reader hands out next.
    int m_nextGifFrame = 0;
    // A GIF whose screen is past the decode limit gives no frames.
    bool m_gifTooLarge = false;
    // A TIFF's first page as the picture reader decoded it to accept the file, until it is asked
    // for: the pages' reader does not decode it twice.
    QImage m_firstPage;
    // Whether the lengths the file states lie within it, checked from its start when it is
    // opened: a reader that has read on is somewhere inside the file and cannot tell.
    bool m_lengthsFit = true;
};
